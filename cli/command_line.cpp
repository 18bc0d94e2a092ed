/*
 * Turns the argument list into either a Command or an error text. Parse first has SplitArguments
 * sort the list into flags and operands; BuildCommand then finds the action from the first operand
 * and has CheckOperands test the rest against it. The helpers that check input return an empty
 * string for success and the complaint otherwise, so the first complaint found is the one
 * reported.
 */
#include "cli/command_line.h"

#include "settings/ini_file.h"

namespace command_line {
namespace {

// Kept apart from Command because options may stand before, between or after the operands, so the
// action is not yet known while they are read.
struct Flags {
    bool check = false;
    bool allowEmpty = false;
    bool json = false;
    bool help = false;
    bool version = false;
};

// Sorts the arguments into flags and operands; "--" ends the options, so a rate such as
// "-5" can still be given. Returns the error of an unknown option, or "".
std::string SplitArguments(const std::vector<std::string>& arguments, Flags& flags,
                           std::vector<std::string>& operands) {
    bool optionsEnded = false;
    for (const std::string& argument : arguments) {
        // Tested by itself because it does not start with '-' and would otherwise pass for an
        // operand; after "--" it is one.
        if (!optionsEnded && argument == "/?") {
            flags.help = true; // as every Windows command takes it
        } else if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            // A lone "-" and an empty string land here too, being shorter than two characters, so
            // an empty RATE or PATH reaches the checks below instead of vanishing.
            operands.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--check") {
            flags.check = true;
        } else if (argument == "--allow-empty") {
            flags.allowEmpty = true;
        } else if (argument == "--json") {
            flags.json = true;
        } else if (argument == "--help" || argument == "-h") {
            flags.help = true;
        } else if (argument == "--version") {
            flags.version = true;
        } else {
            return "unknown option '" + argument +
                   "' (a rate that starts with '-' goes after '--')";
        }
    }
    return {};
}

// Where this holds, RATE is the second operand and PATH moves from second to third.
bool TakesRate(Action action) {
    return action == Action::Set || action == Action::Compare;
}

// An empty rate is refused unless asked for: an unset variable or a left-out parameter
// in an administrator's script would otherwise write "VATRate=" on every machine.
std::string CheckRate(const Command& command, const std::string& rate) {
    // Tested whatever the flags say: --allow-empty excuses an empty rate and nothing else.
    if (TIniFile::UnwritableReason(rate))
        return "the rate must not contain a line break or a NUL byte";
    if (rate.empty() && !command.allowEmpty)
        return "RATE is empty (give --allow-empty where an empty rate is meant)";
    return {};
}

// Needs operands[0] to be there and command.action to be set from it, both of which BuildCommand
// sees to. The counts are checked first, so operands[1] is read only once it is known to exist.
std::string CheckOperands(const Command& command, const std::vector<std::string>& operands) {
    const bool takesRate = TakesRate(command.action);
    // Counts the command's name as well: 2 for "set RATE", 1 for "get". PATH may add one more, so
    // "set 20 a b" has 4 operands where 3 are allowed, and the message names operands[3], "b".
    const std::size_t required = takesRate ? 2 : 1;
    if (operands.size() < required)
        return "missing RATE after '" + operands[0] + "'";
    if (operands.size() > required + 1)
        return "too many arguments: '" + operands[required + 1] + "'";
    if (command.check && command.action != Action::Set)
        return "--check goes with 'set' only";
    if (command.allowEmpty && !takesRate)
        return "--allow-empty goes with 'set' and 'compare' only";
    if (takesRate) {
        if (std::string error = CheckRate(command, operands[1]); !error.empty())
            return error;
    }
    // One operand more than required means that the last one is PATH. An empty PATH is an error,
    // not another way to leave it out.
    if (operands.size() == required + 1 && operands.back().empty())
        return "PATH must not be empty";
    return {};
}

// Matches exact lower-case names. Help and Version are absent because they come from options, not
// from an operand.
std::optional<Action> CommandNamed(const std::string& name) {
    if (name == "get")
        return Action::Get;
    if (name == "set")
        return Action::Set;
    if (name == "compare")
        return Action::Compare;
    return std::nullopt;
}

// Fills in action, rate and path; check and allowEmpty must be set beforehand, since CheckOperands
// reads them. After an error the command may be half filled, and Parse then does not hand it out.
std::string BuildCommand(const std::vector<std::string>& operands, Command& command) {
    if (operands.empty())
        return "missing command: 'get', 'set' or 'compare'";
    const std::optional<Action> action = CommandNamed(operands[0]);
    if (!action)
        return "unknown command '" + operands[0] + "': 'get', 'set' or 'compare'";
    command.action = *action;
    if (const std::string error = CheckOperands(command, operands); !error.empty())
        return error;
    const bool takesRate = TakesRate(command.action);
    if (takesRate)
        command.rate = operands[1];
    // PATH is present with 3 operands for "set 20 dir" and with 2 for "get dir"; otherwise path
    // stays nullopt.
    if (operands.size() == (takesRate ? 3U : 2U))
        command.path = operands.back();
    return {};
}

} // namespace

