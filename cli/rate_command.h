#pragma once

#include "cli/settings_location.h"

#include <optional>
#include <string>
#include <vector>

// What `get` and `set` do with the settings file that was found, without any output.
namespace rate_command {

struct Outcome {
    int exitStatus = 0;
    std::string file;                  // empty where no settings file was found
    std::optional<std::string> before; // the rate the file holds; nullopt where it holds none
    std::optional<std::string> after;  // the rate read back, or the one --check foresees
    bool changed = false;              // the file's bytes changed (with --check: would change)
    std::optional<bool> verified;      // the rate came back byte for byte
    std::string diff;                  // the file's lines changed, as `diff -u` shows them
    std::string message;               // for standard error, success or failure
    std::vector<std::string> warnings; // of a success, each also in `message`
    bool failed = false;               // the message reports an error
};

// The rate the located file holds.
Outcome Get(const settings_location::Location& location);

// The rate the located file holds, with exit status 1 where it is not `rate` byte for byte;
// a file without a rate holds the default, which Veltrane then uses.
Outcome Compare(const settings_location::Location& location, const std::string& rate);

// Writes `rate` into the located file unless it holds it already, and reads it back.
// With `check`, takes every step of that short of writing and tells what the write would
// do: the same exit status and, for a failure, the same message.
Outcome Set(const settings_location::Location& location, const std::string& rate, bool check);

} // namespace rate_command
