// Which Windows ANSI code page applies here: the one Windows would use for the language of
// the user's locale.
#include "settings/common/code_page.h"

#include <cstdlib>

namespace code_page {
namespace {

struct LanguageCodePage {
    std::string_view language;
    std::string_view script; // a locale's "@" modifier; empty matches any
    CodePage codePage;
};

// The languages whose Windows ANSI code page is not Windows-1252. Serbian and Uzbek are
// written in two scripts, which their locales tell apart by modifier: the first entry that
// matches wins, so each script-specific entry stands before its language's general one.
constexpr LanguageCodePage kLanguages[] = {
    {"sr", "latin", 1250}, {"uz", "cyrillic", 1251}, {"bs", "cyrillic", 1251}, {"cs", "", 1250},
    {"pl", "", 1250},      {"hu", "", 1250},         {"sk", "", 1250},         {"sl", "", 1250},
    {"hr", "", 1250},      {"ro", "", 1250},         {"sq", "", 1250},         {"bs", "", 1250},
    {"tk", "", 1250},      {"ru", "", 1251},         {"uk", "", 1251},         {"be", "", 1251},
    {"bg", "", 1251},      {"mk", "", 1251},         {"sr", "", 1251},         {"kk", "", 1251},
    {"ky", "", 1251},      {"mn", "", 1251},         {"tt", "", 1251},         {"ba", "", 1251},
    {"tg", "", 1251},      {"sah", "", 1251},        {"el", "", 1253},         {"tr", "", 1254},
    {"az", "", 1254},      {"uz", "", 1254},         {"et", "", 1257},         {"lv", "", 1257},
    {"lt", "", 1257},
};

constexpr CodePage kOtherLanguages = 1252;

// The locale whose character handling applies, chosen the way setlocale(LC_CTYPE, "") does.
// Read from the environment so that a language counts even where its locale is not
// installed: Windows needs no locale installed to use a language's code page either.
std::string_view CharacterLocale() {
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0')
            return value;
    }
    return "C";
}

// A locale name reads language[_territory][.codeset][@modifier].
CodePage CodePageForLocale(std::string_view locale) {
    const std::string_view language = locale.substr(0, locale.find_first_of("_.@"));
    const std::size_t at = locale.find('@');
    const std::string_view modifier = at == std::string_view::npos ? "" : locale.substr(at + 1);
    for (const LanguageCodePage& entry : kLanguages) {
        if (entry.language == language && (entry.script.empty() || entry.script == modifier))
            return entry.codePage;
    }
    return kOtherLanguages;
}

} // namespace

CodePage UserCodePage() {
    return CodePageForLocale(CharacterLocale());
}

} // namespace code_page
