#pragma once

#include <optional>
#include <string>
#include <vector>

// The program's arguments after its name, in the form the settings core takes paths and
// text: the bytes given on Linux, UTF-8 on Windows (whose argv holds the ANSI code page,
// which cannot name every file). Nullopt where an argument has no such form.
std::optional<std::vector<std::string>> ProgramArguments(int argc, char** argv);
