// Finding and loading the settings file, driven through the window's own logic.
#include "form_under_test.h"
#include "settings/settings_session.h"
#include "status_texts.h"
#include "temp_dir.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

using namespace std::string_literals;
using namespace std::chrono_literals;
using status_texts::Found;
using status_texts::NotFound;
using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

// Each test gets a fresh folder and a form that believes its program lies there. Tests write files
// first and then call Discover, because the form looks only when FormCreate is raised.
class Discovery : public ::testing::Test {
protected:
    void Discover() { view_.FormCreate(); }
    // Adoption shows in four places at once: the path kept for updating, the status text, the
    // enabled button and the rate.
    void ExpectAdopted(const std::string& path, const std::string& rate) {
        EXPECT_EQ(view_.SettingsFile, path);
        EXPECT_EQ(view_.status, Found(path));
        EXPECT_EQ(view_.updateEnabled, true);
        EXPECT_EQ(view_.rate, rate);
    }

    // Declared before `view_`, whose initializer uses it.
    TempDir dir_;
    // No such program file is ever created; its path only says which folder to search.
    FormUnderTest view_{dir_.File("vat-rate-updater")};
};

// The two rates differ, so 20 proves that the .vlt was read as well as named.
TEST_F(Discovery, PrefersTheVltOverTheIni) {
    WriteFile(dir_.File("veltrane.vlt"), "[Veltrane]\r\nVATRate=20\r\n");
    WriteFile(dir_.File("veltrane.ini"), "[Veltrane]\r\nVATRate=15\r\n");
    Discover();
    ExpectAdopted(dir_.File("veltrane.vlt"), "20");
}

TEST_F(Discovery, FallsBackToTheIni) {
    WriteFile(dir_.File("veltrane.ini"), "[Veltrane]\r\nVATRate=15\r\n");
    Discover();
    ExpectAdopted(dir_.File("veltrane.ini"), "15");
}

TEST_F(Discovery, ADirectoryNamedLikeTheFileIsNoSettingsFile) {
    // Takes the preferred name, so a search that checked only for existence would stop at the
    // directory and never reach the .ini.
    ASSERT_TRUE(std::filesystem::create_directory(test_support::FsPath(dir_.File("veltrane.vlt"))));
    WriteFile(dir_.File("veltrane.ini"), "[Veltrane]\r\nVATRate=15\r\n");
    Discover();
    ExpectAdopted(dir_.File("veltrane.ini"), "15");
}

TEST_F(Discovery, ReportsTheDirectoryWhenNothingIsThere) {
    // Has valid content but the wrong extension, so only its name can rule it out.
    WriteFile(dir_.File("veltrane.txt"), "[Veltrane]\r\nVATRate=15\r\n");
    Discover();
    // After a failed creation the form holds the folder, with its closing separator, in place of a
    // file.
    EXPECT_EQ(view_.SettingsFile, dir_.Path());
    EXPECT_EQ(view_.status, NotFound(dir_.Path()));
    EXPECT_EQ(view_.updateEnabled, false);
    EXPECT_EQ(view_.rate, "");
}

// On Linux only the name on disk opens the file; Windows' own lookup ignores letter case,
// and there the name the program looked for is the one adopted and shown.
TEST_F(Discovery, FindsNamesInAnotherLetterCase) {
    // The second row has both files, so the .vlt must win even when only its letter case differs
    // from the name looked for.
    const struct {
        std::vector<std::string> files;
        std::string onDisk;
        std::string lookedFor;
    } cases[] = {
        {{"Veltrane.vlt"}, "Veltrane.vlt", "veltrane.vlt"},
        {{"VELTRANE.VLT", "veltrane.ini"}, "VELTRANE.VLT", "veltrane.vlt"},
        {{"Veltrane.INI"}, "Veltrane.INI", "veltrane.ini"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.onDisk);
        // A new folder for each row, so that files from an earlier row cannot be found.
        const TempDir dir;
        // Each file's rate is its own name, so the rate shown tells which file was read, even on
        // Windows, where the adopted path carries the other spelling.
        for (const std::string& name : row.files)
            WriteFile(dir.File(name), "[Veltrane]\r\nVATRate=" + name + "\r\n");
        FormUnderTest view(dir.File("vat-rate-updater"));
        view.FormCreate();
#ifdef _WIN32
        const std::string adopted = dir.File(row.lookedFor);
#else
        const std::string adopted = dir.File(row.onDisk);
#endif
        EXPECT_EQ(view.SettingsFile, adopted);
        EXPECT_EQ(view.status, Found(adopted));
        EXPECT_EQ(view.rate, row.onDisk);
    }
}

