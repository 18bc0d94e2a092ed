#include "settings/common/file_replace.h"

#include "settings/common/in_place.h"
#include "settings/posix/file_copy.h"
#include "settings/posix/file_lock.h"
#include "settings/posix/file_metadata.h"
#include "settings/posix/file_read.h"
#include "settings/posix/held_signals.h"
#include "settings/posix/path_walk.h"
#include "settings/posix/temp_file.h"
#include "settings/posix/unique_fd.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace file_replace {
namespace {

using temp_file::Fail;
using temp_file::Retry;

// Editors of the same file queue on this many inode changes at most before giving up.
constexpr int kMaxAttempts = 1000;
// A name that keeps turning into a link while we walk to it is given up after this many
// walks: each new link is judged again, and whoever swaps them can do it forever.
constexpr int kMaxWalks = 100;

using path_walk::Place;

// The place of the file that a write must change: a trusted link's final target, else the
// path itself. Its directory is held readable where we may read it, so that the rename
// into it can be synced through the same descriptor.
Place WalkToTarget(const std::string& path) {
    path_walk::Walk walk = path_walk::WalkTo(path);
    if (walk.untrusted)
        throw Refused(*walk.untrusted);
    if (!walk.place)
        Fail("find file", walk.error);
    Place& place = *walk.place;
    UniqueFd readable(openat(place.directory.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (readable)
        place.directory = std::move(readable);
    return std::move(place);
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The target opened for writing and locked, or what stands at its name instead. After the
// lock is taken the name must still be the locked file: a rename by the editor that held
// the lock before us replaces it, and then we start again on the new file.
struct LockedFile {
    enum class Found { File, Nothing, Link } found = Found::File;
    UniqueFd fd;
    struct stat status {};
};

LockedFile OpenLocked(const Place& target) {
    const int directory = target.directory.Get();
    const char* name = target.name.c_str();
    for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
        LockedFile file;
        // Never through a link: one that took the name since the walk was not judged.
        file.fd.Reset(
            openat(directory, name, O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW));
        if (!file.fd && (errno == ENOENT || errno == ELOOP)) {
            file.found = errno == ENOENT ? LockedFile::Found::Nothing : LockedFile::Found::Link;
            return file;
        }
        if (!file.fd)
            Fail("open");
        if (fstat(file.fd.Get(), &file.status) != 0)
            Fail("fstat");
        if (!S_ISREG(file.status.st_mode))
            Fail("not a regular file", EINVAL);
        file_lock::LockExclusive(file.fd.Get(), file.status);
        struct stat now {};
        if (fstatat(directory, name, &now, AT_SYMLINK_NOFOLLOW) == 0 &&
            SameFile(now, file.status)) {
            fstat(file.fd.Get(), &file.status); // the link count may have changed meanwhile
            return file;
        }
    }
    Fail("file keeps being replaced", EAGAIN);
}

// The locked file as an edit searches it.
class LockedSource final : public PieceSource {
public:
    explicit LockedSource(int fd) : fd_(fd) {}
    void Scan(PieceScan& scan) override {
        if (!file_read::ScanFile(fd_, scan))
            Fail("read");
    }
    std::size_t ReadAt(char* buffer, std::size_t size, std::uint64_t offset) override {
        return file_copy::ReadInto(fd_, buffer, size, offset);
    }

private:
    int fd_;
};

// The locked file as a rewrite in place changes it.
class InPlaceFile final : public in_place::File {
public:
    explicit InPlaceFile(int fd) : fd_(fd) {}
    std::size_t Read(char* buffer, std::size_t size, std::uint64_t offset) override {
        return file_copy::ReadInto(fd_, buffer, size, offset);
    }
    void Write(std::initializer_list<std::string_view> parts, std::uint64_t offset) override {
        temp_file::WriteAt(fd_, parts, offset);
    }
    // Not posix_fallocate: where the file system cannot reserve, its emulation would write
    // into the file, which is what we are trying not to do before we know. The size stays
    // as it is, so that a kill before the write leaves no zeros at the end.
    void Reserve(std::uint64_t from, std::uint64_t to) override {
        if (fallocate(fd_, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(from),
                      static_cast<off_t>(to - from)) != 0 &&
            errno != EOPNOTSUPP && errno != ENOSYS)
            Fail("reserve space");
    }
    void SetSize(std::uint64_t size) override {
        Retry([&] { return ftruncate(fd_, static_cast<off_t>(size)); }, "truncate");
    }
    void Sync() override {
        Retry([&] { return fsync(fd_); }, "fsync");
    }

private:
    int fd_;
};

// Replaces the target by a synced temporary copy, made of the bytes before the change
// and after it, copied a piece at a time (holes kept), and the change; false where its
// directory takes no new file, or the copy cannot take everything that belongs to the
// file (owner, ACL, an extended attribute): then the caller rewrites in place, which
// keeps all of it.
bool ReplaceByRename(const Place& target, const LockedFile& file, std::uint64_t size,
                     const ByteChange& change) {
    std::optional<temp_file::TempFile> temp = temp_file::CreateBeside(target, 0600);
    if (!temp)
        return false;
    const int from = file.fd.Get();
    file_copy::CopyRange(from, temp->Fd(), 0, change.offset, 0);
    temp_file::WriteAt(temp->Fd(), {change.inserted}, change.offset);
    file_copy::CopyRange(from, temp->Fd(), change.offset + change.removed, size,
                         change.offset + change.inserted.size());
    // A hole at the end is copied as no bytes at all: the size says where the file ends.
    Retry([&] { return ftruncate(temp->Fd(), static_cast<off_t>(change.SizeAfter(size))); },
          "truncate");
    if (!temp->CarryOverFrom(target, from, file.status))
        return false;
    temp->CommitOver(target);
    try {
        temp_file::SyncDirectoryOf(target);
    } catch (...) {
        // The rename may not be durable: rather than leave it in doubt, put the old bytes
        // back (the old file is still open) so that the failure we report is true.
        temp_file::RestoreQuietly(target, from, file.status, size);
        throw;
    }
    return true;
}

// Creates the missing target; false where another editor created it first.
bool CreateNew(const Place& target, std::string_view wanted) {
    const HeldSignals held;
    std::optional<temp_file::TempFile> temp = temp_file::CreateBeside(target, 0666);
    if (!temp)
        Fail("create", EACCES);
    temp->Write({wanted});
    if (!temp->CommitAsNew(target))
        return false;
    const int directory = target.directory.Get();
    const char* name = target.name.c_str();
    struct stat created {};
    const bool identified = fstatat(directory, name, &created, AT_SYMLINK_NOFOLLOW) == 0;
    try {
        temp_file::SyncDirectoryOf(target);
    } catch (...) {
        // The new name may not be durable: take it away again so that the failure we
        // report is true, unless another editor has already replaced the file.
        struct stat now {};
        if (identified && fstatat(directory, name, &now, AT_SYMLINK_NOFOLLOW) == 0 &&
            SameFile(now, created))
            unlinkat(directory, name, 0);
        throw;
    }
    return true;
}

// A plan takes every step of a write but the writing.
enum class Mode { Write, Plan };

// A rewrite in place through such a name would change a file of root's wherever its other
// names are. Refused before anything of it is read.
void RefuseSharedHardLink(const Place& target, const LockedFile& file) {
    if (file.status.st_nlink < 2)
        return;
    // The folder's status is asked here, so that a failure to tell is reported as the
    // failure it is rather than as a folder open to others.
    struct stat folder {};
    if (fstat(target.directory.Get(), &folder) != 0)
        temp_file::Fail("stat");
    if (file_metadata::OthersMayWrite(target.directory.Get(), folder))
        throw Refused("the file has other hard links and is in a folder that other users can "
                      "write");
}

ByteChange EditExisting(const Place& target, LockedFile& file, const Edit& edit, Mode mode) {
    RefuseSharedHardLink(target, file);
    file_metadata::RequireWritable(file.fd.Get(), file.status);
    LockedSource source(file.fd.Get());
    ByteChange change = edit(&source);
    if (mode == Mode::Plan || ChangesNothing(change))
        return change;
    const auto size = static_cast<std::uint64_t>(file.status.st_size);
    const HeldSignals held; // a request to end waits until the file is whole again
    if (file.status.st_nlink > 1 || !ReplaceByRename(target, file, size, change)) {
        InPlaceFile inPlace(file.fd.Get());
        in_place::Rewrite(inPlace, size, change);
    }
    return change;
}

// What CreateNew needs first: a folder that takes a new file from us.
void RequireCreatable(const Place& target) {
    if (faccessat(target.directory.Get(), ".", W_OK | X_OK, AT_EACCESS) != 0)
        Fail("create");
}

// Edits the file at the place walked to, or plans the edit; nullopt where a link has taken
// its name since, so that the path must be walked again.
std::optional<ByteChange> EditAt(const Place& target, const Edit& edit, Mode mode) {
    for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
        LockedFile file = OpenLocked(target);
        if (file.found == LockedFile::Found::Link)
            return std::nullopt;
        if (file.found == LockedFile::Found::File) {
            ByteChange change = EditExisting(target, file, edit, mode);
            // No close check: every byte written was synced, and the file already holds
            // its new content, so a failure reported now would be untrue. The sweep runs
            // even when nothing changed, so that any successful write leaves no debris.
            if (mode == Mode::Write)
                temp_file::RemoveAbandoned(target);
            return change;
        }
        ByteChange change = edit(nullptr);
        if (mode == Mode::Plan) {
            RequireCreatable(target);
            return change;
        }
        if (CreateNew(target, change.AppliedTo({}))) {
            temp_file::RemoveAbandoned(target);
            return change;
        }
    }
    Fail("file keeps appearing and vanishing", EAGAIN);
}

ByteChange Run(const std::string& path, const Edit& edit, Mode mode) {
    for (int attempt = 0; attempt < kMaxWalks; ++attempt) {
        if (std::optional<ByteChange> change = EditAt(WalkToTarget(path), edit, mode))
            return *std::move(change);
    }
    Fail("file keeps turning into a link", ELOOP);
}

} // namespace

std::optional<std::string> UntrustedLink(const std::string& path) {
    return path_walk::WalkTo(path).untrusted;
}

void EditFile(const std::string& path, const Edit& edit) {
    Run(path, edit, Mode::Write);
}

ByteChange PlanEdit(const std::string& path, const Edit& edit) {
    return Run(path, edit, Mode::Plan);
}

void RemoveAbandoned(const std::string& path) noexcept {
    try {
        temp_file::RemoveAbandoned(WalkToTarget(path));
    } catch (...) {
        // A path we may not follow or cannot walk has nothing of ours beside it to take.
    }
}

} // namespace file_replace
