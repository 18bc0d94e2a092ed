#pragma once

#include <string>
#include <windows.h>

// The box in which the program shows an error to the user.
namespace error_display {

// Shows `message` (with the final-period rule) in a box with the error icon and one OK
// button, captioned `title` and owned by the hidden application window `owner`; every
// other window of the program is disabled until it is closed.
void Show(HWND owner, const std::wstring& title, const std::string& message);

} // namespace error_display
