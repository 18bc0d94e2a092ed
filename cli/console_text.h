#pragma once

#include <string_view>

// What vat-rate says to people: its messages, the rate `get` prints, --help and --version.
// The text is UTF-8. On a Windows console it goes out as UTF-16 through WriteConsoleW, so
// that "€" or a Greek folder name shows right whatever the console's code page (chcp 437,
// 850, 1252, 65001); anywhere else (a file, a pipe, Linux) as its UTF-8 bytes, which a
// script reads the same everywhere. The JSON report is for scripts and always goes out
// as bytes.
namespace console_text {

enum class Stream { Output, Error };

void Write(Stream stream, std::string_view utf8);

} // namespace console_text
