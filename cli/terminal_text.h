#pragma once

#include <cstdio>
#include <string>
#include <string_view>

// Text for a person at a terminal. A stored rate or a file's name may hold control
// characters, an escape sequence among them, which a terminal would act on instead of
// showing; they are shown escaped, as `ls` shows such names. Pipes and files get the exact
// bytes, so a script reads what the file holds.
namespace terminal_text {

// `text` with every control character (C0, DEL and C1) written as `ls -b` writes it (\t,
// \r, \033), a backslash doubled, and in octal (\351, \342\200\256) every byte that is no
// character of the terminal's encoding (ill-formed UTF-8; with a terminal that is not
// UTF-8, every byte past ASCII) and every byte of an invisible or bidi formatting character
// (U+061C, U+200B to U+200F, U+2028 to U+202E, U+2066 to U+2069, U+FEFF).
std::string Escaped(std::string_view text, bool terminalTakesUtf8);

// Whether `stream` goes to a terminal.
bool IsTerminal(std::FILE* stream);

// Whether the terminal's encoding, by the user's locale, is UTF-8.
bool TerminalTakesUtf8();

// `text` escaped where `stream` goes to a terminal, else as it is.
std::string ForStream(std::FILE* stream, std::string_view text);

} // namespace terminal_text
