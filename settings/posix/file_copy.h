#pragma once

#include <cstdint>
#include <string>

// Bytes moved between open files a piece at a time, so that a file of any size costs a
// small buffer at most. Failures throw std::system_error naming the step.
namespace file_copy {

// Copies the bytes [begin, end) of `from` to `to` at `at`. Where the file system reports
// holes in `from`, nothing is written for them, so that a sparse file stays sparse (the
// caller sets the copy's size, which a hole at the end does not reach). Stops early where
// `from` ends before `end`.
void CopyRange(int from, int to, std::uint64_t begin, std::uint64_t end, std::uint64_t at);

// The `size` bytes of `fd` at `offset`, fewer where the file ends first.
std::string ReadAt(int fd, std::uint64_t offset, std::size_t size);

// The same into `buffer`; how many bytes it holds.
std::size_t ReadInto(int fd, char* buffer, std::size_t size, std::uint64_t offset);

} // namespace file_copy
