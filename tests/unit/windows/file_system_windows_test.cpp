// What only the Windows file layer shows: its separators, and names matched as Windows
// matches them.
#include "settings/common/file_system.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

namespace {

using test_support::TempDir;
using test_support::WriteFile;

TEST(DirectoryPart, EndsAtTheLastBackslashSlashOrColon) {
    const struct {
        std::string path;
        std::string directory;
    } cases[] = {
        {"C:\\Veltrane\\veltrane.vlt", "C:\\Veltrane\\"},
        {"C:\\Veltrane\\", "C:\\Veltrane\\"},
        {"C:veltrane.vlt", "C:"},
        {"C:/Veltrane/veltrane.vlt", "C:/Veltrane/"},
        {"\\\\server\\share\\veltrane.ini", "\\\\server\\share\\"},
        {"veltrane.vlt", ""},
        {"", ""},
        // UTF-8 inside: no byte of a character can pass for a separator.
        {"C:\\\xE8\xA1\xA8\\veltrane.vlt", "C:\\\xE8\xA1\xA8\\"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(file_system::DirectoryPart(row.path), row.directory);
    }
}

TEST(ExecutablePath, HasADriveOrServer) {
    const std::string path = file_system::ExecutablePath();
    EXPECT_TRUE(path.substr(1, 2) == ":\\" || path.starts_with("\\\\")) << path;
}

} // namespace
