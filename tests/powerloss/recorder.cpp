// A disk that remembers: a FUSE file system with one file, "disk", that passes every
// read and write through to an image file and appends each write, each flush and each
// zeroed range to a log, in the order they arrive. A loop device on "disk" then puts a
// real file system on top, and the log tells which blocks that file system sent to its
// disk and where it asked for them to be made durable: a loop device turns a flush
// (REQ_PREFLUSH, and REQ_FUA, which it does not support and so gets as a flush after the
// write) into an fsync of its backing file, which reaches us as FUSE's fsync.
//
// A second file, "mark", takes a line of text and logs it, so that the test can tell
// where in the log its own steps began and ended.
//
//   powerloss_recorder <image> <log> <mountpoint>
//
// Log records, little-endian: one type byte, the offset and the length (8 bytes each),
// then `length` bytes for a write ('W') or a mark ('M'); a flush ('F') and a zeroed range
// ('Z', a discard or a write of zeros) carry no bytes.
//
// It runs single-threaded (-s), so records are written in the order the requests are
// answered; a write is answered only once it is in the log, so a flush that the file
// system sends after waiting for a write is always logged after it.
#define FUSE_USE_VERSION 31

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fuse.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

int imageFd = -1;
int logFd = -1;
off_t imageSize = 0;

constexpr const char* kDisk = "/disk";
constexpr const char* kMark = "/mark";

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

void PutLittleEndian(std::vector<char>& out, uint64_t value) {
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

// One record in one write, so that the log never holds half a record the test could read
// as whole.
int Log(char type, uint64_t offset, uint64_t length, const char* bytes) {
    std::vector<char> record;
    record.reserve(17 + (bytes ? length : 0));
    record.push_back(type);
    PutLittleEndian(record, offset);
    PutLittleEndian(record, length);
    if (bytes)
        record.insert(record.end(), bytes, bytes + length);
    return WriteAll(logFd, record.data(), record.size()) ? 0 : -EIO;
}

int GetAttr(const char* path, struct stat* status, fuse_file_info*) {
    std::memset(status, 0, sizeof *status);
    if (std::strcmp(path, "/") == 0) {
        status->st_mode = S_IFDIR | 0755;
        status->st_nlink = 2;
    } else if (std::strcmp(path, kDisk) == 0) {
        status->st_mode = S_IFREG | 0600;
        status->st_nlink = 1;
        status->st_size = imageSize;
    } else if (std::strcmp(path, kMark) == 0) {
        status->st_mode = S_IFREG | 0200;
        status->st_nlink = 1;
    } else {
        return -ENOENT;
    }
    return 0;
}

int ReadDir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*,
            fuse_readdir_flags) {
    if (std::strcmp(path, "/") != 0)
        return -ENOENT;
    for (const char* name : {".", "..", kDisk + 1, kMark + 1})
        fill(buffer, name, nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
    return 0;
}

int Open(const char* path, fuse_file_info* info) {
    if (std::strcmp(path, kDisk) != 0 && std::strcmp(path, kMark) != 0)
        return -ENOENT;
    // Direct I/O on "disk" keeps its bytes out of the kernel's page cache for this file
    // system: every write of the loop device reaches us when it is made, not when the
    // kernel chooses to write back its cache.
    info->direct_io = 1;
    return 0;
}

int Truncate(const char* path, off_t, fuse_file_info*) {
    // Opening "mark" for writing truncates it; the disk keeps its size.
    return std::strcmp(path, kMark) == 0 ? 0 : -EPERM;
}

int Read(const char* path, char* buffer, size_t size, off_t offset, fuse_file_info*) {
    if (std::strcmp(path, kDisk) != 0)
        return -EACCES;
    const ssize_t got = pread(imageFd, buffer, size, offset);
    return got < 0 ? -errno : static_cast<int>(got);
}

int Write(const char* path, const char* bytes, size_t size, off_t offset, fuse_file_info*) {
    if (std::strcmp(path, kMark) == 0) {
        const int logged = Log('M', 0, size, bytes);
        return logged != 0 ? logged : static_cast<int>(size);
    }
    if (offset < 0 || offset + static_cast<off_t>(size) > imageSize)
        return -ENOSPC;
    if (pwrite(imageFd, bytes, size, offset) != static_cast<ssize_t>(size))
        return -EIO;
    const int logged = Log('W', static_cast<uint64_t>(offset), size, bytes);
    return logged != 0 ? logged : static_cast<int>(size);
}

int Fsync(const char* path, int, fuse_file_info*) {
    return std::strcmp(path, kDisk) == 0 ? Log('F', 0, 0, nullptr) : 0;
}

// A discard or a write of zeros from the file system: the range reads as zeros after it
// (what a real disk returns there is its own choice; zeros are one of them).
int Fallocate(const char* path, int mode, off_t offset, off_t length, fuse_file_info*) {
    if (std::strcmp(path, kDisk) != 0)
        return -EOPNOTSUPP;
    if ((mode & (FALLOC_FL_PUNCH_HOLE | FALLOC_FL_ZERO_RANGE)) == 0)
        return 0; // a plain allocation: the image is already as large as the disk
    if (offset < 0 || length < 0 || offset + length > imageSize)
        return -EINVAL;
    constexpr off_t kChunk = 1 << 16;
    const std::vector<char> zeros(kChunk, 0);
    for (off_t done = 0; done < length;) {
        const size_t chunk = static_cast<size_t>(std::min(length - done, kChunk));
        if (pwrite(imageFd, zeros.data(), chunk, offset + done) != static_cast<ssize_t>(chunk))
            return -EIO;
        done += static_cast<off_t>(chunk);
    }
    return Log('Z', static_cast<uint64_t>(offset), static_cast<uint64_t>(length), nullptr);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: powerloss_recorder <image> <log> <mountpoint>\n");
        return 2;
    }
    imageFd = open(argv[1], O_RDWR | O_CLOEXEC);
    logFd = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
    struct stat image {};
    if (imageFd < 0 || logFd < 0 || fstat(imageFd, &image) != 0) {
        std::perror("powerloss_recorder");
        return 1;
    }
    imageSize = image.st_size;

    fuse_operations operations{};
    operations.getattr = GetAttr;
    operations.readdir = ReadDir;
    operations.open = Open;
    operations.truncate = Truncate;
    operations.read = Read;
    operations.write = Write;
    operations.fsync = Fsync;
    operations.fallocate = Fallocate;

    // Foreground and single-threaded; the test stops us with SIGTERM or by unmounting.
    std::string program = argv[0];
    std::string foreground = "-f";
    std::string single = "-s";
    std::string mountpoint = argv[3];
    char* fuseArgs[] = {program.data(), foreground.data(), single.data(), mountpoint.data()};
    return fuse_main(4, fuseArgs, &operations, nullptr);
}
