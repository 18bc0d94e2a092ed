#pragma once

#include "settings/common/text_encoding.h"

#include <string>
#include <string_view>

// A UTF-16LE settings file, byte-order mark included, holding `text` (given in UTF-8).
inline std::string Utf16LeFile(std::string_view text) {
    return std::string(text_encoding::kUtf16LeMark) +
           text_encoding::ToUtf16LeBytes(text_encoding::Utf8ToUtf16(text));
}

// The same text with the most significant byte first, behind its own mark.
inline std::string Utf16BeFile(std::string_view text) {
    std::string bytes = "\xFE\xFF";
    for (char16_t unit : text_encoding::Utf8ToUtf16(text)) {
        bytes += static_cast<char>(unit >> 8);
        bytes += static_cast<char>(unit & 0xFF);
    }
    return bytes;
}

using namespace std::string_literals;
