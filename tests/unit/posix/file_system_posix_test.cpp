// What only a POSIX file system shows: '/' alone separates, links are followed, a FIFO
// is no file, and paths are bytes.
#include "fake_view.h"
#include "settings/common/file_system.h"
#include "settings/settings_session.h"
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

TEST(FileExists, FollowsLinksAndTakesNoFifo) {
    const TempDir dir;
    WriteFile(dir.File("file"), "x");
    ASSERT_EQ(symlink(dir.File("file").c_str(), dir.File("link").c_str()), 0);
    ASSERT_EQ(symlink(dir.File("none").c_str(), dir.File("dangling").c_str()), 0);
    ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0644), 0);
    EXPECT_TRUE(file_system::FileExists(dir.File("link")));
    EXPECT_FALSE(file_system::FileExists(dir.File("dangling")));
    EXPECT_FALSE(file_system::FileExists(dir.File("fifo")));
}

TEST(ExecutablePath, IsAbsolute) {
    EXPECT_EQ(file_system::ExecutablePath().front(), '/');
}

TEST(PosixDiscovery, TakesPathsAsBytes) {
    const TempDir dir;
    // Not valid UTF-8, and characters that would be special elsewhere.
    for (const std::string name : {"caf\xE9 \xFF", "a*b?[c]", "back\\slash:colon", "&amp<b>"}) {
        SCOPED_TRACE(name);
        const std::string sub = dir.File(name) + "/";
        ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
        WriteFile(sub + "veltrane.vlt", "[Veltrane]\r\nVATRate=20\r\n");
        FakeView view;
        std::string settingsFile;
        settings_session::DiscoverSettingsFile(view, settingsFile, sub + "vat-rate-updater");
        EXPECT_EQ(settingsFile, sub + "veltrane.vlt");
        EXPECT_EQ(view.rate, "20");
    }
}

TEST(PosixDiscovery, AdoptsTheFirstInByteOrderOfSeveralNamesInOtherCase) {
    const TempDir dir;
    for (const std::string name : {"veltrane.INI", "Veltrane.ini"})
        WriteFile(dir.File(name), "[Veltrane]\r\nVATRate=" + name + "\r\n");
    FakeView view;
    std::string settingsFile;
    settings_session::DiscoverSettingsFile(view, settingsFile, dir.File("vat-rate-updater"));
    EXPECT_EQ(settingsFile, dir.File("Veltrane.ini"));
    EXPECT_EQ(view.rate, "Veltrane.ini");
}

} // namespace
