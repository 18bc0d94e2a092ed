/*
 * Passes the bytes on unchanged to standard output or standard error.
 */
#include "cli/console_text.h"

#include <iostream>

namespace console_text {

void Write(Stream stream, std::string_view utf8) {
    (stream == Stream::Output ? std::cout : std::cerr) << utf8;
}

} // namespace console_text
