/*
 * Builds the JSON object for an outcome or a usage error and turns it into text through Dump. Most
 * absent values appear as null, so a script finds the key either way, while "error" and "warnings"
 * are left out when they do not apply.
 */
#include "cli/json_report.h"

#include "cli/exit_status.h"
#include "settings/settings_texts.h"

#include <nlohmann/json.hpp>

namespace json_report {
namespace {

using nlohmann::json;

// The indent of -1 keeps the object on one line; the replace handler is needed because the default
// one throws on invalid UTF-8.
std::string Dump(const json& object) {
    return object.dump(-1, ' ', false, json::error_handler_t::replace);
}

json Optional(const std::optional<std::string>& value) {
    return value ? json(*value) : json(nullptr);
}

} // namespace

std::string Format(const rate_command::Outcome& outcome, bool check) {
    json object = json::object();
    object["file"] = outcome.file.empty() ? json(nullptr) : json(outcome.file);
    object["before"] = Optional(outcome.before);
    object["default"] = std::string(settings_texts::kDefaultRate);
    object["after"] = Optional(outcome.after);
    object["changed"] = outcome.changed;
    object["diff"] = outcome.diff.empty() ? json(nullptr) : json(outcome.diff);
    // Has three states: true, false, or null where the outcome leaves it unset.
    object["verified"] = outcome.verified ? json(*outcome.verified) : json(nullptr);
    object["check"] = check;
    object["exit_status"] = outcome.exitStatus;
    // A success may carry a message too, which must not appear as an error.
    if (outcome.failed)
        object["error"] = outcome.message;
    if (!outcome.warnings.empty())
        object["warnings"] = outcome.warnings;
    return Dump(object);
}

std::string FormatUsageError(const std::string& message) {
    json object = json::object();
    object["error"] = message;
    object["exit_status"] = exit_status::kUsageError;
    return Dump(object);
}

} // namespace json_report
