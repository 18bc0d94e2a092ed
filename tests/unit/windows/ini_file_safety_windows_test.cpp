// What a write does to the file on Windows: replaced whole through a temporary file, a
// read-only or locked file refused and left untouched, links kept, no debris beside it.
#include "checks.h"
#include "settings/common/file_replace.h"
#include "settings/common/file_system.h"
#include "settings/ini_file.h"
#include "temp_dir.h"
#include "windows_test_util.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

using file_system::FileExists;
using test_support::ExpectWriteFailure;
using test_support::ListDirectory;
using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;
using windows_test::AttributesOf;
using windows_test::Wide;

const std::string kBefore = "; keep me\r\n[Veltrane]\r\nVATRate=17.5\r\n";
const std::string kAfter = "; keep me\r\n[Veltrane]\r\nVATRate=20\r\n";

void WriteRate(const std::string& path, const std::string& rate = "20") {
    TIniFile(path).WriteString("Veltrane", "VATRate", rate);
}

// The file opened as another program would open it.
UniqueHandle OpenWithSharing(const std::string& path, DWORD share) {
    return UniqueHandle(CreateFileW(Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, share,
                                    nullptr, OPEN_EXISTING, 0, nullptr));
}

class IniFileSafetyWindows : public ::testing::Test {
protected:
    void SetUp() override { WriteFile(path_, kBefore); }
    void ExpectUntouchedAndAlone() {
        EXPECT_EQ(ReadFile(path_), kBefore);
        EXPECT_EQ(ListDirectory(dir_.Path()), std::vector<std::string>{"veltrane.vlt"});
    }

    TempDir dir_;
    std::string path_ = dir_.File("veltrane.vlt");
};

TEST_F(IniFileSafetyWindows, ReplacesTheFileAndLeavesNothingBeside) {
    WriteRate(path_);
    EXPECT_EQ(ReadFile(path_), kAfter);
    EXPECT_EQ(ListDirectory(dir_.Path()), std::vector<std::string>{"veltrane.vlt"});
}

// Refused by our own check of the attribute, whichever way the write would go: through a
// replacement, or in place for a file with two names.
TEST_F(IniFileSafetyWindows, RefusesAReadOnlyFileAndLeavesItUntouched) {
    ASSERT_TRUE(SetFileAttributesW(Wide(path_).c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(ExpectWriteFailure(path_), "");
    EXPECT_EQ(ExpectWriteFailure(path_), ""); // and again, the same
    EXPECT_TRUE(AttributesOf(path_) & FILE_ATTRIBUTE_READONLY);
    ExpectUntouchedAndAlone();
    const std::string twin = dir_.File("twin.vlt");
    ASSERT_TRUE(CreateHardLinkW(Wide(twin).c_str(), Wide(path_).c_str(), nullptr));
    EXPECT_EQ(ExpectWriteFailure(twin), "");
    EXPECT_EQ(ReadFile(path_), kBefore);
}

// Another program (a running Veltrane) holds the file open and shares nothing: after a
// short retry the write gives up, with no byte written.
TEST_F(IniFileSafetyWindows, RefusesAFileHeldOpenWithoutSharing) {
    {
        const UniqueHandle held = OpenWithSharing(path_, 0);
        ASSERT_TRUE(held);
        EXPECT_EQ(ExpectWriteFailure(path_), "");
    }
    ExpectUntouchedAndAlone();
}

TEST_F(IniFileSafetyWindows, WritesOnceAHolderLetsGoDuringTheRetry) {
    UniqueHandle held = OpenWithSharing(path_, 0);
    ASSERT_TRUE(held);
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        held.Reset();
    });
    EXPECT_NO_THROW(WriteRate(path_));
    release.join();
    EXPECT_EQ(ReadFile(path_), kAfter);
}

