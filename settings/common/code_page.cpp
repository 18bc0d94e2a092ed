#include "settings/common/code_page.h"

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
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(character));
    return name;
}

} // namespace code_page
