#include "ui/win32/text_utf16.h"

#include "settings/common/text_encoding.h"

#include <windows.h>

namespace text_utf16 {
namespace {

int Length(std::size_t size) {
    return static_cast<int>(size);
}

bool IsHighSurrogate(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// A surrogate that pairs with nothing is written as the three bytes a code point of its
// value would take, which are never well-formed UTF-8.
void AppendCodePoint(std::string& bytes, char32_t point) {
    const auto append = [&bytes](char32_t byte) { bytes += static_cast<char>(byte); };
    if (point < 0x80) {
        append(point);
    } else if (point < 0x800) {
        append(0xC0 | (point >> 6));
        append(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        append(0xE0 | (point >> 12));
        append(0x80 | ((point >> 6) & 0x3F));
        append(0x80 | (point & 0x3F));
    } else {
        append(0xF0 | (point >> 18));
        append(0x80 | ((point >> 12) & 0x3F));
        append(0x80 | ((point >> 6) & 0x3F));
        append(0x80 | (point & 0x3F));
    }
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

std::wstring RateToUtf16(std::string_view utf8) {
    const std::u16string units = text_encoding::Utf8ToUtf16(utf8);
    return std::wstring(units.begin(), units.end());
}

std::string ToUtf8(std::wstring_view utf16) {
    std::string bytes;
    bytes.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        const auto unit = static_cast<char32_t>(utf16[i]);
        const bool pair = IsHighSurrogate(unit) && i + 1 < utf16.size() &&
                          IsLowSurrogate(static_cast<char32_t>(utf16[i + 1]));
        if (!pair) {
            AppendCodePoint(bytes, unit);
            continue;
        }
        const auto low = static_cast<char32_t>(utf16[++i]);
        AppendCodePoint(bytes, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
    }
    return bytes;
}

} // namespace text_utf16
