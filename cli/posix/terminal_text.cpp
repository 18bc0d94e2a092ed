/*
 * Tells whether a stream is a terminal and whether the user's locale uses UTF-8.
 */
#include "cli/terminal_text.h"

#include <langinfo.h>
#include <locale.h>
#include <string_view>
#include <unistd.h>

namespace terminal_text {

bool IsTerminal(std::FILE* stream) {
    return isatty(fileno(stream)) == 1;
}

bool TerminalTakesUtf8() {
    // A separate locale object leaves the program's global locale untouched.
    const locale_t user = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    if (user == static_cast<locale_t>(nullptr))
        return false;
    // Compared before freelocale, as the text may belong to the locale.
    const bool utf8 = std::string_view(nl_langinfo_l(CODESET, user)) == "UTF-8";
    freelocale(user);
    return utf8;
}

} // namespace terminal_text
