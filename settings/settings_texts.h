#pragma once

#include <string_view>

// The fixed names of the settings file and of what it keeps, and the rate it stands for
// where it keeps none.
namespace settings_texts {

inline constexpr std::string_view kFirstFileName = "veltrane.vlt";
inline constexpr std::string_view kSecondFileName = "veltrane.ini";
inline constexpr std::string_view kSection = "Veltrane";
inline constexpr std::string_view kRateKey = "VATRate";
inline constexpr std::string_view kDefaultRate = "17.5";

} // namespace settings_texts
