#pragma once

#include "settings/ini_file.h"
#include "settings/rate_file.h"

#include <optional>
#include <string>
#include <string_view>

// What the window and vat-rate do with the settings file: finding it and updating its rate,
// as functions that take what they need and tell what happened. Each front end shows the
// outcome its own way; none of them is asked anything in between.
namespace settings_session {

// What a look for the settings file found.
struct Discovery {
    bool found = false;
    std::string file;   // found: the path as it stands on disk, letter case included
    std::string folder; // where it was looked for: the folder searched, or the named file's
    std::string rate;   // found: the rate it holds (UTF-8), or the default where it holds none
    std::optional<std::string> stored; // found: the rate it holds, nullopt where none
    // Found, but it cannot be read (no right to, or another program holds it open without
    // sharing it): why, in the system's words; "" where it was read. The window shows the
    // default rate then, as for a file without one; a script must not take it for one.
    std::string readFailure;
};

// Where to look: in a folder for the settings file, or at one file.
enum class Look { InFolder, AtFile };

// The settings file at `path`, and the rate it holds. InFolder: `path` is a folder, ending
// in a separator ("" the current one), searched for veltrane.vlt and then veltrane.ini.
// AtFile: `path` names the file itself. Either is found in whatever ASCII letter case it
// stands on disk. Reads; never writes.
[[nodiscard]] Discovery Discover(const std::string& path, Look look);

// True where a link on the way to `path` is one the program never follows, not even to see
// what it leads to (another user's link, see file_replace.h): such a path stands for a
// settings file that reads as nothing and is not written.
[[nodiscard]] bool IsUntrustedLink(const std::string& path);

// The folder part of `path`, up to and including its last separator; "" where it has none.
// The window looks in its executable's folder.
[[nodiscard]] std::string FolderOf(std::string_view path);

// How an update goes about it.
struct UpdateOptions {
    bool planOnly = false; // take every step short of writing and tell what the write would do
    bool describe = false; // tell also the rate the file held and the lines changed
};

// What an update did, or with `planOnly` would do.
struct UpdateOutcome {
    rate_file::RateWrite write;             // what it found and did; empty where it failed
    std::optional<EIniFileException> error; // the write failed or was refused; no byte changed

    // Written (or writable) and read back byte for byte.
    [[nodiscard]] bool Verified() const noexcept { return !error && write.readsBackSame; }
};

// Stores the UTF-8 text `rate` in `settingsFile` and reads it back (see rate_file::StoreRate).
// A failure of the write itself comes back as `error`; only a want of memory throws.
[[nodiscard]] UpdateOutcome Update(const std::string& settingsFile, const std::string& rate,
                                   UpdateOptions options = {});

} // namespace settings_session
