/*
 * Gives tests a directory of their own and small file helpers that take paths as strings. TempDir
 * creates the directory on construction and, on destruction, first opens up permissions so that
 * remove_all can succeed. The path helpers go through FsPath and FromFsPath, which hide the
 * platform's path encoding.
 */
#include "temp_dir.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace test_support {
namespace {

#ifdef _WIN32
// A new directory in the system's temporary folder.
std::string MakeTempDirectory() {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path candidate =
            fs::temp_directory_path() / ("vru-test-" + std::to_string(random()));
        // create_directory returns false for a name that already exists, and then another random
        // number is tried.
        if (fs::create_directory(candidate))
            return FromFsPath(candidate) + '\\';
    }
    throw std::runtime_error("cannot create a temporary directory");
}

// Read-only files and folders cannot be removed on Windows until they are writable.
void MakeWritable(const fs::path& path) {
    std::error_code ignored;
    fs::permissions(path, fs::perms::owner_write, fs::perm_options::add, ignored);
}
#else
std::string MakeTempDirectory() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/vru-test-XXXXXX";
    // mkdtemp replaces the X's in place, so `pattern` holds the real name afterwards; it creates
    // the directory with mode 0700.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    // Reachable by the unprivileged user that some tests switch to.
    chmod(pattern.c_str(), 0755);
    return pattern + "/";
}

// Tests may leave read-only directories behind; open them up so removal works.
void MakeWritable(const fs::path& path) {
    chmod(path.c_str(), 0700);
}
#endif

} // namespace

TempDir::TempDir() : path_(MakeTempDirectory()) {}

TempDir::~TempDir() {
    // Errors go into `ignored` because a destructor must not throw.
    std::error_code ignored;
    // Each directory is opened up when it is visited, before the increment descends into it.
    for (auto it = fs::recursive_directory_iterator(FsPath(path_), ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
#ifdef _WIN32
        MakeWritable(it->path());
#else
        // On Linux, removing a file takes write permission on its directory, not on the file.
        // Links are left out because chmod follows them and would change a target that may lie
        // outside the tree.
        if (it->is_directory(ignored) && !it->is_symlink(ignored))
            MakeWritable(it->path());
#endif
    }
    // The iterator yields only what lies below the root, so the root needs its own call.
    MakeWritable(FsPath(path_));
    fs::remove_all(FsPath(path_), ignored);
}

#ifdef _WIN32
fs::path FsPath(const std::string& path) {
    // Windows would read plain chars in the ANSI code page; char8_t marks them as UTF-8.
    return fs::path(std::u8string(path.begin(), path.end()));
}

std::string FromFsPath(const fs::path& path) {
    const std::u8string utf8 = path.u8string();
    return std::string(utf8.begin(), utf8.end());
}
#else
fs::path FsPath(const std::string& path) {
    return fs::path(path);
}

std::string FromFsPath(const fs::path& path) {
    return path.string();
}
#endif

void WriteFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(FsPath(path), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Covers a failed open too, as writing to an unopened stream also leaves it failed.
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(FsPath(path), std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Exists(const std::string& path) {
    std::error_code ignored;
    // symlink_status looks at the link itself, so a dangling one counts, and a missing parent
    // gives false instead of an exception.
    return fs::exists(fs::symlink_status(FsPath(path), ignored));
}

std::vector<std::string> ListDirectory(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(FsPath(directory)))
        names.push_back(FromFsPath(entry.path().filename()));
    // The iterator's order is unspecified; sorting lets tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace test_support
