// Conversions of the Windows ANSI code pages through the system's own, which Veltrane's
// profile calls use too: the same bytes give the same characters.
#include "settings/common/code_page.h"
#include "settings/common/text_encoding.h"

#include <climits>
#include <cstring>
#include <windows.h>

namespace code_page {
namespace {

// UTF-16 of one Unicode scalar value: one unit, or a surrogate pair.
std::wstring Units(char32_t character) {
    if (character < 0x10000)
        return std::wstring(1, static_cast<wchar_t>(character));
    const char32_t offset = character - 0x10000;
    return {static_cast<wchar_t>(0xD800 + (offset >> 10)),
            static_cast<wchar_t>(0xDC00 + (offset & 0x3FF))};
}

// The bytes of one character in `codePage`, or nullopt where it has none of its own. No
// best fit ("A" for "Ā"), no default character, and the bytes must read back as the
// character itself.
std::optional<std::string> EncodeCharacter(char32_t character, CodePage codePage) {
    const std::wstring units = Units(character);
    const int count = static_cast<int>(units.size());
    char bytes[8];
    BOOL usedDefault = FALSE;
    const int length = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, units.data(), count,
                                           bytes, sizeof bytes, nullptr, &usedDefault);
    if (length <= 0 || usedDefault)
        return std::nullopt;
    wchar_t back[4];
    if (MultiByteToWideChar(codePage, 0, bytes, length, back, 4) != count ||
        std::memcmp(back, units.data(), units.size() * sizeof(wchar_t)) != 0)
        return std::nullopt;
    return std::string(bytes, static_cast<std::size_t>(length));
}

// UTF-8 holds every character: well-formed text goes as it is.
Encoded FromUtf8ToUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = i;
        const char32_t character = text_encoding::NextCharacter(text, i);
        if (!text_encoding::IsUtf8(text.substr(start, i - start)))
            return {{}, character};
    }
    return {std::string(text), std::nullopt};
}

} // namespace

// Without MB_ERR_INVALID_CHARS every byte gives a character, as for Veltrane: a byte the
// code page leaves undefined gives the one Windows gives it.
std::string ToUtf8(std::string_view bytes, CodePage codePage) {
    if (bytes.empty() || bytes.size() > INT_MAX)
        return {};
    const int length = static_cast<int>(bytes.size());
    const int needed = MultiByteToWideChar(codePage, 0, bytes.data(), length, nullptr, 0);
    if (needed <= 0)
        return {};
    std::u16string wide(static_cast<std::size_t>(needed), u'\0');
    MultiByteToWideChar(codePage, 0, bytes.data(), length, reinterpret_cast<wchar_t*>(wide.data()),
                        needed);
    return text_encoding::Utf16ToUtf8(wide);
}

// A character at a time, so that the first one without bytes of its own is known.
Encoded FromUtf8(std::string_view text, CodePage codePage) {
    if (codePage == CP_UTF8)
        return FromUtf8ToUtf8(text);
    Encoded encoded;
    for (std::size_t i = 0; i < text.size();) {
        const char32_t character = text_encoding::NextCharacter(text, i);
        const std::optional<std::string> bytes = EncodeCharacter(character, codePage);
        if (!bytes)
            return {{}, character};
        encoded.bytes += *bytes;
    }
    return encoded;
}

} // namespace code_page
