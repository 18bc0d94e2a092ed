#include "settings/user_text.h"

#include "settings/common/text_encoding.h"

namespace user_text {

std::u16string ToUtf16(std::string_view utf8) {
    return text_encoding::Utf8ToUtf16(utf8);
}

std::string ToUtf8(std::u16string_view utf16) {
    return text_encoding::Utf16ToUtf8(utf16);
}

} // namespace user_text
