/*
 * Passes conversions between UTF-8 and UTF-16 on to text_encoding; the check for unpaired
 * surrogates is done here.
 */
#include "settings/user_text.h"

#include "settings/common/text_encoding.h"

namespace user_text {

std::u16string ToUtf16(std::string_view utf8) {
    return text_encoding::Utf8ToUtf16(utf8);
}

std::string ToUtf8(std::u16string_view utf16) {
    return text_encoding::Utf16ToUtf8(utf16);
}

bool HasLoneSurrogate(std::u16string_view utf16) noexcept {
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        const char16_t unit = utf16[i];
        if (unit < 0xD800 || unit > 0xDFFF)
            continue;
        // D83D DE00 passes; D83D at the end, or DE00 without D83D before it, is lone.
        const bool pairs = unit < 0xDC00 && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
                           utf16[i + 1] <= 0xDFFF;
        if (!pairs)
            return true;
        // Steps over the low half, which would otherwise count as lone.
        ++i;
    }
    return false;
}

char32_t NextCharacter(std::string_view utf8, std::size_t& at) {
    return text_encoding::NextCharacter(utf8, at);
}

} // namespace user_text
