// The update: write the rate box's text, read it back, and say whether it came back.
#include "form_under_test.h"
#include "settings/ini_file.h"
#include "settings/settings_session.h"
#include "status_texts.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

namespace {

using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

const std::string& kSuccess = status_texts::kUpdated;
const std::string& kFailure = status_texts::kUpdateFailed;

// GoogleTest builds a new fixture for each test, so the folder, file and form start fresh there;
// rows looped over inside one test share them.
class Update : public ::testing::Test {
protected:
    // Also called by hand between table rows to put the file back to 17.5. The note line and the
    // CRLF endings let a comparison of the whole file show that a write changed nothing but the
    // value.
    void SetUp() override { WriteFile(path_, "; note\r\n[Veltrane]\r\nVATRate=17.5\r\n"); }
    void UpdateWith(const std::string& rate) {
        view_.rate = rate;
        view_.SettingsFile = path_;
        view_.ButtonUpdateClick();
    }

    TempDir dir_;
    // Initialised from dir_, so it must stay declared after it.
    std::string path_ = dir_.File("veltrane.vlt");
    FormUnderTest view_;
};

// Status and file are checked apart, because a failure status here does not mean that nothing was
// written: the text is in the file as typed, but reading it gives something else. " 20" is stored
// with its blank and read back as "20", so the two differ.
TEST_F(Update, StoresTheTextExactlyAndReportsWhetherItCameBack) {
    const struct {
        const char* name;
        std::string rate;
        std::string status;
    } cases[] = {
        {"a number", "20", kSuccess},
        {"empty", "", kSuccess},
        {"letters", "abc", kSuccess},
        {"negative", "-5", kSuccess},
        {"decimal comma", "17,5", kSuccess},
        {"2047 characters", std::string(2047, '1'), kSuccess},
        {"2048 characters", std::string(2048, '1'), kFailure},
        {"leading blank", " 20", kFailure},
        {"trailing tab", "20\t", kFailure},
        {"quoted", "\"20\"", kFailure},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        SetUp();
        UpdateWith(row.rate);
        EXPECT_EQ(view_.status, row.status);
        EXPECT_EQ(ReadFile(path_), "; note\r\n[Veltrane]\r\nVATRate=" + row.rate + "\r\n");
    }
}

// The failure comes first so that the success has a status to replace; the last press writes a
// value the file already holds.
TEST_F(Update, ReportsTheSameSuccessTwiceAndReplacesAFailure) {
    UpdateWith(" 20");
    EXPECT_EQ(view_.status, kFailure);
    UpdateWith("20");
    EXPECT_EQ(view_.status, kSuccess);
    UpdateWith("20");
    EXPECT_EQ(view_.status, kSuccess);
}

TEST_F(Update, LetsAFailedWriteEscapeAndKeepsTheStatus) {
    // The folder "gone" is never created, so the file cannot be created either.
    const std::string missing = dir_.File("gone/veltrane.vlt");
    view_.status = "earlier status";
    view_.rate = "20";
    // The second press shows that a failed one leaves nothing behind that changes the next.
    for (int press = 0; press < 2; ++press) {
        try {
            view_.SettingsFile = missing;
            view_.ButtonUpdateClick();
            FAIL() << "no exception";
        } catch (const EIniFileException& error) {
            EXPECT_EQ(std::string(error.what()), "Unable to write to " + missing);
        }
        EXPECT_EQ(view_.status, "earlier status");
    }
}

TEST_F(Update, RefusesARateWithALineBreakAndLeavesTheFile) {
    const std::string before = ReadFile(path_);
    view_.status = "earlier status";
    // Stored as it stands, this would end the key's line after 20 and begin a new section, [Evil].
    view_.rate = "20\n[Evil]";
    view_.SettingsFile = path_;
    EXPECT_THROW(view_.ButtonUpdateClick(), EIniFileException);
    EXPECT_EQ(ReadFile(path_), before);
    EXPECT_EQ(view_.status, "earlier status");
}

TEST_F(Update, CreatesTheFileIfItVanishedSinceLoading) {
    std::remove(path_.c_str());
    UpdateWith("20");
    EXPECT_EQ(view_.status, kSuccess);
    // The note is gone with the old file: the new one holds just the section and the key, with
    // CRLF endings.
    EXPECT_EQ(ReadFile(path_), "[Veltrane]\r\nVATRate=20\r\n");
}

// The outcome itself, as vat-rate reads it: what was written and read back, or the error,
// which comes back instead of escaping; a plan writes nothing.
TEST_F(Update, TellsWhatItWroteOrItsErrorAndAPlanWritesNothing) {
    const struct {
        const char* name;
        std::string file;
        std::string rate;
        settings_session::UpdateOptions options;
        // False both for a value that came back different and for a failed write; the error text
        // tells the two apart.
        bool verified;
        std::string readBack;
        std::string error;
        std::string after;
    } cases[] = {
        {"written", path_, "20", {}, true, "20", "", "; note\r\n[Veltrane]\r\nVATRate=20\r\n"},
        {"read back different",
         path_,
         " 20",
         {},
         false,
         "20",
         "",
         "; note\r\n[Veltrane]\r\nVATRate= 20\r\n"},
        {"planned only",
         path_,
         "21",
         {.planOnly = true},
         true,
         "21",
         "",
         "; note\r\n[Veltrane]\r\nVATRate=17.5\r\n"},
        {"no folder",
         dir_.File("gone/veltrane.vlt"),
         "20",
         {},
         false,
         "",
         "Unable to write to " + dir_.File("gone/veltrane.vlt"),
         "; note\r\n[Veltrane]\r\nVATRate=17.5\r\n"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Needed for the planned row, which expects 17.5 in the file, while the row before it
        // leaves " 20" there.
        SetUp();
        const settings_session::UpdateOutcome outcome =
            settings_session::Update(row.file, row.rate, row.options);
        EXPECT_EQ(outcome.Verified(), row.verified);
        EXPECT_EQ(outcome.write.readBack, row.readBack);
        EXPECT_EQ(outcome.error ? outcome.error->Message() : "", row.error);
        // Reads path_ even where the row names another file, so the failed write must also leave
        // this one alone.
        EXPECT_EQ(ReadFile(path_), row.after);
    }
}

} // namespace
