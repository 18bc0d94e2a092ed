#include "ui/win32/text_utf16.h"

#include <windows.h>

namespace text_utf16 {
namespace {

int Length(std::size_t size) {
    return static_cast<int>(size);
}

} // namespace

std::wstring ToUtf16(std::string_view utf8) {
    if (utf8.empty())
        return {};
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), Length(utf8.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), Length(utf8.size()), text.data(), length);
    return text;
}

std::string ToUtf8(std::wstring_view utf16) {
    if (utf16.empty())
        return {};
    const int length = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), Length(utf16.size()), nullptr,
                                           0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), Length(utf16.size()), bytes.data(), length,
                        nullptr, nullptr);
    return bytes;
}

} // namespace text_utf16
