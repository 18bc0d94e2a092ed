// vat-rate: reads and sets the VAT rate of a Veltrane settings file from the command line,
// with the window's rules for finding, writing and verifying it.
#include "cli/command_line.h"
#include "cli/console_text.h"
#include "cli/exit_status.h"
#include "cli/json_report.h"
#include "cli/program_arguments.h"
#include "cli/rate_command.h"
#include "cli/settings_location.h"
#include "cli/terminal_text.h"
#include "settings/settings_texts.h"

#include <csignal>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

using console_text::Stream;

int UsageError(const command_line::ParseResult& parsed) {
    if (parsed.json)
        std::cout << json_report::FormatUsageError(parsed.error) << '\n';
    console_text::Write(Stream::Error, "vat-rate: " + parsed.error + "\nTry 'vat-rate --help'.\n");
    return exit_status::kUsageError;
}

rate_command::Outcome Run(const command_line::Command& command) {
    const settings_location::Location location = settings_location::Locate(command.path);
    switch (command.action) {
    case command_line::Action::Get:
        return rate_command::Get(location);
    case command_line::Action::Compare:
        return rate_command::Compare(location, command.rate);
    default:
        return rate_command::Set(location, command.rate, command.check);
    }
}

bool PrintsRate(const command_line::Command& command) {
    return command.action == command_line::Action::Get ||
           command.action == command_line::Action::Compare;
}

// With --json, standard error carries failures alone: PowerShell remoting and Intune show
// whatever arrives there as red error lines, a success among them.
int Print(const command_line::Command& command, const rate_command::Outcome& outcome) {
    if (command.json)
        std::cout << json_report::Format(outcome, command.check) << '\n';
    else if (PrintsRate(command) && !outcome.failed)
        console_text::Write(Stream::Output,
                            terminal_text::ForStream(stdout, outcome.before.value_or(std::string(
                                                                 settings_texts::kDefaultRate))) +
                                '\n');
    if (!outcome.message.empty() && (outcome.failed || !command.json))
        console_text::Write(Stream::Error,
                            terminal_text::ForStream(stderr, outcome.message) + '\n');
    return outcome.exitStatus;
}

int Execute(const command_line::Command& command) {
    switch (command.action) {
    case command_line::Action::Help:
        console_text::Write(Stream::Output, command_line::UsageText());
        return exit_status::kHoldsRate;
    case command_line::Action::Version:
        console_text::Write(Stream::Output, "vat-rate " VRU_VERSION "\n");
        return exit_status::kHoldsRate;
    default:
        return Print(command, Run(command));
    }
}

} // namespace

int main(int argc, char** argv) {
#ifdef SIGXFSZ
    // A file size limit (ulimit -f) below the file's size then fails the write with EFBIG,
    // reported as any failed write, instead of killing us in the middle of it.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    const std::optional<std::vector<std::string>> arguments = ProgramArguments(argc, argv);
    if (!arguments) {
        console_text::Write(Stream::Error, "vat-rate: an argument holds a lone surrogate, which "
                                           "names no file and no rate\n");
        return exit_status::kUsageError;
    }
    const command_line::ParseResult parsed = command_line::Parse(*arguments);
    if (!parsed.command)
        return UsageError(parsed);
    try {
        return Execute(*parsed.command);
    } catch (const std::exception& error) {
        // Nothing below throws but for want of memory; say so rather than abort.
        console_text::Write(Stream::Error, std::string("vat-rate: ") + error.what() + '\n');
        return exit_status::kWriteFailed;
    }
}
