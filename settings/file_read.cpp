#include "settings/file_read.h"

#include "settings/unique_fd.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace file_read {

std::optional<FileBytes> ReadWholeFile(int fd) {
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    // The size is a hint: the file may grow or shrink while we read it.
    std::size_t capacity = static_cast<std::size_t>(status.st_size) + 1;
    auto data = std::make_unique_for_overwrite<char[]>(capacity);
    std::size_t size = 0;
    for (;;) {
        if (size == capacity) {
            auto larger = std::make_unique_for_overwrite<char[]>(capacity * 2);
            std::memcpy(larger.get(), data.get(), size);
            data = std::move(larger);
            capacity *= 2;
        }
        const ssize_t got = pread(fd, data.get() + size, capacity - size, static_cast<off_t>(size));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            return FileBytes(std::move(data), size);
        size += static_cast<std::size_t>(got);
    }
}

std::optional<FileBytes> ReadRegularFile(const std::string& path) {
    // O_NONBLOCK keeps open() from waiting for a writer on a FIFO; fstat then rejects it.
    const UniqueFd fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd)
        return std::nullopt;
    return ReadWholeFile(fd.Get());
}

} // namespace file_read
