// Which Windows ANSI code page the user's locale selects: the one Windows uses for the
// locale's language, whether or not that locale is installed here.
#include "locale_environment.h"
#include "settings/common/code_page.h"

#include <gtest/gtest.h>

namespace {

TEST(UserCodePage, FollowsTheLanguageOfTheLocale) {
    const struct {
        const char* lang;
        code_page::CodePage expected;
    } cases[] = {
        {nullptr, 1252},       {"C", 1252},
        {"POSIX", 1252},       {"C.UTF-8", 1252},
        {"en_US.UTF-8", 1252}, {"de_DE.ISO-8859-15@euro", 1252},
        {"ja_JP.UTF-8", 1252}, {"pl_PL.UTF-8", 1250},
        {"cs_CZ", 1250},       {"hu", 1250},
        {"ro_RO.UTF-8", 1250}, {"sr_RS.UTF-8@latin", 1250},
        {"ru_RU.UTF-8", 1251}, {"uk_UA.KOI8-U", 1251},
        {"bg_BG.UTF-8", 1251}, {"sr_RS.UTF-8", 1251},
        {"kk_KZ.UTF-8", 1251}, {"uz_UZ.UTF-8@cyrillic", 1251},
        {"el_GR.UTF-8", 1253}, {"tr_TR.UTF-8", 1254},
        {"az_AZ.UTF-8", 1254}, {"uz_UZ.UTF-8", 1254},
        {"et_EE.UTF-8", 1257}, {"lv_LV.UTF-8", 1257},
        {"lt_LT.UTF-8", 1257},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.lang ? row.lang : "LANG unset");
        const LocaleEnvironment locale(row.lang);
        EXPECT_EQ(code_page::UserCodePage(), row.expected);
    }
}

// LC_ALL, then LC_CTYPE, then LANG, as setlocale takes them; an empty one counts as unset.
TEST(UserCodePage, TakesTheLocaleVariablesInTheirOrder) {
    const struct {
        const char* lcAll;
        const char* lcCtype;
        const char* lang;
        code_page::CodePage expected;
    } cases[] = {
        {"el_GR.UTF-8", "ru_RU.UTF-8", "pl_PL.UTF-8", 1253},
        {nullptr, "ru_RU.UTF-8", "pl_PL.UTF-8", 1251},
        {"", "", "pl_PL.UTF-8", 1250},
        {"C", "ru_RU.UTF-8", "pl_PL.UTF-8", 1252},
        {"", "tr_TR.UTF-8", nullptr, 1254},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::Message() << row.lcAll << "|" << row.lcCtype << "|" << row.lang);
        const LocaleEnvironment locale(row.lcAll, row.lcCtype, row.lang);
        EXPECT_EQ(code_page::UserCodePage(), row.expected);
    }
}

} // namespace
