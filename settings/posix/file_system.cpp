#include "settings/common/file_system.h"

#include <algorithm>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace file_system {
namespace {

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
    auto lower = [](char c) {
        return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

std::vector<std::string> EntriesNamedLike(const std::string& directory, std::string_view name) {
    std::vector<std::string> matches;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(
        opendir(directory.empty() ? "." : directory.c_str()), closedir);
    if (!dir)
        return matches;
    while (const dirent* entry = readdir(dir.get())) {
        if (EqualIgnoringAsciiCase(entry->d_name, name))
            matches.emplace_back(entry->d_name);
    }
    std::sort(matches.begin(), matches.end());
    return matches;
}

} // namespace

std::string ExecutablePath() {
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0)
            return {};
        if (static_cast<std::size_t>(length) < buffer.size())
            return std::string(buffer.data(), static_cast<std::size_t>(length));
        buffer.resize(buffer.size() * 2);
    }
}

std::string DirectoryPart(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return {};
    return std::string(path.substr(0, slash + 1));
}

bool FileExists(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

std::optional<std::string> FindFileIgnoringCase(const std::string& path) {
    if (FileExists(path))
        return path;
    const std::string directory = DirectoryPart(path);
    const std::string_view name = std::string_view(path).substr(directory.size());
    if (name.empty())
        return std::nullopt;
    for (const std::string& entry : EntriesNamedLike(directory, name)) {
        std::string candidate = directory + entry;
        if (FileExists(candidate))
            return candidate;
    }
    return std::nullopt;
}

} // namespace file_system
