// A folder deeper than the 260 characters of a plain Windows path: found, read and written.
// Wine takes such plain paths as well, so under Wine the first test shows only that the
// extended form works end to end; the second shows that the form is built right.
#include "form_under_test.h"
#include "settings/windows/wide_text.h"
#include "status_texts.h"
#include "temp_dir.h"
#include "windows_test_util.h"

#include <gtest/gtest.h>

namespace {

using windows_test::Wide;

// The test's own calls take the extended form, which every W call understands.
std::wstring Extended(const std::string& path) {
    return L"\\\\?\\" + Wide(path);
}

void WriteLong(const std::string& path, const std::string& bytes) {
    const UniqueHandle file(
        CreateFileW(Extended(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    ASSERT_TRUE(file && WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()),
                                  &written, nullptr));
}

std::string ReadLong(const std::string& path) {
    const UniqueHandle file(CreateFileW(Extended(path).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                        nullptr, OPEN_EXISTING, 0, nullptr));
    std::string bytes(4096, '\0');
    DWORD got = 0;
    if (!file || !ReadFile(file.Get(), bytes.data(), 4096, &got, nullptr))
        return "(unreadable)";
    bytes.resize(got);
    return bytes;
}

TEST(LongPath, IsFoundReadAndWritten) {
    const test_support::TempDir dir;
    std::string folder = dir.Path();
    std::vector<std::string> folders;
    while (folder.size() < 320) {
        folder += std::string(60, 'f') + "\\";
        ASSERT_TRUE(CreateDirectoryW(Extended(folder).c_str(), nullptr)) << GetLastError();
        folders.push_back(folder);
    }
    const std::string file = folder + "veltrane.vlt";
    WriteLong(file, "[Veltrane]\r\nVATRate=17.5\r\n");
    FormUnderTest view(folder + "vat-rate-updater.exe");
    view.FormCreate();
    EXPECT_EQ(view.SettingsFile, file);
    EXPECT_EQ(view.rate, "17.5");
    view.rate = "20";
    view.ButtonUpdateClick();
    EXPECT_EQ(view.status, status_texts::kUpdated);
    EXPECT_EQ(ReadLong(file), "[Veltrane]\r\nVATRate=20\r\n");
    // The temporary folder's removal takes no extended paths: empty it here.
    DeleteFileW(Extended(file).c_str());
    for (auto it = folders.rbegin(); it != folders.rend(); ++it)
        RemoveDirectoryW(Extended(*it).c_str());
}

TEST(SystemPath, TakesTheExtendedFormPastTheLimitOnly) {
    const std::string deep = std::string(300, 'd');
    const struct {
        std::string path;
        std::wstring system;
    } cases[] = {
        {"C:\\Veltrane\\veltrane.vlt", L"C:\\Veltrane\\veltrane.vlt"},
        {"C:/Veltrane/./veltrane.vlt", L"C:/Veltrane/./veltrane.vlt"}, // short: as it is
        {"C:\\" + deep + "\\x\\..\\veltrane.vlt",
         L"\\\\?\\C:\\" + std::wstring(300, L'd') + L"\\veltrane.vlt"},
        {"C:/" + deep + "/veltrane.vlt",
         L"\\\\?\\C:\\" + std::wstring(300, L'd') + L"\\veltrane.vlt"},
        {"\\\\server\\share\\" + deep, L"\\\\?\\UNC\\server\\share\\" + std::wstring(300, L'd')},
        {"\\\\?\\C:\\" + deep, L"\\\\?\\C:\\" + std::wstring(300, L'd')},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.path.substr(0, 40));
        EXPECT_EQ(wide_text::SystemPath(row.path), row.system);
    }
    EXPECT_EQ(wide_text::SystemPath("\xFF"), std::nullopt);
}

} // namespace
