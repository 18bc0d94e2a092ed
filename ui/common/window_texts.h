#pragma once

#include "settings/settings_session.h"

#include <string>
#include <string_view>

// The window's own wording: the status texts it shows. They use a bare line feed: the
// label breaks the line there.
namespace window_texts {

inline constexpr std::string_view kFoundBefore = "Found Veltrane settings file '";
inline constexpr std::string_view kFoundAfter = "'\nReady to update.";
inline constexpr std::string_view kNotFoundBefore = "No Veltrane ini/vlt found at '";
inline constexpr std::string_view kNotFoundAfter =
    "'\nPlease run this application from the directory that contains your "
    "Veltrane.ini/Veltrane.vlt, or use the Pick File button above.";

inline constexpr std::string_view kUpdateSucceeded = "VAT Rate updated successfully.";
inline constexpr std::string_view kUpdateFailed =
    "Error updating VAT Rate.\nPlease try again, or update the file manually.";

// For `discovery`: where the file was found, or where none was, with the way to another
// folder.
[[nodiscard]] std::string StatusText(const settings_session::Discovery& discovery);

// For an update that did not fail: success, or a rate that read back different.
[[nodiscard]] std::string StatusText(const settings_session::UpdateOutcome& outcome);

} // namespace window_texts
