#include "settings/posix/file_copy.h"

#include "settings/posix/temp_file.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace file_copy {
namespace {

using temp_file::Fail;

// Large enough that the calls cost little beside the bytes, small enough to stay far below
// any memory bound.
constexpr std::size_t kPieceBytes = std::size_t{1} << 20;

// Start of the first data at or after `offset` before `end`, or `end` where only a hole
// is left. A file system that reports no holes has data everywhere.
std::uint64_t NextData(int fd, std::uint64_t offset, std::uint64_t end) {
    const off_t data = lseek(fd, static_cast<off_t>(offset), SEEK_DATA);
    if (data >= 0)
        return std::min(end, static_cast<std::uint64_t>(data));
    if (errno == ENXIO)
        return end;
    if (errno == EINVAL || errno == EOPNOTSUPP)
        return offset;
    Fail("find data");
}

// End of the data that starts at `offset`, at most `end`.
std::uint64_t NextHole(int fd, std::uint64_t offset, std::uint64_t end) {
    const off_t hole = lseek(fd, static_cast<off_t>(offset), SEEK_HOLE);
    if (hole >= 0)
        return std::min(end, static_cast<std::uint64_t>(hole));
    if (errno == ENXIO || errno == EINVAL || errno == EOPNOTSUPP)
        return end;
    Fail("find hole");
}

// Copies data by reading and writing through a buffer; false where `from` ended first.
bool CopyThroughBuffer(int from, int to, std::uint64_t begin, std::uint64_t end, std::uint64_t at) {
    const auto buffer = std::make_unique_for_overwrite<char[]>(kPieceBytes);
    while (begin < end) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(kPieceBytes, end - begin));
        const ssize_t got = pread(from, buffer.get(), want, static_cast<off_t>(begin));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            Fail("read");
        if (got == 0)
            return false;
        const std::size_t size = static_cast<std::size_t>(got);
        temp_file::WriteAt(to, {std::string_view(buffer.get(), size)}, at);
        begin += size;
        at += size;
    }
    return true;
}

// Copies data inside the kernel where it can, which needs no buffer of ours and may share
// blocks; else through a buffer. False where `from` ended first.
bool CopyData(int from, int to, std::uint64_t begin, std::uint64_t end, std::uint64_t at) {
    while (begin < end) {
        auto in = static_cast<off_t>(begin);
        auto out = static_cast<off_t>(at);
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(std::uint64_t{1} << 30, end - begin));
        const ssize_t copied = copy_file_range(from, &in, to, &out, want, 0);
        if (copied < 0 && errno == EINTR)
            continue;
        if (copied < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS ||
                           errno == EOPNOTSUPP || errno == EBADF))
            return CopyThroughBuffer(from, to, begin, end, at);
        if (copied < 0)
            Fail("copy");
        if (copied == 0)
            return false;
        begin += static_cast<std::uint64_t>(copied);
        at += static_cast<std::uint64_t>(copied);
    }
    return true;
}

} // namespace

void CopyRange(int from, int to, std::uint64_t begin, std::uint64_t end, std::uint64_t at) {
    while (begin < end) {
        const std::uint64_t data = NextData(from, begin, end);
        if (data == end)
            return;
        const std::uint64_t hole = NextHole(from, data, end);
        if (!CopyData(from, to, data, hole, at + (data - begin)))
            return;
        at += hole - begin;
        begin = hole;
    }
}

std::size_t ReadInto(int fd, char* buffer, std::size_t size, std::uint64_t offset) {
    std::size_t have = 0;
    while (have < size) {
        const ssize_t got =
            pread(fd, buffer + have, size - have, static_cast<off_t>(offset + have));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            Fail("read");
        if (got == 0)
            break;
        have += static_cast<std::size_t>(got);
    }
    return have;
}

std::string ReadAt(int fd, std::uint64_t offset, std::size_t size) {
    std::string bytes(size, '\0');
    bytes.resize(ReadInto(fd, bytes.data(), size, offset));
    return bytes;
}

} // namespace file_copy
