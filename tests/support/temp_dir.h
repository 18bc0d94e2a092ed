#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

// A fresh directory in the system's temporary folder ($TMPDIR or /tmp on Linux), removed
// with everything in it at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The directory's path, ending in the platform's separator.
    const std::string& Path() const { return path_; }
    std::string File(std::string_view name) const { return path_ + std::string(name); }

private:
    std::string path_;
};

// A path as the settings library takes it (bytes on Linux, UTF-8 on Windows) in the form
// std::filesystem takes, and back.
std::filesystem::path FsPath(const std::string& path);
std::string FromFsPath(const std::filesystem::path& path);

void WriteFile(const std::string& path, std::string_view bytes);
std::string ReadFile(const std::string& path);
// True where anything, even a dangling link, stands at `path`.
bool Exists(const std::string& path);

// Names of the entries of `directory`, sorted, without "." and "..".
std::vector<std::string> ListDirectory(const std::string& directory);

} // namespace test_support