// The last two times sit right at the edges: one second before 1980 begins, and the first second
// of 2108, both in UTC. A search that dropped files with dates it cannot express would miss them.
TEST_F(Discovery, FindsFilesWhateverTheirTimes) {
    const std::string path = dir_.File("veltrane.vlt");
    WriteFile(path, "[Veltrane]\r\nVATRate=20\r\n");
    // 1970, 1979 and 2108: outside the years an MS-DOS date can hold.
    for (const std::chrono::seconds when : {0s, 315532799s, 4354819200s}) {
        SCOPED_TRACE(when.count());
        // last_write_time takes the file clock's time, whose epoch may differ from the system
        // clock's, hence the conversion.
        std::filesystem::last_write_time(
            test_support::FsPath(path),
            std::filesystem::file_time_type::clock::from_sys(std::chrono::sys_seconds(when)));
        // Raises creation again on the same form; a miss would show at once as a changed status
        // and a disabled button.
        Discover();
        ExpectAdopted(path, "20");
    }
}

TEST_F(Discovery, LoadsTheDefaultAndWritesNothing) {
    // The last row needs the s suffix because its zero bytes would otherwise end the string early.
    // Its literal is split after \x7F, as the E that follows would be taken as another hex digit.
    const struct {
        const char* name;
        std::string content;
    } cases[] = {{"no key", "[Veltrane]\r\nOther=1\r\n"},
                 {"no section", "[Other]\r\nVATRate=1\r\n"},
                 {"empty", ""},
                 {"not ini text", "\x7F"
                                  "ELF\x02\x01\x01\0\0\0garbage"s}};
    const std::string path = dir_.File("veltrane.vlt");
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        WriteFile(path, row.content);
        Discover();
        ExpectAdopted(path, "17.5");
        // Showing 17.5 must not put it into the file: the bytes have to be the same after loading.
        EXPECT_EQ(ReadFile(path), row.content);
    }
}

// Starts from a form that has already adopted a file, so the tests can tell what a second choice
// replaces and what it leaves.
class PickFile : public Discovery {
protected:
    void SetUp() override {
        WriteFile(dir_.File("veltrane.vlt"), "[Veltrane]\r\nVATRate=20\r\n");
        Discover();
        // A marker that no file contains: it is gone if a rate was loaded and still there if the
        // box was left alone.
        view_.rate = "typed but not written";
    }
};

TEST_F(PickFile, AdoptsAnyExistingFile) {
    const std::string chosen = dir_.File("backup settings.cfg");
    // Lower-case names and bare line feeds: a file picked by hand is read in spite of both, and
    // its own name need not be one the search knows.
    WriteFile(chosen, "[veltrane]\nvatrate=12\n");
    view_.nextDialogAnswer = chosen;
    view_.ButtonPickFileClick();
    ExpectAdopted(chosen, "12");
}

TEST_F(PickFile, ChangesNothingWhenCancelled) {
    const std::string status = view_.status;
    // No answer was scripted, so the dialog returns nullopt, which means cancelled.
    view_.ButtonPickFileClick();
    // Shows that the dialog did run, so the unchanged fields below come from the cancelling.
    EXPECT_EQ(view_.dialogRuns, 1);
    EXPECT_EQ(view_.status, status);
    EXPECT_EQ(view_.rate, "typed but not written");
    EXPECT_EQ(view_.updateEnabled, true);
    EXPECT_EQ(view_.SettingsFile, dir_.File("veltrane.vlt"));
}

