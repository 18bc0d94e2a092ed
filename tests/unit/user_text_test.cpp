// The user's text between UTF-16 and UTF-8, as the front ends take it.
#include "settings/user_text.h"

#include <gtest/gtest.h>

namespace {

// A command-line argument with a lone surrogate names no file: vat-rate.exe asks this.
TEST(UserText, FindsEveryCodeUnitThatPairsWithNothing) {
    const struct {
        const char* name;
        std::u16string text;
        bool lone;
    } cases[] = {
        {"empty", u"", false},
        {"plain", u"20", false},
        {"a pair", u"2\xD83D\xDE00", false},
        {"a high one at the end", u"20\xD83D", true},
        {"a low one first",
         u"\xDE00"
         u"20",
         true},
        {"a high one before a plain unit",
         u"\xD83D"
         u"20",
         true},
        {"a high one before a pair", u"\xD83D\xD83D\xDE00", true},
        {"two low ones", u"\xDE00\xDE00", true},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(user_text::HasLoneSurrogate(row.text), row.lone);
    }
}

} // namespace
