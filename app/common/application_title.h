#pragma once

#include <string>
#include <string_view>

// The application's title, which the error boxes bear as their caption and the task bar
// shows: it comes from the executable's file name, by the same rule on every platform.
namespace application_title {

// Turns UTF-8 text to lower case by the platform's rules, which know every alphabet.
using LowerCase = std::string (*)(std::string_view text);

// Lowers the ASCII letters A to Z and leaves every other byte as it is.
std::string AsciiLowerCase(std::string_view text);

// The separators that end the folder part of an executable's path on each platform.
inline constexpr std::string_view kPosixSeparators = "/";
inline constexpr std::string_view kWindowsSeparators = "\\:";

// The title from the executable's UTF-8 path: the file name after the last of `separators`,
// cut at its FIRST '.', with its first character as it is and the rest through `lower`.
// So "/opt/vat-rate-updater" gives "vat-rate-updater", "Rate.Tool.exe" gives "Rate" and
// "C:\\Veltrane\\RATEFIX.EXE" (Windows separators) gives "Ratefix".
std::string FromExecutablePath(std::string_view executablePath, std::string_view separators,
                               LowerCase lower = AsciiLowerCase);

} // namespace application_title
