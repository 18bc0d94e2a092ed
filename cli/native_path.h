#pragma once

#include <filesystem>
#include <string>

// A path of the settings core as the standard library's file calls take it: its bytes on
// Linux, where names are bytes; UTF-8 on Windows, where a plain string would be read in the
// ANSI code page.
inline std::filesystem::path NativePath(const std::string& path) {
#ifdef _WIN32
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
#else
    return std::filesystem::path(path);
#endif
}
