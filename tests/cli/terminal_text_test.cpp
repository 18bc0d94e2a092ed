#include "cli/terminal_text.h"

#include <gtest/gtest.h>

namespace {

using terminal_text::Escaped;

struct EscapeCase {
    const char* name;
    std::string text;
    std::string onUtf8Terminal;
};

// Each of the characters that a terminal hides or that reorder what follows them comes out
// as the octal of its bytes, as a C1 control does; its neighbours in Unicode stay as they are.
TEST(TerminalText, EscapesWhatATerminalWouldHideOrReorder) {
    const EscapeCase cases[] = {
        {"right-to-left override before digits", "\u202E02", "\\342\\200\\25602"},
        {"left-to-right embedding", "a\u202Ab", "a\\342\\200\\252b"},
        {"pop directional formatting", "\u202C", "\\342\\200\\254"},
        {"left-to-right isolate", "\u2066x", "\\342\\201\\246x"},
        {"pop directional isolate", "\u2069", "\\342\\201\\251"},
        {"zero width space", "2\u200B0", "2\\342\\200\\2130"},
        {"right-to-left mark", "\u200F", "\\342\\200\\217"},
        {"arabic letter mark", "\u061C", "\\330\\234"},
        {"line separator", "\u2028", "\\342\\200\\250"},
        {"paragraph separator", "\u2029", "\\342\\200\\251"},
        {"byte order mark inside a name", "ve\uFEFFltrane", "ve\\357\\273\\277ltrane"},
        {"C1 control, as before", "\u0085", "\\302\\205"},
        {"escape sequence, as before", "\x1b[31m", "\\033[31m"},
        {"hyphen, just below the spaces", "\u2010", "\u2010"},
        {"per mille sign, just above the overrides", "\u2030", "\u2030"},
        {"word joiner's neighbour below the isolates", "\u2065", "\u2065"},
        {"nominal digit shape, just above the isolates", "\u206A", "\u206A"},
        {"arabic letters around the mark's place", "\u061B\u061D", "\u061B\u061D"},
        {"e with acute accent", "caf\u00E9", "caf\u00E9"},
    };
    for (const EscapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Escaped(c.text, true), c.onUtf8Terminal);
    }
}

// A terminal that is not UTF-8 gets every byte past ASCII in octal, these characters too.
TEST(TerminalText, EscapesEveryByteOnATerminalThatIsNotUtf8) {
    EXPECT_EQ(Escaped("\u202E02", false), "\\342\\200\\25602");
    EXPECT_EQ(Escaped("caf\u00E9", false), "caf\\303\\251");
}

} // namespace
