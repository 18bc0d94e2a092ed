// The file system's answers to the discovery, on every platform; the platform folders hold
// what only one of them can show (links, FIFOs, drive letters).
#include "settings/common/file_system.h"
#include "temp_dir.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

using test_support::FsPath;
using test_support::TempDir;
using test_support::WriteFile;

TEST(FileExists, IsTrueOnlyForRegularFiles) {
    const TempDir dir;
    WriteFile(dir.File("file"), "x");
    // This stops the test on failure: without the directory, the check on "dir" below would get
    // false merely because the name is missing.
    ASSERT_TRUE(std::filesystem::create_directory(FsPath(dir.File("dir"))));
    EXPECT_TRUE(file_system::FileExists(dir.File("file")));
    EXPECT_FALSE(file_system::FileExists(dir.File("dir")));
    EXPECT_FALSE(file_system::FileExists(dir.File("none")));
    // The path runs through a regular file, so it cannot be resolved; the answer is still a plain
    // false.
    EXPECT_FALSE(file_system::FileExists(dir.File("file/below")));
    EXPECT_FALSE(file_system::FileExists(dir.Path()));
    EXPECT_FALSE(file_system::FileExists(""));
}

TEST(FileExists, GivesWildcardsNoMeaning) {
    const TempDir dir;
    WriteFile(dir.File("veltrane.vlt"), "x");
    // Read as a pattern, each of these would match the file just written, the last with its star
    // standing for no characters.
    for (const char* pattern : {"veltrane.vl?", "*.vlt", "veltrane.[v]lt", "veltrane.vlt*"}) {
        SCOPED_TRACE(pattern);
        EXPECT_FALSE(file_system::FileExists(dir.File(pattern)));
        EXPECT_FALSE(file_system::FindFileIgnoringCase(dir.File(pattern)));
    }
}

TEST(ExecutablePath, NamesThisTestProgram) {
    const std::string path = file_system::ExecutablePath();
    // Only a part is compared, as the folder and a suffix such as .exe vary by platform.
    EXPECT_NE(path.find("settings_unit_tests"), std::string::npos) << path;
    EXPECT_TRUE(file_system::FileExists(path)) << path;
    EXPECT_FALSE(file_system::DirectoryPart(path).empty()) << path;
}

} // namespace
