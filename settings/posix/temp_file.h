#pragma once

#include "settings/posix/unique_fd.h"

#include <cerrno>
#include <initializer_list>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>

// The system-call steps of a safe file replacement, each failing loudly with
// std::system_error naming the step.
namespace temp_file {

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
// whole (so that a kill cannot fall between them), however it splits the write.
inline constexpr std::size_t kMaxParts = 4;
void WriteAt(int fd, std::initializer_list<std::string_view> parts, std::size_t offset);
bool WriteAt(int fd, std::initializer_list<std::string_view> parts, std::size_t offset,
             std::nothrow_t) noexcept;

// A new file beside a target, removed again unless it is committed over the target. It is
// locked while we hold it, which tells a later sweep that its writer is still alive.
class TempFile {
public:
    TempFile(std::string path, UniqueFd fd) : path_(std::move(path)), fd_(std::move(fd)) {}
    TempFile(TempFile&&) = default;
    TempFile& operator=(TempFile&&) = delete;
    ~TempFile();

    // Writes the parts one after another from the start of the file.
    void Write(std::initializer_list<std::string_view> parts);
    // Everything of the open original beyond its bytes (see file_metadata::CarryOver);
    // false where some of it cannot be set, and then the file must not be committed.
    bool CarryOverFrom(const std::string& target, int original, const struct stat& status);
    // Syncs and renames over the target. The file stays open, and locked, until the
    // object goes: a sweep by another writer must not take it away before the rename.
    void CommitOver(const std::string& target);
    // As CommitOver, but false (and nothing renamed) where the target exists by now.
    bool CommitAsNew(const std::string& target);

private:
    void Sync();

    std::string path_;
    UniqueFd fd_;
    bool committed_ = false;
};

// A new temporary file in the target's directory, or nullopt where that directory does not
// let us create files.
std::optional<TempFile> CreateBeside(const std::string& target, mode_t mode);

// Makes a rename in the target's directory durable.
void SyncDirectoryOf(const std::string& target);

// Best effort to put `bytes` back as the content of the target, replaced since it was
// opened as `original`, after a failure.
void RestoreQuietly(const std::string& target, int original, const struct stat& status,
                    std::string_view bytes) noexcept;

// Removes temporary files of the target whose writers died before finishing.
void RemoveAbandoned(const std::string& target) noexcept;

} // namespace temp_file