// The result holds either a command or a non-empty error, never both.
ParseResult Parse(const std::vector<std::string>& arguments) {
    ParseResult result;
    Flags flags;
    std::vector<std::string> operands;
    result.error = SplitArguments(arguments, flags, operands);
    // Copied before the error is looked at, so that a usage error can still be reported as JSON.
    result.json = flags.json;
    if (!result.error.empty())
        return result;
    Command command;
    command.check = flags.check;
    command.allowEmpty = flags.allowEmpty;
    command.json = flags.json;
    // Decided before the operands are looked at, so "get a b c --help" shows the help instead of
    // complaining of too many arguments. Help wins where both are given.
    if (flags.help || flags.version) {
        command.action = flags.help ? Action::Help : Action::Version;
        result.command = command;
        return result;
    }
    result.error = BuildCommand(operands, command);
    if (result.error.empty())
        result.command = command;
    return result;
}

// The view refers to a string literal, so it stays valid for the whole run.
std::string_view UsageText() {
    return "Usage: vat-rate get [--json] [PATH]\n"
           "       vat-rate set [--check] [--allow-empty] [--json] [--] RATE [PATH]\n"
           "       vat-rate compare [--allow-empty] [--json] [--] RATE [PATH]\n"
           "       vat-rate --help | /? | --version\n"
           "\n"
           "Reads or sets the VAT rate (key VATRate in section [Veltrane]) of a Veltrane\n"
           "settings file. PATH is the settings file or the folder that holds it\n"
           "(veltrane.vlt, else veltrane.ini); without PATH, the current folder.\n"
           "\n"
           "  get        print the stored rate (17.5 where the file holds none)\n"
           "  set        write RATE, read it back and compare it byte for byte;\n"
           "             nothing is written where the file already holds RATE\n"
           "  compare    print the stored rate as get does, and tell by the exit status\n"
           "             whether it is RATE byte for byte\n"
           "  --check    with set: change nothing; tell what set would do, with its\n"
           "             exit status and, for a failure, its message; a full disk or\n"
           "             a file size limit shows only when set writes\n"
           "  --allow-empty\n"
           "             take an empty RATE, which is otherwise refused as a slip\n"
           "  --json     print one JSON object on standard output, with a diff of the\n"
           "             file's lines that change; standard error stays empty unless\n"
           "             it fails\n"
           "  --         end of options (for a rate that starts with '-')\n"
           "\n"
           "Exit status: 0 the file holds RATE (changed or not), 1 the rate read back\n"
           "differs (compare: the file holds another rate), 2 no settings file found\n"
           "(PATH missing too), 3 the write failed, 4 the settings file cannot be read\n"
           "(for 3 and 4 the reason follows the message), 64 usage error.\n";
}

} // namespace command_line
