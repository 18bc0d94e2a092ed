#pragma once

#include <string>
#include <string_view>

// Conversions between the program's 8-bit strings (UTF-8) and UTF-16LE settings files.
// Ill-formed input never fails: each bad sequence becomes U+FFFD, so a value that cannot
// cross unchanged simply reads back different and the update says so.
namespace text_encoding {

inline constexpr std::string_view kUtf16LeMark = "\xFF\xFE";

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

// Little-endian code units from bytes; an odd last byte is left out.
std::u16string FromUtf16LeBytes(std::string_view bytes);
std::string ToUtf16LeBytes(std::u16string_view units);

// The longest prefix of `utf8` of at most `maxBytes` bytes that does not end inside a
// character.
std::string_view CutAtCharacter(std::string_view utf8, std::size_t maxBytes);

} // namespace text_encoding
