#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

// The section and key names the fuzz targets look up and write: the program's own in the
// spellings a user's file may have, and names of other entries that must stay as they are.
namespace fuzz_names {

struct Entry {
    std::string_view section;
    std::string_view key;
};

inline constexpr Entry kEntries[] = {
    {"Veltrane", "VATRate"},
    {"VELTRANE", "vatrate"},
    {" Veltrane\t", "VATRate "},
    {"Veltrane", "Other"},
    {"A", "x"},
    {"", ""},
};

// Stops the run, so that libFuzzer keeps the input, where a property does not hold.
inline void Require(bool holds, const char* property) {
    if (holds)
        return;
    std::fprintf(stderr, "property violated: %s\n", property);
    std::abort();
}

} // namespace fuzz_names
