#pragma once

#include <string>

// The status texts that both windows show, written out here as the user reads them, so
// that every test compares with the same words and none takes them from the code it tests.
namespace status_texts {

inline std::string Found(const std::string& path) {
    return "Found Veltrane settings file '" + path + "'\nReady to update.";
}

inline std::string NotFound(const std::string& folder) {
    return "No Veltrane ini/vlt found at '" + folder +
           "'\nPlease run this application from the directory that contains your "
           "Veltrane.ini/Veltrane.vlt, or use the Pick File button above.";
}

inline const std::string kUpdated = "VAT Rate updated successfully.";
inline const std::string kUpdateFailed =
    "Error updating VAT Rate.\nPlease try again, or update the file manually.";

} // namespace status_texts
