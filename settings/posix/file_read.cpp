#include "settings/posix/file_read.h"

#include "settings/posix/file_metadata.h"
#include "settings/posix/path_walk.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace file_read {
namespace {

// Large enough that the read calls cost little beside the copying, small enough that the
// bytes read stay in the processor's cache while they are searched.
constexpr std::size_t kChunkBytes = std::size_t{256} << 10;

// The bytes read at the start of a hole: enough to settle whatever came before it (a CR
// whose LF may follow), few enough to cost nothing.
constexpr std::size_t kHoleLead = 64;

constexpr std::uint64_t kNoHole = UINT64_MAX;

// O_NONBLOCK keeps open() from waiting for a writer on a FIFO; fstat then rejects it.
constexpr int kReadFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

// The size of an open regular file, or nullopt where it is none.
std::optional<std::size_t> RegularFileSize(int fd) {
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return static_cast<std::size_t>(status.st_size);
}

// Bytes read at `offset` into `buffer`: 0 at the end of the file, -1 on an error.
ssize_t ReadAt(int fd, char* buffer, std::size_t size, std::uint64_t offset) {
    for (;;) {
        const ssize_t got = pread(fd, buffer, size, static_cast<off_t>(offset));
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

} // namespace

std::optional<FileWindow> FileWindow::Start(int fd, std::size_t chunkBytes) {
    const std::optional<std::size_t> size = RegularFileSize(fd);
    if (!size)
        return std::nullopt;
    // One byte more than a small file lets the read that finds its end need no more room.
    return FileWindow(fd, std::max<std::size_t>(1, std::min(*size + 1, chunkBytes)));
}

FileWindow::FileWindow(int fd, std::size_t capacity)
    : fd_(fd), capacity_(capacity), data_(std::make_unique_for_overwrite<char[]>(capacity)) {}

// Asks the file system where the next hole at or after the read offset starts, or, where
// the offset stands in one, where it ends. A file system that tells of no holes has none.
void FileWindow::FindHole() {
    holeBegin_ = holeEnd_ = kNoHole;
    const off_t data = lseek(fd_, static_cast<off_t>(offset_), SEEK_DATA);
    if (data < 0) {
        // No data from here on: a hole up to the file's end, where it has not ended yet.
        struct stat status {};
        if (errno == ENXIO && fstat(fd_, &status) == 0) {
            holeBegin_ = offset_;
            holeEnd_ = std::max<std::uint64_t>(offset_, static_cast<std::uint64_t>(status.st_size));
        }
        return;
    }
    if (static_cast<std::uint64_t>(data) > offset_) {
        holeBegin_ = offset_;
        holeEnd_ = static_cast<std::uint64_t>(data);
        return;
    }
    // In data: where it gives way to a hole is asked again once the read gets there.
    if (const off_t hole = lseek(fd_, static_cast<off_t>(offset_), SEEK_HOLE); hole >= 0)
        holeBegin_ = holeEnd_ = static_cast<std::uint64_t>(hole);
}

// A read ends where a hole starts, so that the reader may pass over it; inside a hole it
// takes only the hole's first bytes.
std::size_t FileWindow::ReadSize() const noexcept {
    const std::size_t room = capacity_ - end_;
    if (offset_ < holeBegin_)
        return static_cast<std::size_t>(std::min<std::uint64_t>(room, holeBegin_ - offset_));
    if (offset_ < holeEnd_)
        return std::min(room, kHoleLead);
    return room;
}

// The kept bytes move to the front where they fill at most half the buffer; else the
// buffer doubles, so that a long line or a file kept whole costs linear time.
void FileWindow::MakeRoom() {
    if (end_ < capacity_)
        return;
    const std::size_t kept = end_ - begin_;
    if (kept > capacity_ / 2) {
        auto larger = std::make_unique_for_overwrite<char[]>(capacity_ * 2);
        std::memcpy(larger.get(), data_.get() + begin_, kept);
        data_ = std::move(larger);
        capacity_ *= 2;
    } else {
        std::memmove(data_.get(), data_.get() + begin_, kept);
    }
    begin_ = 0;
    end_ = kept;
}

bool FileWindow::ReadMore() {
    MakeRoom();
    if (offset_ >= holeEnd_)
        FindHole();
    const ssize_t got = ReadAt(fd_, data_.get() + end_, ReadSize(), offset_);
    if (got < 0)
        return false;
    atEnd_ = got == 0;
    end_ += static_cast<std::size_t>(got);
    offset_ += static_cast<std::size_t>(got);
    return true;
}

void FileWindow::PassHole(PieceScan& scan) {
    if (begin_ == end_ && offset_ > holeBegin_ && offset_ < holeEnd_ &&
        scan.PassZeros(holeEnd_ - offset_))
        offset_ = holeEnd_;
}

bool ScanFile(int fd, PieceScan& scan) {
    std::optional<FileWindow> window = FileWindow::Start(fd, kChunkBytes);
    if (!window)
        return false;
    for (;;) {
        if (!window->ReadMore())
            return false;
        if (scan.Advance(window->Bytes(), window->AtEnd()))
            return true;
        window->Drop(scan.Searched());
        window->PassHole(scan);
    }
}

namespace {

// Whether the open file `fd`, opened by `path`, has another name beside the one there, in
// a folder that others may write: it may be a file of root's that they named there, and
// reads as nothing, as a link they planted does.
bool NamedByOthers(int fd, const std::string& path) {
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_nlink < 2)
        return false;
    const path_walk::Walk walk = path_walk::WalkTo(path);
    struct stat named {};
    return !walk.place ||
           fstatat(walk.place->directory.Get(), walk.place->name.c_str(), &named,
                   AT_SYMLINK_NOFOLLOW) != 0 ||
           named.st_dev != status.st_dev || named.st_ino != status.st_ino ||
           file_metadata::NamedByOthers(walk.place->directory.Get(), status);
}

// The file at `path` opened for reading, whatever its names.
UniqueFd OpenAnyNamed(const std::string& path) {
    // A path without any link opens in one call, as most do.
    if (UniqueFd fd = path_walk::OpenWithoutLinks(path, kReadFlags))
        return fd;
    // A name that keeps turning into a link while we walk to it reads as nothing.
    constexpr int kMaxWalks = 100;
    for (int attempt = 0; attempt < kMaxWalks; ++attempt) {
        const path_walk::Walk walk = path_walk::WalkTo(path);
        if (!walk.place)
            return UniqueFd();
        // O_NOFOLLOW: a link that took the name since the walk was not judged.
        UniqueFd fd(
            openat(walk.place->directory.Get(), walk.place->name.c_str(), kReadFlags | O_NOFOLLOW));
        if (fd || errno != ELOOP)
            return fd;
    }
    return UniqueFd();
}

} // namespace

UniqueFd OpenForReading(const std::string& path) {
    UniqueFd fd = OpenAnyNamed(path);
    if (fd && NamedByOthers(fd.Get(), path))
        return UniqueFd();
    return fd;
}

int OpenForReadingError(const std::string& path) {
    const path_walk::Walk walk = path_walk::WalkTo(path);
    if (walk.untrusted)
        return 0;
    if (!walk.place)
        return walk.error;
    const UniqueFd fd(
        openat(walk.place->directory.Get(), walk.place->name.c_str(), kReadFlags | O_NOFOLLOW));
    // ELOOP: a link took the name since the walk, which the read walks again.
    const int error = fd ? 0 : errno;
    return error == ELOOP ? 0 : error;
}

} // namespace file_read
