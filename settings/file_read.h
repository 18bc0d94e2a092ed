#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

// Whole-file reads that never block: a FIFO, a device or a directory is no settings
// file and reads as nothing.
namespace file_read {

// A file's bytes in one buffer that is not cleared before the read fills it.
class FileBytes {
public:
    FileBytes() = default;
    FileBytes(std::unique_ptr<char[]> data, std::size_t size)
        : data_(std::move(data)), size_(size) {}
    std::string_view View() const noexcept { return {data_.get(), size_}; }

private:
    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
};

// The bytes of the regular file at `path` (links followed), or nullopt where there is none
// or it cannot be read.
std::optional<FileBytes> ReadRegularFile(const std::string& path);

// The bytes of an open regular file from its start, or nullopt on a read error.
std::optional<FileBytes> ReadWholeFile(int fd);

} // namespace file_read
