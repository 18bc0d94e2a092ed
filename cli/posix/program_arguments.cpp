/*
 * Copies the arguments as given, so nullopt is never returned.
 */
#include "cli/program_arguments.h"

std::optional<std::vector<std::string>> ProgramArguments(int argc, char** argv) {
    // With argc 0, argv + 1 would lie beyond argv + argc.
    if (argc < 1)
        return std::vector<std::string>();
    return std::vector<std::string>(argv + 1, argv + argc);
}
