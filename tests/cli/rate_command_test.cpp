/*
 * Runs the get, set and compare commands on real files in temporary folders and checks both the
 * reported Outcome and the bytes left on disk. Locate comes first: it finds the settings file and
 * reads its rate, and the Location it returns is what each command works on. Tests of permissions
 * repeat the steps as an unprivileged user through RunUnprivileged. What runs there returns a
 * text, empty when all is well and otherwise naming the first mismatch, which the test compares
 * with "".
 */
#include "cli/exit_status.h"
#include "cli/rate_command.h"
#include "cli/settings_location.h"
#include "temp_dir.h"
#include "unprivileged.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using settings_location::Kind;
using settings_location::Locate;
using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

// Tests that expect an untouched file compare it with these bytes, line endings included.
const std::string kRate15 = "[Veltrane]\r\nVATRate=15\r\n";

struct LocateCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files; // name, bytes; "dir/" makes a folder
    std::string path;                                       // relative to the temporary folder
    Kind kind;
    std::string file; // expected, relative to the temporary folder
    // The default 17.5 where the file holds no rate, and empty where no file is found.
    std::string rate;
};

// Makes the entries in the order given, so a folder must come before the files in it. A failed
// ASSERT leaves only this function, not the test that called it.
void Populate(const TempDir& dir, const LocateCase& c) {
    for (const auto& [name, bytes] : c.files) {
        // Reads the last character, so a name must not be empty.
        if (name.back() == '/')
            ASSERT_EQ(mkdir(dir.File(name).c_str(), 0755), 0);
        else
            WriteFile(dir.File(name), bytes);
    }
}

TEST(Locate, FindsTheFileAsTheWindowDoes) {
    // Names match in any case, and the spelling on disk is what comes back: asking for
    // veltrane.ini finds Veltrane.INI. In the first row the empty ini would give 17.5, so the rate
    // 15 shows that the vlt was the one read. A folder called veltrane.vlt does not count as the
    // file, and the search goes on to the ini.
    const LocateCase cases[] = {
        {"vlt before ini",
         {{"veltrane.vlt", kRate15}, {"veltrane.ini", ""}},
         "",
         Kind::Found,
         "veltrane.vlt",
         "15"},
        {"ini alone", {{"veltrane.ini", kRate15}}, "", Kind::Found, "veltrane.ini", "15"},
        {"folder named like the vlt",
         {{"veltrane.vlt/", ""}, {"veltrane.ini", kRate15}},
         "",
         Kind::Found,
         "veltrane.ini",
         "15"},
        {"spelling on disk adopted",
         {{"VelTrane.VLT", kRate15}},
         "",
         Kind::Found,
         "VelTrane.VLT",
         "15"},
        {"folder without trailing slash",
         {{"sub/", ""}, {"sub/veltrane.ini", kRate15}},
         "sub",
         Kind::Found,
         "sub/veltrane.ini",
         "15"},
        {"any file named", {{"other.cfg", ""}}, "other.cfg", Kind::Found, "other.cfg", "17.5"},
        {"file named in other case",
         {{"Veltrane.INI", kRate15}},
         "veltrane.ini",
         Kind::Found,
         "Veltrane.INI",
         "15"},
        {"empty folder", {}, "", Kind::NotFound, "", ""},
        {"missing path", {}, "gone", Kind::NotFound, "", ""},
    };
    for (const LocateCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each row, so that a vlt from one row cannot win over the ini of the next.
        const TempDir dir;
        Populate(dir, c);
        const settings_location::Location location = Locate(dir.File(c.path));
        EXPECT_EQ(location.kind, c.kind);
        // The temporary folder is joined on only where a file is expected; otherwise the location
        // must name none.
        EXPECT_EQ(location.file, c.file.empty() ? "" : dir.File(c.file));
        EXPECT_EQ(location.rate, c.rate);
    }
}

