#pragma once

#include "settings/posix/path_walk.h"
#include "settings/posix/unique_fd.h"

#include <cerrno>
#include <cstdint>
#include <initializer_list>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>

// The system-call steps of a safe file replacement, each failing loudly with
// std::system_error naming the step. Every name is taken in the target's directory, held
// open (path_walk::Place), never by a path: a link or a rename elsewhere cannot move them.
namespace temp_file {

using path_walk::Place;

[[noreturn]] void Fail(const char* step, int error = errno);

// Runs a call that returns -1 on failure, again while it is interrupted by a signal.
template <class Call> int Retry(Call call, const char* step) {
    for (;;) {
        const int result = call();
        if (result != -1)
            return result;
        if (errno != EINTR)
            Fail(step);
    }
}

// Writes the parts one after another from `offset`, in one call where the kernel takes them
// whole (so that a kill cannot fall between them), however it splits the write. Empty parts
// take no room; more than kMaxParts others fail with EINVAL before any byte is written,
// rather than leave some out.
inline constexpr std::size_t kMaxParts = 4;
void WriteAt(int fd, std::initializer_list<std::string_view> parts, std::size_t offset);
bool WriteAt(int fd, std::initializer_list<std::string_view> parts, std::size_t offset,
             std::nothrow_t) noexcept;

// A new file beside a target, removed again unless it is committed over the target. It is
// locked while we hold it, which tells a later sweep that its writer is still alive. The
// target's directory must stay open while the object lives.
class TempFile {
public:
    TempFile(int directory, std::string name, UniqueFd fd)
        : directory_(directory), name_(std::move(name)), fd_(std::move(fd)) {}
    TempFile(TempFile&&) = default;
    TempFile& operator=(TempFile&&) = delete;
    ~TempFile();

    // Writes the parts one after another from the start of the file.
    void Write(std::initializer_list<std::string_view> parts);
    int Fd() const noexcept { return fd_.Get(); }
    // Everything of the open original beyond its bytes (see file_metadata::CarryOver);
    // false where some of it cannot be set, and then the file must not be committed.
    bool CarryOverFrom(const Place& target, int original, const struct stat& status);
    // Syncs and renames over the target. The file stays open, and locked, until the
    // object goes: a sweep by another writer must not take it away before the rename.
    void CommitOver(const Place& target);
    // As CommitOver, but false (and nothing renamed) where the target exists by now.
    bool CommitAsNew(const Place& target);

private:
    void Sync();

    int directory_;
    std::string name_;
    UniqueFd fd_;
    bool committed_ = false;
};

// A new temporary file in the target's directory, or nullopt where that directory does not
// let us create files.
std::optional<TempFile> CreateBeside(const Place& target, mode_t mode);

// Makes a rename in the target's directory durable.
void SyncDirectoryOf(const Place& target);

// Best effort to put the first `size` bytes of `original` (holes kept) back as the content
// of the target, replaced since it was opened as `original`, after a failure.
void RestoreQuietly(const Place& target, int original, const struct stat& status,
                    std::uint64_t size) noexcept;

// Removes temporary files of the target whose writers died before finishing.
void RemoveAbandoned(const Place& target) noexcept;

} // namespace temp_file
