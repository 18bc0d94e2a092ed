#include "cli/program_arguments.h"

#include "cli/argument_split.h"
#include "settings/user_text.h"

#include <windows.h>

// Taken from the UTF-16 command line, split by the C runtime's rules but for a quoted
// folder that ends in a backslash (see argument_split.h). An argument holding a lone
// surrogate has no UTF-8 form; any stand-in would name another file or store another
// rate, so there is no result.
std::optional<std::vector<std::string>> ProgramArguments(int, char**) {
    std::vector<std::string> arguments;
    for (const std::wstring& wide : argument_split::Split(GetCommandLineW())) {
        // wchar_t is a UTF-16 code unit on Windows.
        const std::u16string_view units(reinterpret_cast<const char16_t*>(wide.data()),
                                        wide.size());
        if (user_text::HasLoneSurrogate(units))
            return std::nullopt;
        arguments.push_back(user_text::ToUtf8(units));
    }
    return arguments;
}
