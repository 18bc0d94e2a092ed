#pragma once

// What vat-rate's exit status tells a script. 64 is the usage error of the BSD
// sysexits convention, which administrators' tools already know.
namespace exit_status {

inline constexpr int kHoldsRate = 0;       // the file holds the rate now, changed or not
inline constexpr int kReadBackDiffers = 1; // for `compare`: the file holds another rate
inline constexpr int kNoSettingsFile = 2;
inline constexpr int kWriteFailed = 3;
// The file is there but may not be read, or another program holds it open without sharing
// it: unlike a file without a rate, nothing is known of what it holds.
inline constexpr int kUnreadable = 4;
inline constexpr int kUsageError = 64;

} // namespace exit_status
