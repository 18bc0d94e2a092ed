#pragma once

#include "settings/common/piece_scan.h"
#include "settings/posix/unique_fd.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// Reads of whole files that never block: a FIFO, a device or a directory is no settings
// file and reads as nothing.
namespace file_read {

// An open regular file read from its start a piece at a time into a window that keeps only
// the bytes its reader still needs: a large file then passes through a buffer small enough
// to stay in the processor's cache, where a fresh buffer of the file's size would cost more
// to fill than all the searching done in it. The holes of a sparse file, which hold nothing
// but NUL bytes, need not be read: a read stops where one starts, reads a few of its bytes,
// and its reader may pass over the rest (PassHole), so that reading costs time by the
// file's data, not by its size.
class FileWindow {
public:
    // A read of `fd` (kept open by the caller) in pieces of about `chunkBytes`, or nullopt
    // where it is no regular file.
    static std::optional<FileWindow> Start(int fd, std::size_t chunkBytes);

    // Appends the next piece of the file to Bytes(); false on a read error.
    bool ReadMore();

    // Forgets the first `count` bytes of Bytes(), which the reader has done with.
    void Drop(std::size_t count) noexcept { begin_ += count; }

    // Where the reader has done with every byte read, and the read stands inside a hole
    // after its first bytes: offers `scan` the rest of the hole to pass over unread.
    void PassHole(PieceScan& scan);

    // Whether the file's end has been reached.
    bool AtEnd() const noexcept { return atEnd_; }

    // The bytes read and not yet dropped.
    std::string_view Bytes() const noexcept { return {data_.get() + begin_, end_ - begin_}; }

private:
    FileWindow(int fd, std::size_t capacity);
    void MakeRoom();
    void FindHole();
    std::size_t ReadSize() const noexcept;

    int fd_;
    std::size_t capacity_;
    std::unique_ptr<char[]> data_;
    std::size_t begin_ = 0;    // the first byte kept
    std::size_t end_ = 0;      // just after the last byte read
    std::uint64_t offset_ = 0; // the file offset of `end_`
    // The first hole the file system tells of at or after `offset_`: [holeBegin_, holeEnd_),
    // empty where it tells of none, or where the hole's end is not yet asked.
    std::uint64_t holeBegin_ = 0;
    std::uint64_t holeEnd_ = 0;
    bool atEnd_ = false;
};

// The file at `path` opened for reading without waiting for a writer, or an invalid
// descriptor where it cannot be opened. Links are followed where they may be (see
// path_walk): a file behind another user's link is never opened, and reads as nothing, as
// does a file with several names read through one in a folder that others may write (see
// file_metadata::NamedByOthers).
UniqueFd OpenForReading(const std::string& path);

// Why OpenForReading(path) gives no descriptor: the errno of the step that failed; 0 where
// it opens, or where a link on the way is one that is never followed, or the file is one
// that is not read through this name (several names, in a folder others may write).
int OpenForReadingError(const std::string& path);

// Runs `scan` over the bytes of an open regular file from its start until it knows its
// answer, through a window that keeps only what the scan still needs; false where the
// file is no regular file or a read fails.
bool ScanFile(int fd, PieceScan& scan);

} // namespace file_read
