#include "settings/common/file_system.h"
#include "temp_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using test_support::TempDir;
using test_support::WriteFile;

TEST(DirectoryPart, EndsAtTheLastSlash) {
    const struct {
        std::string path;
        std::string directory;
    } cases[] = {
        {"/opt/veltrane/veltrane.vlt", "/opt/veltrane/"},
        {"/opt/veltrane/", "/opt/veltrane/"},
        {"/veltrane.vlt", "/"},
        {"veltrane.vlt", ""},
        {"", ""},
        {"/a\\b:c/d\\e:f", "/a\\b:c/"}, // backslash and colon are plain characters here
        {"/caf\xE9/x", "/caf\xE9/"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(file_system::DirectoryPart(row.path), row.directory);
    }
}

TEST(FileExists, IsTrueOnlyForRegularFiles) {
    const TempDir dir;
    WriteFile(dir.File("file"), "x");
    ASSERT_EQ(mkdir(dir.File("dir").c_str(), 0755), 0);
    ASSERT_EQ(symlink(dir.File("file").c_str(), dir.File("link").c_str()), 0);
    ASSERT_EQ(symlink(dir.File("none").c_str(), dir.File("dangling").c_str()), 0);
    ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0644), 0);
    EXPECT_TRUE(file_system::FileExists(dir.File("file")));
    EXPECT_TRUE(file_system::FileExists(dir.File("link")));
    EXPECT_FALSE(file_system::FileExists(dir.File("dir")));
    EXPECT_FALSE(file_system::FileExists(dir.File("dangling")));
    EXPECT_FALSE(file_system::FileExists(dir.File("fifo")));
    EXPECT_FALSE(file_system::FileExists(dir.File("none")));
    EXPECT_FALSE(file_system::FileExists(dir.File("file/below")));
}

TEST(FileExists, GivesWildcardsNoMeaning) {
    const TempDir dir;
    WriteFile(dir.File("veltrane.vlt"), "x");
    for (const char* pattern : {"veltrane.vl?", "*.vlt", "veltrane.[v]lt", "veltrane.vlt*"}) {
        SCOPED_TRACE(pattern);
        EXPECT_FALSE(file_system::FileExists(dir.File(pattern)));
        EXPECT_FALSE(file_system::FindFileIgnoringCase(dir.File(pattern)));
    }
}

TEST(ExecutablePath, NamesThisTestProgram) {
    const std::string path = file_system::ExecutablePath();
    EXPECT_EQ(path.front(), '/');
    EXPECT_NE(path.find("settings_unit_tests"), std::string::npos);
    EXPECT_TRUE(file_system::FileExists(path));
}

} // namespace