TEST(Locate, NotFoundNamesThePlaceInTheWindowsWords) {
    const TempDir dir;
    EXPECT_EQ(Locate(dir.Path()).message, "No Veltrane ini/vlt found at '" + dir.Path() + "'");
    EXPECT_EQ(Locate(dir.File("gone")).message,
              "No Veltrane ini/vlt found at '" + dir.File("gone") + "'");
}

TEST(Locate, RefusesWhatIsNeitherFileNorFolder) {
    const TempDir dir;
    // Opening a pipe for reading waits until someone opens it for writing, so Locate has to tell
    // its kind without such an open, or the test would hang.
    ASSERT_EQ(mkfifo(dir.File("pipe").c_str(), 0644), 0);
    for (const std::string& path : {dir.File("pipe"), std::string("/dev/null")}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(Locate(path).kind, Kind::NotFileOrFolder);
    }
}

// Locates again on each call, so it works from what the file holds at that moment.
rate_command::Outcome SetIn(const TempDir& dir, const std::string& rate, bool check = false) {
    return rate_command::Set(Locate(dir.Path()), rate, check);
}

TEST(Set, WritesNothingWhereTheFileHoldsTheRate) {
    const TempDir dir;
    WriteFile(dir.File("veltrane.ini"), kRate15);
    ASSERT_EQ(chmod(dir.File("veltrane.ini").c_str(), 0444), 0);
    test_support::GiveToUnprivilegedUser(dir.Path());
    // Unprivileged, so that any attempt to write the read-only file would fail.
    EXPECT_EQ(test_support::RunUnprivileged([&]() -> std::string {
                  const rate_command::Outcome outcome = SetIn(dir, "15");
                  // The rate counts as verified although nothing was written. The value() call
                  // would throw on an unset result, but it is reached only after the status and
                  // the change have passed.
                  if (outcome.exitStatus != 0 || outcome.changed || !outcome.verified.value())
                      return "not held: " + outcome.message;
                  return {};
              }),
              "");
}

TEST(Set, WritesTheDefaultRateWhereTheFileHoldsNone) {
    const TempDir dir;
    WriteFile(dir.File("veltrane.ini"), "[Veltrane]\r\nOther=1\r\n");
    // The file would read as 17.5 anyway, but it holds no such line, so this counts as a change
    // and the line is added.
    const rate_command::Outcome outcome = SetIn(dir, "17.5");
    EXPECT_EQ(outcome.before, std::nullopt);
    EXPECT_TRUE(outcome.changed);
    // The hunk header counts two lines before and three after. The diff ends its lines with a bare
    // line feed, though the file uses CR LF.
    EXPECT_EQ(outcome.diff, "--- " + dir.File("veltrane.ini") + "\n+++ " +
                                dir.File("veltrane.ini") +
                                "\n@@ -1,2 +1,3 @@\n [Veltrane]\n Other=1\n+VATRate=17.5\n");
    EXPECT_EQ(ReadFile(dir.File("veltrane.ini")), "[Veltrane]\r\nOther=1\r\nVATRate=17.5\r\n");
}

TEST(Set, ReportsARateThatReadsBackDifferent) {
    const TempDir dir;
    WriteFile(dir.File("veltrane.vlt"), kRate15);
    // The blanks are written as given, but reading drops them, so 20 comes back and the comparison
    // with the rate asked for fails.
    const rate_command::Outcome outcome = SetIn(dir, " 20 ");
    EXPECT_EQ(outcome.exitStatus, exit_status::kReadBackDiffers);
    EXPECT_EQ(outcome.after, "20");
    EXPECT_EQ(outcome.verified, false);
    EXPECT_EQ(outcome.message,
              "VAT Rate reads back as '20', not ' 20 ', from '" + dir.File("veltrane.vlt") + "'.");
    // The written line stays in place; the difference is reported, not undone.
    EXPECT_EQ(ReadFile(dir.File("veltrane.vlt")), "[Veltrane]\r\nVATRate= 20 \r\n");
}

