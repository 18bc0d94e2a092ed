#include "cli/rate_command.h"

#include "app/common/error_message.h"
#include "cli/exit_status.h"
#include "cli/native_path.h"
#include "settings/ini_file.h"
#include "settings/rate_file.h"
#include "settings/settings_texts.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace rate_command {
namespace {

using namespace settings_texts;
using settings_location::Kind;
using settings_location::Location;

Outcome Failure(Outcome outcome, int exitStatus, std::string message) {
    outcome.exitStatus = exitStatus;
    outcome.message = std::move(message);
    outcome.failed = true;
    return outcome;
}

std::optional<Outcome> LocationFailure(const Location& location) {
    if (location.kind == Kind::NotFileOrFolder)
        return Failure({}, exit_status::kUsageError, location.message);
    if (location.kind == Kind::NotFound)
        return Failure({}, exit_status::kNoSettingsFile, location.message);
    return std::nullopt;
}

// The read gives the default rate where the key is missing, so a rate equal to the
// default is held only where the key is really there: two reads with different defaults
// tell. Whatever the code page, an empty value stays empty.
bool KeyPresent(const std::string& file) {
    const TIniFile ini(file);
    return !ini.ReadString(kSection, kRateKey, "").empty() ||
           ini.ReadString(kSection, kRateKey, "?") != "?";
}

// The write refuses a file that no one may write (no write bit at all, as Windows'
// read-only attribute shows), even for those who could override it; beyond that, opening
// the file for reading and writing, which changes no byte and no time stamp, fails where
// the write would be refused for want of the right to write.
bool MayWrite(const std::string& file) {
    using std::filesystem::perms;
    std::error_code error;
    const perms mode = std::filesystem::status(NativePath(file), error).permissions();
    if (error ||
        (mode & (perms::owner_write | perms::group_write | perms::others_write)) == perms::none)
        return false;
    const std::fstream stream(NativePath(file), std::ios::in | std::ios::out | std::ios::binary);
    return stream.is_open();
}

std::string UnableToWrite(const std::string& file) {
    return error_message::WithFinalPeriod("Unable to write to " + file);
}

Outcome Write(Outcome outcome, const std::string& rate) {
    try {
        outcome.verified = rate_file::WriteRate(outcome.file, rate);
    } catch (const EIniFileException& error) {
        return Failure(outcome, exit_status::kWriteFailed,
                       error_message::WithFinalPeriod(error.Message()));
    }
    outcome.changed = true;
    outcome.after = *outcome.verified ? rate : rate_file::ReadRate(outcome.file);
    outcome.exitStatus =
        *outcome.verified ? exit_status::kHoldsRate : exit_status::kReadBackDiffers;
    outcome.failed = !*outcome.verified;
    outcome.message = std::string(*outcome.verified ? kUpdateSucceeded : kUpdateFailed);
    return outcome;
}

} // namespace

Outcome Get(const Location& location) {
    if (std::optional<Outcome> failure = LocationFailure(location))
        return *failure;
    Outcome outcome;
    outcome.file = location.file;
    outcome.before = location.rate;
    return outcome;
}

Outcome Set(const Location& location, const std::string& rate, bool check) {
    Outcome outcome = Get(location);
    if (outcome.failed)
        return outcome;
    if (location.rate == rate && KeyPresent(location.file)) {
        outcome.after = rate;
        outcome.verified = true;
        outcome.message = "VAT Rate is already " + rate + " in '" + location.file + "'.";
        return outcome;
    }
    if (!check)
        return Write(outcome, rate);
    if (!MayWrite(location.file))
        return Failure(outcome, exit_status::kWriteFailed, UnableToWrite(location.file));
    outcome.after = rate;
    outcome.changed = true;
    outcome.message = "VAT Rate would change from " + location.rate + " to " + rate + " in '" +
                      location.file + "'.";
    return outcome;
}

} // namespace rate_command
