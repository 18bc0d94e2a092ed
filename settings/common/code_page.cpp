#include "settings/common/code_page.h"

#include "settings/common/text_encoding.h"

#include <cstdio>

namespace code_page {

std::string Name(CodePage codePage) {
    if (codePage == 65001)
        return "UTF-8";
    if (codePage >= 1250 && codePage <= 1258)
        return "Windows-" + std::to_string(codePage);
    return "code page " + std::to_string(codePage);
}

std::string CharacterName(char32_t character) {
    char number[16];
    std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(character));
    // A control character would act on the terminal or the error box instead of showing.
    if (character < 0x20 || (character >= 0x7F && character < 0xA0))
        return number;
    std::string name = "'";
    text_encoding::AppendUtf8(name, character);
    return name + "' (" + number + ")";
}

} // namespace code_page
