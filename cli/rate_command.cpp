#include "cli/rate_command.h"

#include "app/common/error_message.h"
#include "cli/exit_status.h"
#include "settings/ini_file.h"
#include "settings/rate_file.h"
#include "settings/settings_session.h"
#include "settings/settings_texts.h"

namespace rate_command {
namespace {

using namespace settings_texts;
using settings_location::Kind;
using settings_location::Location;

// Worded as the window's status text says it.
constexpr std::string_view kUpdateSucceeded = "VAT Rate updated successfully.";

Outcome Failure(Outcome outcome, int exitStatus, std::string message) {
    outcome.exitStatus = exitStatus;
    outcome.message = std::move(message);
    outcome.failed = true;
    return outcome;
}

std::optional<Outcome> LocationFailure(const Location& location) {
    switch (location.kind) {
    case Kind::NotFileOrFolder:
        return Failure({}, exit_status::kUsageError, location.message);
    case Kind::NotFound:
        return Failure({}, exit_status::kNoSettingsFile, location.message);
    case Kind::Unreadable: {
        Outcome outcome;
        outcome.file = location.file;
        return Failure(outcome, exit_status::kUnreadable,
                       error_message::WithFinalPeriod(location.message));
    }
    case Kind::Found:
        break;
    }
    return std::nullopt;
}

// The window's words, and after them the cause it does not show ("Permission denied").
std::string WriteError(const EIniFileException& error) {
    std::string message = error.Message();
    if (!error.Cause().empty())
        message += ": " + error.Cause();
    return error_message::WithFinalPeriod(message);
}

// Worded alike for the write and its plan, so that --check gives the write's own message.
std::string ReadsBackDifferent(const std::string& file, const std::string& rate,
                               const std::string& readBack) {
    return "VAT Rate reads back as '" + readBack + "', not '" + rate + "', from '" + file + "'.";
}

std::string WouldChange(const Outcome& outcome, const std::string& rate) {
    if (!outcome.before)
        return "VAT Rate would be set to " + rate + " in '" + outcome.file +
               "', which holds none (" + std::string(kDefaultRate) + " by default).";
    return "VAT Rate would change from " + *outcome.before + " to " + rate + " in '" +
           outcome.file + "'.";
}

// The write, or its plan, as the outcome reports it.
Outcome OutcomeOfWrite(Outcome outcome, const std::string& rate, const rate_file::RateWrite& write,
                       bool check) {
    outcome.before = write.before;
    outcome.changed = write.changesBytes;
    outcome.after = write.readBack;
    outcome.diff = write.diff;
    if (!check)
        outcome.verified = write.readsBackSame;
    if (!write.readsBackSame)
        return Failure(outcome, exit_status::kReadBackDiffers,
                       ReadsBackDifferent(outcome.file, rate, write.readBack));
    outcome.message = check ? WouldChange(outcome, rate) : std::string(kUpdateSucceeded);
    outcome.warnings = write.warnings;
    for (const std::string& warning : outcome.warnings)
        outcome.message += "\nWarning: " + warning;
    return outcome;
}

} // namespace

Outcome Get(const Location& location) {
    if (std::optional<Outcome> failure = LocationFailure(location))
        return *failure;
    Outcome outcome;
    outcome.file = location.file;
    outcome.before = location.stored;
    return outcome;
}

Outcome Compare(const Location& location, const std::string& rate) {
    Outcome outcome = Get(location);
    if (!outcome.failed && outcome.before.value_or(std::string(kDefaultRate)) != rate)
        outcome.exitStatus = exit_status::kReadBackDiffers;
    return outcome;
}

Outcome Set(const Location& location, const std::string& rate, bool check) {
    Outcome outcome = Get(location);
    if (outcome.failed)
        return outcome;
    // Held already: nothing to write, so a file no one may write is no failure. A write that
    // changes nothing still clears what killed writers left; a check changes nothing at all.
    if (outcome.before == rate) {
        if (!check)
            rate_file::Tidy(outcome.file);
        outcome.after = rate;
        outcome.verified = true;
        outcome.message = "VAT Rate is already " + rate + " in '" + outcome.file + "'.";
        return outcome;
    }
    const settings_session::UpdateOutcome update =
        settings_session::Update(outcome.file, rate, {.planOnly = check, .describe = true});
    if (update.error)
        return Failure(outcome, exit_status::kWriteFailed, WriteError(*update.error));
    return OutcomeOfWrite(outcome, rate, update.write, check);
}

} // namespace rate_command
