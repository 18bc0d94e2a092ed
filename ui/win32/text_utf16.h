#pragma once

#include <string>
#include <string_view>

// The one place where the settings logic's UTF-8 meets the UTF-16 of the Windows calls.
namespace text_utf16 {

// UTF-16 text from UTF-8 bytes; an ill-formed sequence shows as U+FFFD.
std::wstring ToUtf16(std::string_view utf8);

// UTF-8 bytes from UTF-16 text; an unpaired surrogate becomes U+FFFD.
std::string ToUtf8(std::wstring_view utf16);

} // namespace text_utf16