TEST(Set, CheckChangesNothingAndTellsWhatWouldChange) {
    const TempDir dir;
    WriteFile(dir.File("veltrane.vlt"), kRate15);
    const rate_command::Outcome outcome = SetIn(dir, "20", true);
    EXPECT_EQ(outcome.exitStatus, exit_status::kHoldsRate);
    // In check mode this tells that a write would change the file.
    EXPECT_TRUE(outcome.changed);
    EXPECT_EQ(outcome.before, "15");
    EXPECT_EQ(outcome.after, "20");
    // Unset rather than false: nothing was written, so there was nothing to read back.
    EXPECT_FALSE(outcome.verified.has_value());
    EXPECT_EQ(ReadFile(dir.File("veltrane.vlt")), kRate15);
}

// Check mode and a real write must fail with the same status and the same words, so one helper
// serves both. It returns the first mismatch as text, so it can also run inside RunUnprivileged.
std::string ExpectWriteRefused(const TempDir& dir, const std::string& file, bool check,
                               const std::string& cause) {
    const rate_command::Outcome outcome = SetIn(dir, "20", check);
    if (outcome.exitStatus != exit_status::kWriteFailed || outcome.changed)
        return "exit status " + std::to_string(outcome.exitStatus);
    if (outcome.message != "Unable to write to " + file + ": " + cause + ".")
        return "message: " + outcome.message;
    return {};
}

// The cause expected when the test runs as root, whom the kernel does not stop at missing write
// bits.
constexpr const char* kReadOnlyRule = "the file is read-only, with write permission for no one";

// A file without any write bit is refused to everyone, so also as ourselves (root in CI);
// as the unprivileged user, the kernel refuses it too.
TEST(Set, ReadOnlyFileFailsUntouchedWithAndWithoutCheck) {
    const TempDir dir;
    const std::string file = dir.File("veltrane.vlt");
    WriteFile(file, kRate15);
    ASSERT_EQ(chmod(file.c_str(), 0444), 0);
    test_support::GiveToUnprivilegedUser(dir.Path());
    for (const bool check : {true, false}) {
        SCOPED_TRACE(check ? "check" : "write");
        // As root the refusal has to come from the program's own rule; as anyone else it comes
        // from the kernel, in the system's words.
        EXPECT_EQ(ExpectWriteRefused(dir, file, check,
                                     geteuid() == 0 ? kReadOnlyRule : "Permission denied"),
                  "");
        EXPECT_EQ(test_support::RunUnprivileged(
                      [&] { return ExpectWriteRefused(dir, file, check, "Permission denied"); }),
                  "");
        EXPECT_EQ(ReadFile(file), kRate15);
    }
}

// Where the owner alone may write, check mode sees, as the write does, that another user
// may not, though the folder is that user's.
TEST(Set, FileOnlyItsOwnerMayWriteIsRefusedToOthers) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to own the file while another user tries it";
    const TempDir dir;
    const std::string file = dir.File("veltrane.vlt");
    WriteFile(file, kRate15);
    // Others may still read the file, so its rate is found and only the write is refused.
    ASSERT_EQ(chmod(file.c_str(), 0644), 0);
    // Owning the folder would let the user put a new file in place of this one, so the refusal
    // must rest on the permissions of the file itself.
    test_support::GiveToUnprivilegedUser(dir.Path());
    for (const bool check : {true, false}) {
        SCOPED_TRACE(check ? "check" : "write");
        EXPECT_EQ(test_support::RunUnprivileged(
                      [&] { return ExpectWriteRefused(dir, file, check, "Permission denied"); }),
                  "");
        EXPECT_EQ(ReadFile(file), kRate15);
    }
}

