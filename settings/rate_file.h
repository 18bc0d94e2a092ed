#pragma once

#include <string>

// The VAT rate of one settings file, as the user sees it. The window and the command-line
// companion both go through here, so that the rate crosses between the file's bytes and
// the user's text (UTF-8) in one place only: an 8-bit file's bytes in the Windows ANSI
// code page of the user's language, as Veltrane reads them, a UTF-16LE file's text as it is.
namespace rate_file {

// The rate stored in the settings file, as UTF-8 text, or the default rate where the file
// holds none or cannot be read. Never writes.
std::string ReadRate(const std::string& settingsFile);

// Stores the UTF-8 text `rate` in the settings file, reads it back and tells whether the
// file now holds exactly the bytes that stand for it. A rate the file cannot hold (a
// character its code page lacks, or text that is not UTF-8) and a failed write throw
// EIniFileException and leave the file as it was.
bool WriteRate(const std::string& settingsFile, const std::string& rate);

} // namespace rate_file
