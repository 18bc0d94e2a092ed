#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The arguments of vat-rate, checked before any file is touched, so that bad input can
// never lead to a partial write.
namespace command_line {

enum class Action { Get, Set, Compare, Help, Version };

struct Command {
    Action action = Action::Help;
    std::string rate;                // Set and Compare only
    std::optional<std::string> path; // a settings file or a folder; none: the current folder
    bool check = false;              // Set only: change nothing, tell whether it would change
    bool allowEmpty = false;         // Set and Compare: an empty RATE is meant, not a slip
    bool json = false;
};

struct ParseResult {
    std::optional<Command> command; // set when the arguments are valid
    std::string error;              // why they are not
    bool json = false;              // --json was given, so even the error goes out as JSON
};

// Parses the arguments after the program's name.
ParseResult Parse(const std::vector<std::string>& arguments);

// The text of --help.
std::string_view UsageText();

} // namespace command_line
