#pragma once

#include <cstddef>
#include <string_view>

// Where a section's header may stand in a large 8-bit text. A large file has a '[' every
// few lines, and a call or a mispredicted branch per '[' costs more than reading the
// bytes; yet the '[' of a header naming the section is followed by a blank or by the
// name's first character, which rules out almost every other '['. The hunt only says where
// to look: whether a line is a header, and whose, is the line judge's to say.
namespace header_hunt {

// The first '[' in text[from, to) that may open a header named `section` (trimmed), or
// `to`. Bytes after `to` are never read.
std::size_t NextLikelyHeader(std::string_view text, std::size_t from, std::size_t to,
                             std::string_view section);

// Over the 64-byte blocks from `from` up to `end` (each with a readable byte after it):
// the first '[' followed by a byte up to the space or by `nameStart` in either letter
// case, or `end`. Each platform answers with the widest hunt it can run.
std::size_t HuntBlocks(const char* text, std::size_t from, std::size_t end, char nameStart);

// The same 16 bytes at a time where the processor has SSE2, else nothing hunted (`from`).
std::size_t HuntBlocksSse2(const char* text, std::size_t from, std::size_t end, char nameStart);

// Letters match in either case: their two cases differ in this bit alone.
constexpr char CaseBit(char c) {
    return ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') ? char(0x20) : char(0);
}

} // namespace header_hunt
