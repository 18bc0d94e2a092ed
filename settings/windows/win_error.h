#pragma once

#include <system_error>
#include <windows.h>

// Failures of the Windows file layer leave it as std::system_error carrying the system's
// error code, which the INI layer turns into its own error for the user.
namespace win_error {

// Throws for `step`, with the calling thread's last error unless another code is given.
[[noreturn]] inline void Fail(const char* step, DWORD error = GetLastError()) {
    throw std::system_error(static_cast<int>(error), std::system_category(), step);
}

// Whether another program's hold on a file (an open without sharing, a locked range) may
// end soon enough to try again.
inline bool IsBusy(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
           error == ERROR_UNABLE_TO_REMOVE_REPLACED;
}

// A short wait for such a hold to end: a running Veltrane keeps the file, so after this
// the user is told rather than kept waiting.
inline constexpr int kBusyAttempts = 20;
inline constexpr DWORD kBusyPauseMilliseconds = 100;

} // namespace win_error
