/*
 * Converts between UTF-8 and UTF-16, using Windows for ordinary text and user_text where lone
 * surrogates matter.
 */
#include "ui/win32/text_utf16.h"

#include "settings/user_text.h"

#include <windows.h>

namespace text_utf16 {
namespace {

int Length(std::size_t size) {
    return static_cast<int>(size);
}

} // namespace

std::wstring ToUtf16(std::string_view utf8) {
    // MultiByteToWideChar fails on a zero length, so empty text returns early.
    if (utf8.empty())
        return {};
    // Measures only; with an explicit byte count, the result includes no terminating NUL.
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), Length(utf8.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), Length(utf8.size()), text.data(), length);
    return text;
}

std::wstring RateToUtf16(std::string_view utf8) {
    const std::u16string units = user_text::ToUtf16(utf8);
    // Each char16_t becomes one wchar_t, so lone surrogates pass unchanged.
    return std::wstring(units.begin(), units.end());
}

// wchar_t is a UTF-16 code unit on Windows.
std::string ToUtf8(std::wstring_view utf16) {
    return user_text::ToUtf8(
        std::u16string_view(reinterpret_cast<const char16_t*>(utf16.data()), utf16.size()));
}

} // namespace text_utf16
