#pragma once

#include "cli/settings_location.h"

#include <optional>
#include <string>

// What `get` and `set` do with the settings file that was found, without any output.
namespace rate_command {

struct Outcome {
    int exitStatus = 0;
    std::string file;                  // empty where no settings file was found
    std::optional<std::string> before; // the rate found in the file
    std::optional<std::string> after;  // the rate read back, or the one --check would write
    bool changed = false;              // with --check: would change
    std::optional<bool> verified;      // the rate came back byte for byte
    std::string message;               // for standard error, success or failure
    bool failed = false;               // the message reports an error
};

// The rate the located file holds.
Outcome Get(const settings_location::Location& location);

// Writes `rate` into the located file unless it holds it already, and reads it back;
// with `check`, only tells whether it would write and whether the file would take it.
Outcome Set(const settings_location::Location& location, const std::string& rate, bool check);

} // namespace rate_command
