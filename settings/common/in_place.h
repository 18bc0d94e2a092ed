#pragma once

#include "settings/byte_change.h"

#include <cstdint>
#include <initializer_list>
#include <string_view>

// A change written into the file itself, for a file that must keep its identity (hard
// links, a folder that takes no new file). However large the file, it costs a few
// pieces of memory: the bytes after the change move a piece at a time where its length
// changes. It cannot be atomic; a failure midway puts the old bytes back, with one limit:
// where the change takes away more than kKeptForUndo bytes and the file shrinks, those
// bytes are not kept, and a failure after they were overwritten cannot bring them back.
namespace in_place {

inline constexpr std::size_t kPieceBytes = std::size_t{1} << 20;
inline constexpr std::size_t kKeptForUndo = std::size_t{16} << 20;

// The platform's calls on the open file; each throws std::system_error on failure.
class File {
public:
    virtual ~File() = default;
    // Up to `size` bytes at `offset` into `buffer`; fewer only where the file ends.
    virtual std::size_t Read(char* buffer, std::size_t size, std::uint64_t offset) = 0;
    // Writes the parts one after another from `offset`, in one call where the system
    // takes them whole.
    virtual void Write(std::initializer_list<std::string_view> parts, std::uint64_t offset) = 0;
    // Reserves room for the bytes [from, to) without moving the file's end, so that a
    // full disk is found before any byte changes; where the file system cannot, the
    // writes find it.
    virtual void Reserve(std::uint64_t from, std::uint64_t to) = 0;
    virtual void SetSize(std::uint64_t size) = 0;
    virtual void Sync() = 0;
};

// Applies `change` to the file of `size` bytes: only the changed bytes are written, and
// the bytes after them only where they move.
void Rewrite(File& file, std::uint64_t size, const ByteChange& change);

} // namespace in_place
