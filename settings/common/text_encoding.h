#pragma once

#include <string>
#include <string_view>

// Conversions between the program's 8-bit strings (UTF-8) and UTF-16LE settings files.
// A UTF-16 code unit that pairs with nothing (a lone surrogate) crosses as the three bytes
// generalized UTF-8 gives it (as WTF-8 does), so that a value read from such a file and
// written back unedited goes back unit for unit; no well-formed UTF-8 holds those bytes, so
// nothing typed is taken for them. Other ill-formed input never fails: each bad sequence
// becomes U+FFFD. (8-bit settings files cross in a Windows code page: see code_page.h.)
namespace text_encoding {

inline constexpr std::string_view kUtf16LeMark = "\xFF\xFE";

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

// True where `text` is well-formed UTF-8 but for lone surrogates in the form above.
bool IsUtf8WithLoneSurrogates(std::string_view text);

// The character at `i` of `utf8`, moving `i` past it; an ill-formed sequence gives U+FFFD
// and moves `i` by one byte.
char32_t NextCharacter(std::string_view utf8, std::size_t& i);

// Appends the UTF-8 form of `character` (a Unicode scalar value).
void AppendUtf8(std::string& utf8, char32_t character);

// True where `text` is well-formed UTF-8 throughout.
bool IsUtf8(std::string_view text);

// Little-endian code units from bytes; an odd last byte is left out.
std::u16string FromUtf16LeBytes(std::string_view bytes);
std::string ToUtf16LeBytes(std::u16string_view units);

// The longest prefix of `utf8` of at most `maxBytes` bytes that does not end inside a
// character.
std::string_view CutAtCharacter(std::string_view utf8, std::size_t maxBytes);

} // namespace text_encoding
