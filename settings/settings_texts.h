#pragma once

#include <string_view>

// The fixed names and texts of the settings file and of the status reports. The status
// texts use a bare line feed: the label breaks the line there.
namespace settings_texts {

inline constexpr std::string_view kFirstFileName = "veltrane.vlt";
inline constexpr std::string_view kSecondFileName = "veltrane.ini";
inline constexpr std::string_view kSection = "Veltrane";
inline constexpr std::string_view kRateKey = "VATRate";
inline constexpr std::string_view kDefaultRate = "17.5";

inline constexpr std::string_view kFoundBefore = "Found Veltrane settings file '";
inline constexpr std::string_view kFoundAfter = "'\nReady to update.";
inline constexpr std::string_view kNotFoundBefore = "No Veltrane ini/vlt found at '";
inline constexpr std::string_view kNotFoundAfter =
    "'\nPlease run this application from the directory that contains your "
    "Veltrane.ini/Veltrane.vlt, or use the Pick File button above.";

inline constexpr std::string_view kUpdateSucceeded = "VAT Rate updated successfully.";
inline constexpr std::string_view kUpdateFailed =
    "Error updating VAT Rate.\nPlease try again, or update the file manually.";

} // namespace settings_texts
