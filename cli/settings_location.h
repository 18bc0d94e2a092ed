#pragma once

#include <optional>
#include <string>

// Finds the settings file that a PATH names, by the window's own rules, so that the
// command line and the window never disagree about which file is Veltrane's.
namespace settings_location {

enum class Kind {
    Found,           // `file` is the settings file, `rate` what it holds
    NotFound,        // no settings file there; `message` says where it was looked for
    NotFileOrFolder, // PATH names a device, a pipe or the like; `message` says so
    Unreadable,      // `file` is the settings file, which cannot be read; `message` says why
};

struct Location {
    Kind kind = Kind::NotFound;
    std::string file;                  // the path as it stands on disk, letter case included
    std::string rate;                  // the stored rate, or the default where the file holds none
    std::string message;               // for NotFound, NotFileOrFolder and Unreadable
    std::optional<std::string> stored; // the stored rate, nullopt where the file holds none
};

// A folder (the current one where `path` is empty) is searched for veltrane.vlt, then
// veltrane.ini; a file is taken as it is. Reads the rate of the file found; never writes.
Location Locate(const std::optional<std::string>& path);

} // namespace settings_location
