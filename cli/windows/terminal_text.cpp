#include "cli/terminal_text.h"

#include <io.h>

namespace terminal_text {

bool IsTerminal(std::FILE* stream) {
    return _isatty(_fileno(stream)) != 0;
}

// The console takes the program's text as Unicode.
bool TerminalTakesUtf8() {
    return true;
}

} // namespace terminal_text
