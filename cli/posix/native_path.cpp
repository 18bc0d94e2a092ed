/*
 * Takes the string's bytes as the path, without converting them.
 */
#include "cli/native_path.h"

std::filesystem::path NativePath(const std::string& path) {
    return std::filesystem::path(path);
}
