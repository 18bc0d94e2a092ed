#pragma once

#include <cstdio>
#include <string>

// Prints one of the figures that docs/reliability.md quotes; scripts/reliability-figures.sh
// collects these lines from the test output.
inline void ReportFigure(const std::string& text) {
    std::printf("[figure] %s\n", text.c_str());
    std::fflush(stdout);
}
