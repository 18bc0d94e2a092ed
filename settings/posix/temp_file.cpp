#include "settings/posix/temp_file.h"

#include "settings/common/file_replace.h"
#include "settings/posix/file_copy.h"
#include "settings/posix/file_metadata.h"

#include <array>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <span>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/uio.h>
#include <system_error>
#include <unistd.h>

namespace temp_file {
namespace {

// Long names are cut so that the temporary name stays within the file system's limit.
constexpr std::size_t kMaxNameInTempName = 200;
constexpr int kMaxNameAttempts = 100;

std::string TempPrefix(const Place& target) {
    // Built piece by piece: GCC 12 at -O3 takes the one-expression form for an overlapping
    // copy (a false -Wrestrict).
    std::string prefix(1, '.');
    prefix += target.name.substr(0, kMaxNameInTempName);
    prefix += '.';
    return prefix;
}

std::string RandomTag() {
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[8] = {};
    if (getrandom(bytes, sizeof bytes, 0) != sizeof bytes) {
        const auto seed =
            static_cast<unsigned long>(getpid()) ^ static_cast<unsigned long>(clock());
        for (std::size_t i = 0; i < sizeof bytes; ++i)
            bytes[i] = static_cast<unsigned char>(seed >> (i * 4));
    }
    std::string tag;
    for (unsigned char byte : bytes)
        tag += kAlphabet[byte % (sizeof kAlphabet - 1)];
    return tag;
}

// Locks a temporary file just created. False where another writer's sweep got to it
// before us: it holds the lock, or has removed the name already.
bool LockFresh(int fd, int directory, const std::string& name) {
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
        return errno != EWOULDBLOCK; // without locks here, no sweep removes it either
    struct stat opened {};
    struct stat named {};
    return fstat(fd, &opened) == 0 &&
           fstatat(directory, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

bool IsTempName(std::string_view entry, std::string_view prefix) {
    return entry.size() > prefix.size() + file_replace::kTempSuffix.size() &&
           entry.starts_with(prefix) && entry.ends_with(file_replace::kTempSuffix);
}

// What is left to write after the kernel took `written` bytes of the pending parts.
std::span<iovec> Consume(std::span<iovec> pending, std::size_t written) {
    while (!pending.empty() && written >= pending.front().iov_len) {
        written -= pending.front().iov_len;
        pending = pending.subspan(1);
    }
    if (written > 0) {
        pending.front().iov_base = static_cast<char*>(pending.front().iov_base) + written;
        pending.front().iov_len -= written;
    }
    return pending;
}

} // namespace

void Fail(const char* step, int error) {
    throw std::system_error(error, std::generic_category(), step);
}

bool WriteAt(int fd, std::initializer_list<std::string_view> parts, std::size_t offset,
             std::nothrow_t) noexcept {
    std::array<iovec, kMaxParts> vectors{};
    std::size_t count = 0;
    for (const std::string_view part : parts) {
        if (part.empty())
            continue;
        if (count == vectors.size()) {
            errno = EINVAL;
            return false;
        }
        vectors[count++] = {const_cast<char*>(part.data()), part.size()};
    }
    std::span<iovec> pending(vectors.data(), count);
    while (!pending.empty()) {
        const ssize_t written = pwritev(fd, pending.data(), static_cast<int>(pending.size()),
                                        static_cast<off_t>(offset));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = ENOSPC;
            return false;
        }
        offset += static_cast<std::size_t>(written);
        pending = Consume(pending, static_cast<std::size_t>(written));
    }
    return true;
}

void WriteAt(int fd, std::initializer_list<std::string_view> parts, std::size_t offset) {
    if (!WriteAt(fd, parts, offset, std::nothrow))
        Fail("write");
}

TempFile::~TempFile() {
    if (!committed_ && !name_.empty())
        unlinkat(directory_, name_.c_str(), 0);
}

void TempFile::Write(std::initializer_list<std::string_view> parts) {
    WriteAt(fd_.Get(), parts, 0);
}

bool TempFile::CarryOverFrom(const Place& target, int original, const struct stat& status) {
    return file_metadata::CarryOver(target.name, original, status, name_, fd_.Get());
}

void TempFile::Sync() {
    Retry([&] { return fsync(fd_.Get()); }, "fsync");
}

void TempFile::CommitOver(const Place& target) {
    Sync();
    if (renameat(directory_, name_.c_str(), target.directory.Get(), target.name.c_str()) != 0)
        Fail("rename");
    committed_ = true;
}

bool TempFile::CommitAsNew(const Place& target) {
    Sync();
    const int to = target.directory.Get();
    if (renameat2(directory_, name_.c_str(), to, target.name.c_str(), RENAME_NOREPLACE) == 0) {
        committed_ = true;
        return true;
    }
    if (errno == EEXIST)
        return false;
    if (errno != EINVAL && errno != ENOSYS)
        Fail("rename");
    // A file system without no-replace renames: a plain one, as the profile API would do.
    if (renameat(directory_, name_.c_str(), to, target.name.c_str()) != 0)
        Fail("rename");
    committed_ = true;
    return true;
}

std::optional<TempFile> CreateBeside(const Place& target, mode_t mode) {
    const int directory = target.directory.Get();
    const std::string stem = TempPrefix(target);
    for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
        std::string name = stem + RandomTag() + std::string(file_replace::kTempSuffix);
        UniqueFd fd(openat(directory, name.c_str(),
                           O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode));
        if (fd && LockFresh(fd.Get(), directory, name))
            return TempFile(directory, std::move(name), std::move(fd));
        if (fd) {
            unlinkat(directory, name.c_str(), 0);
            continue;
        }
        if (errno == EACCES || errno == EPERM)
            return std::nullopt;
        if (errno != EEXIST)
            Fail("create temporary file");
    }
    Fail("create temporary file", EEXIST);
}

void SyncDirectoryOf(const Place& target) {
    // Some file systems cannot sync a directory at all; there the rename is as durable as
    // it gets. A directory we may not read is held only as a path (O_PATH), which cannot
    // be synced: that fails here, as its open did before.
    if (fsync(target.directory.Get()) != 0 && errno != EINVAL)
        Fail("fsync directory");
}

void RestoreQuietly(const Place& target, int original, const struct stat& status,
                    std::uint64_t size) noexcept {
    try {
        std::optional<TempFile> temp = CreateBeside(target, 0600);
        if (!temp)
            return;
        file_copy::CopyRange(original, temp->Fd(), 0, size, 0);
        Retry([&] { return ftruncate(temp->Fd(), static_cast<off_t>(size)); }, "truncate");
        // The new file in place already holds all of it; a copy without it would not.
        if (!temp->CarryOverFrom(target, original, status))
            return;
        temp->CommitOver(target);
        SyncDirectoryOf(target);
    } catch (...) {
    }
}

void RemoveAbandoned(const Place& target) noexcept {
    const std::string prefix = TempPrefix(target);
    // A descriptor of its own for the listing: the same directory, whatever its path.
    const int listed = openat(target.directory.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0)
        return;
    const std::unique_ptr<DIR, int (*)(DIR*)> directory(fdopendir(listed), closedir);
    if (!directory) {
        close(listed);
        return;
    }
    while (const dirent* entry = readdir(directory.get())) {
        if (!IsTempName(entry->d_name, prefix))
            continue;
        const UniqueFd fd(openat(dirfd(directory.get()), entry->d_name,
                                 O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        // A live writer holds its lock; only a dead one's file can be locked by us.
        if (fd && flock(fd.Get(), LOCK_EX | LOCK_NB) == 0)
            unlinkat(dirfd(directory.get()), entry->d_name, 0);
    }
}

} // namespace temp_file
