#pragma once

#include <filesystem>
#include <string>

// A path of the settings core as the standard library's file calls take it: its bytes on
// Linux, where names are bytes; UTF-8 on Windows, where a plain string would be read in the
// ANSI code page. Each platform's folder holds its own.
std::filesystem::path NativePath(const std::string& path);
