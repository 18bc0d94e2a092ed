#pragma once

// What vat-rate's exit status tells a script. 64 is the usage error of the BSD
// sysexits convention, which administrators' tools already know.
namespace exit_status {

inline constexpr int kHoldsRate = 0; // the file holds the rate now, changed or not
inline constexpr int kReadBackDiffers = 1;
inline constexpr int kNoSettingsFile = 2;
inline constexpr int kWriteFailed = 3;
inline constexpr int kUsageError = 64;

} // namespace exit_status