// Returns an empty text where the outcome names the file and the cause but reports no rate and no
// change.
std::string ExpectUnreadable(const rate_command::Outcome& outcome, const std::string& file) {
    if (outcome.exitStatus != exit_status::kUnreadable || !outcome.failed)
        return "exit status " + std::to_string(outcome.exitStatus) + ": " + outcome.message;
    if (outcome.message != "Unable to read " + file + ": Permission denied.")
        return "message: " + outcome.message;
    if (outcome.file != file || outcome.before || outcome.changed)
        return "reported as read: " + outcome.file;
    return {};
}

// A file the user may not read is no file without a rate: every command says it cannot be
// read, where the window shows the default. Root reads it all the same.
TEST(Get, FileThatCannotBeReadIsAnErrorForEveryCommand) {
    const TempDir dir;
    const std::string file = dir.File("veltrane.vlt");
    WriteFile(file, kRate15);
    test_support::GiveToUnprivilegedUser(dir.Path());
    // Takes the read permission from everyone, the owner included, so that only root can still
    // read the file.
    ASSERT_EQ(chmod(file.c_str(), 0200), 0);
    if (geteuid() == 0) {
        EXPECT_EQ(rate_command::Get(Locate(dir.Path())).before, "15");
    }
    EXPECT_EQ(test_support::RunUnprivileged([&] {
                  const settings_location::Location location = Locate(dir.Path());
                  std::string failures;
                  // Covers both forms of set as well, since a rate that cannot be read must stop a
                  // write too. The texts are joined, so one run shows every command that went
                  // wrong.
                  for (const rate_command::Outcome& outcome :
                       {rate_command::Get(location), rate_command::Compare(location, "15"),
                        SetIn(dir, "20"), SetIn(dir, "20", true)})
                      failures += ExpectUnreadable(outcome, file);
                  return failures;
              }),
              "");
    EXPECT_EQ(ReadFile(file), kRate15);
}

// Compared byte for byte with what the file holds, or with the default where it holds none.
TEST(Compare, TellsWhetherTheFileHoldsTheRate) {
    const TempDir dir;
    // The file holds the euro as the single byte 80 while the rate to compare comes as UTF-8, E2
    // 82 AC, so the two match only once the file's text is converted.
    WriteFile(dir.File("veltrane.vlt"), "[Veltrane]\r\nVATRate=18,5 \x80\r\n");
    // Holds no rate, so the default stands in: 17.5 matches, but 17.50 does not, as text is
    // compared and not numbers. The folder's rows read the vlt, so this file is reached only by
    // its own path.
    WriteFile(dir.File("veltrane.ini"), "[Veltrane]\r\n");
    const struct {
        std::string path;
        std::string rate;
        int exitStatus;
    } cases[] = {
        {dir.Path(), "18,5 \xE2\x82\xAC", exit_status::kHoldsRate}, // Windows-1252's euro
        {dir.Path(), "18,5", exit_status::kReadBackDiffers},
        {dir.Path(), "18,5 \xE2\x82\xAC ", exit_status::kReadBackDiffers},
        {dir.File("veltrane.ini"), "17.5", exit_status::kHoldsRate},
        {dir.File("veltrane.ini"), "17.50", exit_status::kReadBackDiffers},
        {dir.File("missing.ini"), "17.5", exit_status::kNoSettingsFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + " " + c.rate);
        const rate_command::Outcome outcome = rate_command::Compare(Locate(c.path), c.rate);
        EXPECT_EQ(outcome.exitStatus, c.exitStatus) << outcome.message;
        EXPECT_FALSE(outcome.changed);
    }
}

TEST(Set, MapsWhereNothingIsFoundToItsExitStatus) {
    const TempDir dir;
    EXPECT_EQ(SetIn(dir, "20").exitStatus, exit_status::kNoSettingsFile);
    // A path that is neither file nor folder counts as a wrong argument, not as a missing settings
    // file.
    EXPECT_EQ(rate_command::Set(Locate(std::string("/dev/null")), "20", false).exitStatus,
              exit_status::kUsageError);
    // Where no settings file is found, set does not create one.
    EXPECT_TRUE(test_support::ListDirectory(dir.Path()).empty());
}

} // namespace