// A program that may only read the file takes the writers' lock and keeps it: the write
// waits as long as for a file held open, then gives up with no byte written.
TEST_F(IniFileSafetyWindows, RefusesAFileWhoseWritersLockAReaderKeeps) {
    {
        const UniqueHandle reader(
            CreateFileW(Wide(path_).c_str(), GENERIC_READ,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(reader);
        OVERLAPPED pastTheEnd{};
        pastTheEnd.Offset = 0xFFFFFFFE;
        pastTheEnd.OffsetHigh = 0x7FFFFFFF;
        ASSERT_TRUE(LockFileEx(reader.Get(), LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &pastTheEnd));
        EXPECT_EQ(ExpectWriteFailure(path_), "");
    }
    ExpectUntouchedAndAlone();
    WriteRate(path_);
    EXPECT_EQ(ReadFile(path_), kAfter);
}

// ReplaceFileW carries the replaced file's attributes and creation time over to the new
// one. Wine's replacement is two renames and keeps neither, so only Windows can show it.
TEST_F(IniFileSafetyWindows, KeepsAttributesAndCreationTime) {
    if (windows_test::UnderWine())
        GTEST_SKIP() << "Wine's ReplaceFileW drops the replaced file's attributes";
    const DWORD attributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE;
    ASSERT_TRUE(SetFileAttributesW(Wide(path_).c_str(), attributes));
    WIN32_FILE_ATTRIBUTE_DATA before{};
    ASSERT_TRUE(GetFileAttributesExW(Wide(path_).c_str(), GetFileExInfoStandard, &before));
    WriteRate(path_);
    WIN32_FILE_ATTRIBUTE_DATA after{};
    ASSERT_TRUE(GetFileAttributesExW(Wide(path_).c_str(), GetFileExInfoStandard, &after));
    EXPECT_EQ(after.dwFileAttributes & attributes, attributes);
    EXPECT_EQ(CompareFileTime(&before.ftCreationTime, &after.ftCreationTime), 0);
    EXPECT_EQ(ReadFile(path_), kAfter);
}

// A replacement would cut the link between the names: the file is rewritten in place.
TEST_F(IniFileSafetyWindows, RewritesAHardLinkedFileInPlaceForAllItsNames) {
    const std::string twin = dir_.File("twin.vlt");
    ASSERT_TRUE(CreateHardLinkW(Wide(twin).c_str(), Wide(path_).c_str(), nullptr));
    WriteRate(path_);
    EXPECT_EQ(ReadFile(twin), kAfter);
    WriteRate(twin, "17.5"); // shorter than before: the file must shrink too
    EXPECT_EQ(ReadFile(path_), kBefore);
    EXPECT_EQ(ListDirectory(dir_.Path()), (std::vector<std::string>{"twin.vlt", "veltrane.vlt"}));
}

// The file the link leads to is replaced in its own folder; the link stays and leads there.
TEST_F(IniFileSafetyWindows, WritesThroughASymbolicLinkWhichStaysALink) {
    const TempDir elsewhere;
    const std::string target = elsewhere.File("real.ini");
    WriteFile(target, kBefore);
    const std::string link = dir_.File("veltrane.ini");
    if (!CreateSymbolicLinkW(Wide(link).c_str(), Wide(target).c_str(),
                             SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE))
        GTEST_SKIP() << "this system lets us create no symbolic link (error " << GetLastError()
                     << "): Windows needs the privilege or developer mode";
    // Only an administrator (or a user in developer mode) can make one: every link is
    // followed, as root's and the caller's own are on Linux.
    EXPECT_EQ(file_replace::UntrustedLink(link), std::nullopt);
    if (!FileExists(link))
        GTEST_SKIP() << "the symbolic link made here leads nowhere (Wine 8 makes such links)";
    WriteRate(link);
    EXPECT_EQ(ReadFile(target), kAfter);
    EXPECT_EQ(ListDirectory(elsewhere.Path()), std::vector<std::string>{"real.ini"});
    WriteFile(target, kBefore);
    EXPECT_EQ(ReadFile(link), kBefore) << "the link no longer leads to the file";
    EXPECT_EQ(ListDirectory(dir_.Path()),
              (std::vector<std::string>{"veltrane.ini", "veltrane.vlt"}));
}

TEST_F(IniFileSafetyWindows, RefusesWhatIsNoRegularFile) {
    const std::string folder = dir_.File("folder.vlt");
    ASSERT_TRUE(CreateDirectoryW(Wide(folder).c_str(), nullptr));
    EXPECT_EQ(ExpectWriteFailure(folder), "");
    EXPECT_EQ(ExpectWriteFailure("NUL"), "");
    EXPECT_EQ(ExpectWriteFailure(dir_.File("missing\\veltrane.vlt")), "");
}

TEST_F(IniFileSafetyWindows, RemovesTemporaryFilesThatADeadWriterLeft) {
    const std::string abandoned = dir_.File(".veltrane.vlt.abcdefgh.vrutmp");
    const std::string live = dir_.File(".veltrane.vlt.livewrtr.vrutmp");
    WriteFile(abandoned, "half a file");
    WriteFile(live, "a writer still at work");
    WriteFile(dir_.File(".veltrane.vlt.notes"), "keep");
    // A live writer holds its temporary file open, as ours do until the replacement.
    const UniqueHandle writer = OpenWithSharing(live, FILE_SHARE_DELETE);
    ASSERT_TRUE(writer);
    WriteRate(path_);
    EXPECT_EQ(ListDirectory(dir_.Path()),
              (std::vector<std::string>{".veltrane.vlt.livewrtr.vrutmp", ".veltrane.vlt.notes",
                                        "veltrane.vlt"}));
}

// Writers queue on the lock: none of them loses the others' changes.
TEST_F(IniFileSafetyWindows, ConcurrentWritersKeepEachOthersChanges) {
    constexpr int kWriters = 3;
    constexpr int kRounds = 15;
    std::vector<std::thread> writers;
    std::string failures[kWriters];
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([&, w] {
            try {
                for (int round = 1; round <= kRounds; ++round)
                    TIniFile(path_).WriteString("Veltrane", "Writer" + std::to_string(w),
                                                std::to_string(round));
            } catch (const std::exception& error) {
                failures[w] = error.what();
            }
        });
    }
    for (std::thread& writer : writers)
        writer.join();
    for (const std::string& failure : failures)
        EXPECT_EQ(failure, "");
    const TIniFile ini(path_);
    for (int w = 0; w < kWriters; ++w)
        EXPECT_EQ(ini.ReadString("Veltrane", "Writer" + std::to_string(w), ""),
                  std::to_string(kRounds));
    EXPECT_EQ(ini.ReadString("Veltrane", "VATRate", ""), "17.5");
    EXPECT_EQ(ListDirectory(dir_.Path()), std::vector<std::string>{"veltrane.vlt"});
}

} // namespace
