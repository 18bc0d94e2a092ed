// A file the user may not read loads as the default rate. Only the kernel refuses, and it
// never refuses root, so the checks run as an unprivileged user.
#include "form_under_test.h"
#include "settings/ini_file.h"
#include "temp_dir.h"
#include "unprivileged.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using test_support::TempDir;
using test_support::WriteFile;

class UnreadableFile : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFile(path_, "[Veltrane]\r\nVATRate=20\r\n");
        chmod(path_.c_str(), 0);
    }

    TempDir dir_;
    std::string path_ = dir_.File("veltrane.vlt");
};

TEST_F(UnreadableFile, ReadsAsTheDefault) {
    const std::string report = test_support::RunUnprivileged([&]() -> std::string {
        const std::string value = TIniFile(path_).ReadString("Veltrane", "VATRate", "17.5");
        return value == "17.5" ? "" : "read gave " + value;
    });
    EXPECT_EQ(report, "");
}

TEST_F(UnreadableFile, IsFoundAndLoadsTheDefault) {
    const std::string report = test_support::RunUnprivileged([&]() -> std::string {
        FormUnderTest view(dir_.File("vat-rate-updater"));
        view.FormCreate();
        return view.rate == "17.5" && view.SettingsFile == path_ && view.updateEnabled == true
                   ? ""
                   : "rate " + view.rate + ", file " + view.SettingsFile;
    });
    EXPECT_EQ(report, "");
}

} // namespace