TEST_F(PickFile, ReportsTheDirectoryOfAFileThatVanished) {
    // A second folder, so the status can be seen to name the missing file's folder and not the one
    // adopted before.
    const TempDir other;
    view_.nextDialogAnswer = other.File("gone.vlt");
    view_.ButtonPickFileClick();
    EXPECT_EQ(view_.status, NotFound(other.Path()));
    EXPECT_EQ(view_.updateEnabled, false);
    EXPECT_EQ(view_.rate, "typed but not written");
    // The earlier file stays on record although updating is now disabled.
    EXPECT_EQ(view_.SettingsFile, dir_.File("veltrane.vlt"));
}

// Creation and showing in the order the window raises them: no file until creation, and
// showing moves only the focus.
TEST(FormEvents, ShowingAfterCreationFocusesTheRateBoxAndChangesNoText) {
    const TempDir dir;
    WriteFile(dir.File("veltrane.vlt"), "[Veltrane]\r\nVATRate=20\r\n");
    FormUnderTest form(dir.File("vat-rate-updater"));
    // Constructing the form only stores the program's path; the file and the button stay unset
    // until FormCreate.
    EXPECT_EQ(form.SettingsFile, "");
    EXPECT_EQ(form.updateEnabled, std::nullopt);
    form.FormCreate();
    form.FormShow();
    EXPECT_TRUE(form.rateFocused);
    EXPECT_EQ(form.status, Found(dir.File("veltrane.vlt")));
    EXPECT_EQ(form.rate, "20");
    EXPECT_EQ(form.SettingsFile, dir.File("veltrane.vlt"));
}

// A name without a separator has no folder part, so the message quotes an empty one.
TEST(LoadSettingsFile, ReportsAnEmptyDirectoryForABareName) {
    FormUnderTest view;
    // A marker to show that a failed load does not overwrite the path.
    view.SettingsFile = "kept";
    EXPECT_FALSE(view.LoadSettingsFile("no-such-file.vlt"));
    EXPECT_EQ(view.status, NotFound(""));
    EXPECT_EQ(view.SettingsFile, "kept");
}

// The outcome itself, as vat-rate reads it: where it looked, and what it found there.
TEST(Discover, TellsWhereItLookedAndWhatItFound) {
    const TempDir dir;
    WriteFile(dir.File("veltrane.ini"), "[Veltrane]\r\nVATRate=15\r\n");
    // A miss leaves `file` and `rate` empty but still fills `folder`, which the message needs:
    // none.vlt reports the folder it would be in. The folder "sub/" is never created and comes
    // back exactly as given.
    const struct {
        const char* name;
        std::string path;
        settings_session::Look look;
        bool found;
        std::string file;
        std::string folder;
        std::string rate;
    } cases[] = {
        {"a folder", dir.Path(), settings_session::Look::InFolder, true, dir.File("veltrane.ini"),
         dir.Path(), "15"},
        {"a file", dir.File("veltrane.ini"), settings_session::Look::AtFile, true,
         dir.File("veltrane.ini"), dir.Path(), "15"},
        {"a missing file", dir.File("none.vlt"), settings_session::Look::AtFile, false, "",
         dir.Path(), ""},
        {"a folder without one", dir.File("sub/"), settings_session::Look::InFolder, false, "",
         dir.File("sub/"), ""},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Called without a form, so the fields are checked before any window logic has turned them
        // into text.
        const settings_session::Discovery discovery =
            settings_session::Discover(row.path, row.look);
        EXPECT_EQ(discovery.found, row.found);
        EXPECT_EQ(discovery.file, row.file);
        EXPECT_EQ(discovery.folder, row.folder);
        EXPECT_EQ(discovery.rate, row.rate);
    }
}

} // namespace
