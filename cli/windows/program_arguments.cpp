#include "cli/program_arguments.h"

#include "settings/windows/wide_text.h"

#include <memory>
// clang-format off
#include <windows.h>
#include <shellapi.h> // needs windows.h before it
// clang-format on

// Taken from the UTF-16 command line, split by the same rules as the C runtime's argv. An
// argument holding a lone surrogate has no UTF-8 form; any stand-in would name another
// file or store another rate, so there is no result.
std::optional<std::vector<std::string>> ProgramArguments(int, char**) {
    int count = 0;
    const std::unique_ptr<LPWSTR, HLOCAL (*)(HLOCAL)> wide(
        CommandLineToArgvW(GetCommandLineW(), &count), LocalFree);
    std::vector<std::string> arguments;
    if (!wide)
        return arguments;
    for (int index = 1; index < count; ++index) {
        std::optional<std::string> argument = wide_text::ToUtf8(wide.get()[index]);
        if (!argument)
            return std::nullopt;
        arguments.push_back(std::move(*argument));
    }
    return arguments;
}
