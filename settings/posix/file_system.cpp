#include "settings/common/file_system.h"

#include "settings/ascii_case.h"
#include "settings/posix/path_walk.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <memory>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <vector>

namespace file_system {
namespace {

std::vector<std::string> EntriesNamedLike(const std::string& directory, std::string_view name) {
    std::vector<std::string> matches;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(
        opendir(directory.empty() ? "." : directory.c_str()), closedir);
    if (!dir)
        return matches;
    while (const dirent* entry = readdir(dir.get())) {
        if (ascii_case::Equal(entry->d_name, name))
            matches.emplace_back(entry->d_name);
    }
    std::sort(matches.begin(), matches.end());
    return matches;
}

std::string CurrentDirectory() {
    std::vector<char> buffer(256);
    while (!getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE)
            return {};
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

// Taken before main runs, before anything can change it: a relative start path is relative
// to the directory that was current when the program started.
const std::string kStartDirectory = CurrentDirectory();

// The executable as the kernel knows it, every link resolved.
std::string KernelExecutablePath() {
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

bool SameFile(const std::string& a, const char* b) {
    struct stat first {};
    struct stat second {};
    return stat(a.c_str(), &first) == 0 && stat(b, &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

// `path` made absolute against the start directory, its directory resolved (so that "."
// and ".." go) but not its last part: a link to the program keeps its own name and folder.
std::optional<std::string> AbsoluteKeepingLastPart(const std::string& path) {
    const std::string absolute = path.front() == '/' ? path : kStartDirectory + '/' + path;
    const std::string directory = DirectoryPart(absolute);
    const std::string name = absolute.substr(directory.size());
    if (name.empty() || name == "." || name == "..")
        return std::nullopt;
    const std::unique_ptr<char, void (*)(void*)> resolved(realpath(directory.c_str(), nullptr),
                                                          std::free);
    if (!resolved)
        return std::nullopt;
    const std::string_view base(resolved.get());
    return std::string(base) + (base.ends_with('/') ? "" : "/") + name;
}

// A program started from an open file (fexecve) or that restarted itself through
// /proc/self/exe, as some run-time checkers do, has a start path that names no folder.
bool IsProcessFileLink(std::string_view path) {
    return path.starts_with("/proc/") || path.starts_with("/dev/fd/");
}

// The path that the program was started by, as given to execve: a shell that found the
// program through PATH gives the PATH entry joined with the name, a link keeps its own
// path. Trusted only where it still leads to the running executable.
std::optional<std::string> StartedByPath() {
    const auto* given = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
    if (!given || *given == '\0' || (*given != '/' && kStartDirectory.empty()))
        return std::nullopt;
    std::optional<std::string> path = AbsoluteKeepingLastPart(given);
    if (!path || IsProcessFileLink(*path) || !SameFile(*path, "/proc/self/exe"))
        return std::nullopt;
    return path;
}

} // namespace

std::string ExecutablePath() {
    if (std::optional<std::string> started = StartedByPath())
        return *std::move(started);
    return KernelExecutablePath();
}

std::string DirectoryPart(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return {};
    return std::string(path.substr(0, slash + 1));
}

bool FileExists(const std::string& path) {
    const path_walk::Walk walk = path_walk::WalkTo(path);
    if (walk.untrusted)
        return true; // what it leads to is not looked at, not even whether it is there
    struct stat status {};
    return walk.place &&
           fstatat(walk.place->directory.Get(), walk.place->name.c_str(), &status,
                   AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISREG(status.st_mode);
}

std::uint64_t OverlayLinkCount(const std::string& path) {
    const path_walk::Walk walk = path_walk::WalkTo(path);
    struct stat status {};
    struct statfs system {};
    if (walk.untrusted || !walk.place ||
        fstatat(walk.place->directory.Get(), walk.place->name.c_str(), &status,
                AT_SYMLINK_NOFOLLOW) != 0 ||
        fstatfs(walk.place->directory.Get(), &system) != 0 ||
        system.f_type != OVERLAYFS_SUPER_MAGIC)
        return 0;
    return status.st_nlink;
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
