/*
 * Turns a directory tree into a map from relative path to a text description, and compares two
 * such maps. Take walks the tree and has Describe write down what it finds; Difference then
 * compares those texts as plain strings, so a property counts as changed only if Describe prints
 * it. Keys are relative to the root so that trees in different directories can compare equal.
 */
#include "dir_snapshot.h"

#include "file_attributes.h"
#include "settings/common/file_replace.h"
#include "temp_dir.h"

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace dir_snapshot {
namespace {

std::string Describe(const std::string& path) {
    struct stat status {};
    // lstat looks at a link itself, so a link whose target is missing is still described.
    if (lstat(path.c_str(), &status) != 0)
        return "vanished";
    const std::string owner =
        " owner " + std::to_string(status.st_uid) + ":" + std::to_string(status.st_gid);
    // Printed in decimal: mode 0640 shows as 416.
    const std::string mode = " mode " + std::to_string(status.st_mode & 07777);
    if (S_ISLNK(status.st_mode))
        return "link to " + std::filesystem::read_symlink(path).string();
    if (S_ISDIR(status.st_mode))
        return "directory" + mode + owner;
    if (!S_ISREG(status.st_mode))
        return "special file" + mode;
    // The contents come last, unescaped, so a caller can check them by how the description ends.
    return "file" + mode + owner + " links " + std::to_string(status.st_nlink) + " xattrs" +
           file_attributes::ExtendedAttributes(path) + ": " + test_support::ReadFile(path);
}

std::string Shorten(const std::string& text) {
    constexpr std::size_t kShown = 160;
    return text.size() <= kShown ? text : text.substr(0, kShown) + "...";
}

} // namespace

Snapshot Take(const std::string& root) {
    Snapshot snapshot;
    const std::filesystem::path base(root);
    for (auto it = std::filesystem::recursive_directory_iterator(base);
         it != std::filesystem::recursive_directory_iterator(); ++it) {
        snapshot[std::filesystem::relative(it->path(), base).string()] =
            Describe(it->path().string());
    }
    return snapshot;
}

std::map<std::string, std::string> TemporaryFiles(const Snapshot& snapshot) {
    std::map<std::string, std::string> temporary;
    for (const auto& [name, description] : snapshot) {
        if (name.ends_with(file_replace::kTempSuffix))
            temporary.emplace(name, description);
    }
    return temporary;
}

// Empty when the maps are equal. Full descriptions are compared and only the printed text is cut.
std::string Difference(const Snapshot& expected, const Snapshot& actual) {
    std::string report;
    for (const auto& [name, description] : expected) {
        const auto found = actual.find(name);
        if (found == actual.end())
            report += "\n  missing " + name;
        else if (found->second != description)
            report += "\n  changed " + name + ": " + Shorten(found->second);
    }
    for (const auto& [name, description] : actual) {
        if (!expected.contains(name))
            report += "\n  extra " + name + ": " + Shorten(description);
    }
    return report;
}

} // namespace dir_snapshot
