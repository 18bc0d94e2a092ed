// Finding, reading and writing the settings file where only the W calls reach: folders named
// outside the ANSI code page, and text that crosses in the code page GetACP() gives.
#include "form_under_test.h"
#include "settings/common/code_page.h"
#include "settings/common/file_system.h"
#include "settings/ini_file.h"
#include "settings/rate_file.h"
#include "settings/settings_session.h"
#include "status_texts.h"
#include "temp_dir.h"
#include "windows_test_util.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

using test_support::FsPath;
using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

// Cyrillic, Chinese and Greek: no single ANSI code page holds all three, so an A call
// could name none of these folders on any system.
const char* const kFolderNames[] = {
    "\xD0\x9D\xD0\x94\xD0\xA1 \xD1\x81\xD1\x82\xD0\xB0\xD0\xB2\xD0\xBA\xD0\xB0", // НДС ставка
    "\xE7\xA8\x8E\xE7\x8E\x87",                                                  // 税率
    "\xCE\xA6\xCE\xA0\xCE\x91 \xE7\xA8\x8E \xD0\x9D\xD0\x94\xD0\xA1", // ΦΠΑ 税 НДС
};

// A running Veltrane may hold its file open and share nothing. The window still shows the
// default rate, as it always has; the reason travels beside it for vat-rate to report,
// where a file merely without a rate gives none.
TEST(HeldWithoutReadSharing, IsFoundWithTheReasonItCannotBeRead) {
    const TempDir dir;
    const std::string file = dir.File("veltrane.vlt");
    WriteFile(file, "[Veltrane]\r\nVATRate=20\r\n");
    WriteFile(dir.File("veltrane.ini"), "[Veltrane]\r\n");
    {
        const UniqueHandle held(CreateFileW(windows_test::Wide(file).c_str(), GENERIC_READ, 0,
                                            nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(held);
        const settings_session::Discovery found =
            settings_session::Discover(dir.Path(), settings_session::Look::InFolder);
        EXPECT_EQ(found.file, file);
        EXPECT_EQ(found.rate, "17.5");
        EXPECT_EQ(found.stored, std::nullopt);
        EXPECT_FALSE(found.readFailure.empty());
        EXPECT_EQ(found.readFailure.find('\n'), std::string::npos) << found.readFailure;
    }
    const settings_session::Discovery withoutRate =
        settings_session::Discover(dir.File("veltrane.ini"), settings_session::Look::AtFile);
    EXPECT_EQ(withoutRate.rate, "17.5");
    EXPECT_EQ(withoutRate.readFailure, "");
    EXPECT_EQ(settings_session::Discover(file, settings_session::Look::AtFile).readFailure, "");
}

TEST(NonAnsiFolder, IsFoundReadAndWritten) {
    const TempDir dir;
    for (const char* name : kFolderNames) {
        SCOPED_TRACE(name);
        const std::string folder = dir.File(name) + "\\";
        ASSERT_TRUE(std::filesystem::create_directory(FsPath(folder)));
        const std::string file = folder + "veltrane.vlt";
        WriteFile(file, "[Veltrane]\r\nVATRate=17.5\r\n");
        FormUnderTest view(folder + "vat-rate-updater.exe");
        view.FormCreate();
        EXPECT_EQ(view.SettingsFile, file);
        EXPECT_EQ(view.rate, "17.5");
        view.rate = "20";
        view.ButtonUpdateClick();
        EXPECT_EQ(view.status, status_texts::kUpdated);
        EXPECT_EQ(ReadFile(file), "[Veltrane]\r\nVATRate=20\r\n");
    }
}

// Windows' own lookup finds a name the disk spells in other letters, and the candidate is
// adopted as the program wrote it, not as the disk spells it.
TEST(FindFileIgnoringCase, AdoptsTheCandidateAsWritten) {
    const TempDir dir;
    WriteFile(dir.File("VELTRANE.VLT"), "x");
    EXPECT_EQ(file_system::FindFileIgnoringCase(dir.File("veltrane.vlt")),
              dir.File("veltrane.vlt"));
    EXPECT_TRUE(file_system::FileExists(dir.File("Veltrane.Vlt")));
    EXPECT_FALSE(file_system::FileExists("NUL"));
    EXPECT_FALSE(file_system::FileExists("\xFF.vlt")); // no UTF-8: names no file
}

// 8-bit text crosses in the code page GetACP() gives; an unedited value goes back byte for
// byte, and a character the code page lacks is refused with the file untouched.
TEST(RateText, CrossesInTheAnsiCodePage) {
    EXPECT_EQ(code_page::UserCodePage(), GetACP());
    const TempDir dir;
    const std::string path = dir.File("veltrane.vlt");
    std::string bytes = "[Veltrane]\r\nVATRate=20 ";
    for (int value = 0x80; value <= 0xFF; ++value)
        bytes += static_cast<char>(value);
    bytes += "\r\n";
    WriteFile(path, bytes);
    const std::string shown = rate_file::ReadStoredRate(path).value();
    EXPECT_TRUE(rate_file::StoreRate(path, shown, false).readsBackSame);
    EXPECT_EQ(ReadFile(path), bytes);
    if (GetACP() == CP_UTF8)
        GTEST_SKIP() << "a UTF-8 code page holds every character";
    const std::string emoji = "\xF0\x9F\x98\x80"; // U+1F600, in no ANSI code page
    EXPECT_THROW(static_cast<void>(rate_file::StoreRate(path, "20" + emoji, false)),
                 EIniFileException);
    EXPECT_EQ(ReadFile(path), bytes);
}

} // namespace
