#pragma once

#include <string>

// The VAT rate of one settings file, as the user sees it. The window and the command-line
// companion both go through here, so that the rate crosses between the file's bytes and
// the text shown or typed in one place only.
namespace rate_file {

// The rate stored in the settings file, or the default rate where the file holds none or
// cannot be read. Never writes.
std::string ReadRate(const std::string& settingsFile);

// Stores `rate` in the settings file, reads it back and tells whether it came back exactly
// as given. A failed write throws EIniFileException and leaves the file as it was.
bool WriteRate(const std::string& settingsFile, const std::string& rate);

} // namespace rate_file
