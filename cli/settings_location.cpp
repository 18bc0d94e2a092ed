#include "cli/settings_location.h"

#include "cli/native_path.h"
#include "settings/settings_session.h"

#include <filesystem>
#include <system_error>

namespace settings_location {
namespace {

using settings_session::Look;

constexpr char kSeparator = static_cast<char>(std::filesystem::path::preferred_separator);

bool EndsInSeparator(const std::string& path) {
    return !path.empty() && (path.back() == '/' || path.back() == kSeparator);
}

// Worded as the first line of the window's status text, which names the place; its second
// speaks of the Pick File button, which a command line has not.
std::string NotFoundAt(const std::string& place) {
    return "No Veltrane ini/vlt found at '" + place + "'";
}

// Looks as the window does; where nothing is found, the message names `place` where one is
// given, else the folder that the window's status text would name.
Location Find(const std::string& path, Look look, std::optional<std::string> place = {}) {
    const settings_session::Discovery discovery = settings_session::Discover(path, look);
    if (!discovery.found)
        return {Kind::NotFound, {}, {}, NotFoundAt(place.value_or(discovery.folder)), {}};
    if (!discovery.readFailure.empty())
        return {Kind::Unreadable,
                discovery.file,
                {},
                "Unable to read " + discovery.file + ": " + discovery.readFailure,
                {}};
    return {Kind::Found, discovery.file, discovery.rate, {}, discovery.stored};
}

} // namespace

Location Locate(const std::optional<std::string>& path) {
    if (!path)
        return Find(std::string(".") + kSeparator, Look::InFolder);
    // Another user's link is not followed even to see what it leads to, a file or a
    // folder: it stands for a settings file, which reads as nothing and is not written.
    if (settings_session::IsUntrustedLink(*path))
        return Find(*path, Look::AtFile);
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(NativePath(*path), error);
    switch (status.type()) {
    case std::filesystem::file_type::regular:
        return Find(*path, Look::AtFile);
    case std::filesystem::file_type::directory:
        return Find(EndsInSeparator(*path) ? *path : *path + kSeparator, Look::InFolder);
    case std::filesystem::file_type::not_found:
        // Not on disk as written, it may be there in other letter case, as a file copied
        // from Windows often is.
        return Find(*path, Look::AtFile, *path);
    case std::filesystem::file_type::none:
        return {Kind::NotFound, {}, {}, NotFoundAt(*path) + " (" + error.message() + ")", {}};
    default:
        return {
            Kind::NotFileOrFolder, {}, {}, "'" + *path + "' is neither a file nor a folder", {}};
    }
}

} // namespace settings_location
