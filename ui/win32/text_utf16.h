#pragma once

#include <string>
#include <string_view>

// The one place where the settings logic's UTF-8 meets the UTF-16 of the Windows calls.
namespace text_utf16 {

// UTF-16 text from UTF-8 bytes; an ill-formed sequence shows as U+FFFD.
std::wstring ToUtf16(std::string_view utf8);

// The rate box's text from the settings logic's: UTF-8 that may hold, in the three bytes
// ToUtf8 gives them, lone surrogates read from a UTF-16LE file, which become the lone code
// units again, so that an unedited rate goes back unit for unit.
std::wstring RateToUtf16(std::string_view utf8);

// UTF-8 bytes from UTF-16 text. A surrogate that pairs with nothing is no character: it
// is kept as bytes that are not UTF-8, which the settings logic refuses, where a
// replacement character would be stored as if typed.
std::string ToUtf8(std::wstring_view utf16);

} // namespace text_utf16
