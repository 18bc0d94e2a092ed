// What a write does to the file as a file: atomic replacement, kept permissions, owner,
// links and identity, and failures that leave it untouched with no debris beside it.
#include "checks.h"
#include "settings/ini_file.h"
#include "temp_dir.h"
#include "unprivileged.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using test_support::ExpectWriteFailure;
using test_support::ListDirectory;
using test_support::ReadFile;
using test_support::RunUnprivileged;
using test_support::TempDir;
using test_support::WriteFile;

// Writes a rate through TIniFile and then looks at the file as the file system sees it: bytes,
// inode, mode, owner, links and the directory's listing. A changed inode means the file was
// replaced; the same inode means it was rewritten in place or left alone. Cases about refused
// permissions first set owners and modes, then run the write as an unprivileged user, and those
// that need root for this setup are skipped without it.
const std::string kBefore = "; keep me\r\n[Veltrane]\r\nVATRate=17.5\r\n";
// Two bytes shorter than kBefore, so a rewrite in place that did not cut the file would leave a
// stray line end: the new "20\r\n" covers only the first four bytes of "17.5\r\n".
const std::string kAfter = "; keep me\r\n[Veltrane]\r\nVATRate=20\r\n";

struct stat StatOf(const std::string& path, bool followLinks = true) {
    struct stat status {};
    // EXPECT, because ASSERT can only be used in a function that returns void; after a failure the
    // caller gets a zeroed struct and the test goes on.
    EXPECT_EQ(followLinks ? stat(path.c_str(), &status) : lstat(path.c_str(), &status), 0) << path;
    return status;
}

// Lets the exception of a failed write escape, so cases that expect a refusal go through
// ExpectWriteFailure instead.
void WriteRate(const std::string& path, const std::string& rate = "20") {
    TIniFile(path).WriteString("Veltrane", "VATRate", rate);
}

class IniFileSafety : public ::testing::Test {
protected:
    TempDir dir_;
    std::string path_ = dir_.File("veltrane.vlt");
};

TEST_F(IniFileSafety, ReplacesTheFileWholeAndLeavesNothingBeside) {
    WriteFile(path_, kBefore);
    const ino_t before = StatOf(path_).st_ino;
    WriteRate(path_);
    EXPECT_EQ(ReadFile(path_), kAfter);
    // A new inode: readers see either the old file or the new one, never a mixture.
    EXPECT_NE(StatOf(path_).st_ino, before);
    EXPECT_EQ(ListDirectory(dir_.Path()), std::vector<std::string>{"veltrane.vlt"});
}

TEST_F(IniFileSafety, LeavesAnUnchangedFileAlone) {
    WriteFile(path_, kAfter);
    // The file already holds the rate about to be written, so the inode taken here must survive: a
    // needless replacement would show even though the bytes came out equal.
    const ino_t before = StatOf(path_).st_ino;
    WriteRate(path_);
    EXPECT_EQ(StatOf(path_).st_ino, before);
    EXPECT_EQ(ReadFile(path_), kAfter);
}

TEST_F(IniFileSafety, KeepsPermissionBits) {
    // Each mode keeps the owner's write bit, since a file with no write bit at all is refused.
    // None equals 0644, the usual mode of a new file, so a replacement that did not take over the
    // old mode would show.
    for (mode_t mode : {0600u, 0640u, 0664u, 0604u}) {
        SCOPED_TRACE(mode);
        WriteFile(path_, kBefore);
        chmod(path_.c_str(), mode);
        WriteRate(path_);
        EXPECT_EQ(StatOf(path_).st_mode & 07777, mode);
        WriteRate(path_, "17.5");
    }
}

TEST_F(IniFileSafety, KeepsTheOwnerWhereWeMaySetIt) {
    if (geteuid() != 0)
        GTEST_SKIP() << "only root may give a file to another user";
    WriteFile(path_, kBefore);
    // A replacement made by root would start out as root's, so both ids must be carried over from
    // the old file.
    test_support::GiveToUnprivilegedUser(path_);
    WriteRate(path_);
    EXPECT_EQ(StatOf(path_).st_uid, test_support::kNobodyId);
    EXPECT_EQ(StatOf(path_).st_gid, test_support::kNobodyId);
}

TEST_F(IniFileSafety, WritesThroughASymbolicLinkWhichStaysALink) {
    // The target lies in another directory, so the two listings show that neither the link's
    // folder nor the target's keeps a leftover. Replacing path_ itself would turn the link into a
    // regular file and leave the target old.
    const TempDir elsewhere;
    const std::string target = elsewhere.File("real.ini");
    WriteFile(target, kBefore);
    ASSERT_EQ(symlink(target.c_str(), path_.c_str()), 0);
    WriteRate(path_);
    EXPECT_TRUE(S_ISLNK(StatOf(path_, false).st_mode));
    EXPECT_EQ(ReadFile(target), kAfter);
    EXPECT_EQ(ListDirectory(elsewhere.Path()), std::vector<std::string>{"real.ini"});
    EXPECT_EQ(ListDirectory(dir_.Path()), std::vector<std::string>{"veltrane.vlt"});
}

TEST_F(IniFileSafety, FailsOnASymbolicLinkLoop) {
    const std::string other = dir_.File("other.vlt");
    ASSERT_EQ(symlink(other.c_str(), path_.c_str()), 0);
    ASSERT_EQ(symlink(path_.c_str(), other.c_str()), 0);
    EXPECT_EQ(ExpectWriteFailure(path_), "");
}

TEST_F(IniFileSafety, RewritesAHardLinkedFileInPlaceForAllItsNames) {
    const std::string twin = dir_.File("twin.vlt");
    WriteFile(path_, kBefore);
    ASSERT_EQ(link(path_.c_str(), twin.c_str()), 0);
    // Replacing the file would give path_ a new inode and leave the twin with the old bytes, so
    // here the inode must stay.
    const ino_t before = StatOf(path_).st_ino;
    WriteRate(path_);
    EXPECT_EQ(StatOf(path_).st_ino, before);
    EXPECT_EQ(ReadFile(twin), kAfter);
    WriteRate(path_, "17.5"); // shorter than before: the file must shrink too
    EXPECT_EQ(ReadFile(twin), kBefore);
    EXPECT_EQ(ListDirectory(dir_.Path()), (std::vector<std::string>{"twin.vlt", "veltrane.vlt"}));
}

TEST_F(IniFileSafety, CreatesNewFilesWithTheUsualMode) {
    // The umask belongs to the whole process, so it is put back right after the write; 0666 less
    // 022 gives the 0644 expected below.
    const mode_t old = umask(022);
    WriteRate(path_);
    umask(old);
    EXPECT_EQ(StatOf(path_).st_mode & 07777, 0644u);
}

// The permission cases need the kernel to say no, which it never does to root.
TEST_F(IniFileSafety, FailsOnAReadOnlyFileInAWritableDirectory) {
    WriteFile(path_, kBefore);
    // The user owns the directory and could rename a new file over the old one, so the refusal has
    // to come from the file's own mode.
    test_support::GiveToUnprivilegedUser(dir_.Path());
    test_support::GiveToUnprivilegedUser(path_);
    chmod(path_.c_str(), 0444);
    EXPECT_EQ(RunUnprivileged([&] { return ExpectWriteFailure(path_); }), "");
    EXPECT_EQ(ReadFile(path_), kBefore);
    EXPECT_EQ(ListDirectory(dir_.Path()), std::vector<std::string>{"veltrane.vlt"});
}

// A file with no write bit for anyone is read-only for every user, root included, as the
// read-only attribute is on Windows; whichever way the write would go, it is refused and
// the file keeps its bytes, its inode and its mode.
TEST_F(IniFileSafety, FailsOnAFileNoOneMayWriteEvenAsRoot) {
    const struct {
        const char* name;
        const char* linkName; // the name written through, beside the file
        bool hardLink;        // else a symbolic link
    } kWays[] = {{"the file itself", nullptr, false},
                 {"a hard link to it", "twin.vlt", true},
                 {"a symbolic link to it", "link.vlt", false}};
    for (const mode_t mode : {0444u, 0400u, 0440u, 0000u, 0555u}) {
        for (const auto& way : kWays) {
            // The mode prints in decimal, so 0444 appears as 292.
            SCOPED_TRACE("mode " + std::to_string(mode) + " (decimal) through " + way.name);
            // A new directory for each mode and way, as the link names would otherwise be taken
            // from the second mode on.
            const TempDir dir;
            const std::string file = dir.File("veltrane.vlt");
            const std::string written = way.linkName ? dir.File(way.linkName) : file;
            WriteFile(file, kBefore);
            if (way.linkName) {
                ASSERT_EQ(way.hardLink ? link(file.c_str(), written.c_str())
                                       : symlink("veltrane.vlt", written.c_str()),
                          0);
            }
            chmod(file.c_str(), mode);
            const ino_t before = StatOf(file).st_ino;
            EXPECT_EQ(ExpectWriteFailure(written), "");
            // Inode and mode are compared before the chmod below, which changes the mode only so
            // that the bytes can be read.
            EXPECT_EQ(StatOf(file).st_ino, before);
            EXPECT_EQ(StatOf(file).st_mode & 07777, mode);
            chmod(file.c_str(), 0600); // readable again where we are not root
            EXPECT_EQ(ReadFile(file), kBefore);
            EXPECT_EQ(ListDirectory(dir.Path()).size(), way.linkName ? 2u : 1u);
        }
    }
}

TEST_F(IniFileSafety, FailsOnSomeoneElsesFileInOurDirectory) {
    WriteFile(path_, kBefore);
    test_support::GiveToUnprivilegedUser(dir_.Path());
    chmod(path_.c_str(), 0644); // root's file: readable, not writable, yet replaceable
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to own a file in a directory the test user owns";
    // Renaming over a file asks for rights on the directory, not on the file, so the kernel alone
    // would not stop a replacement here; root still being the owner shows that none took place.
    EXPECT_EQ(RunUnprivileged([&] { return ExpectWriteFailure(path_); }), "");
    EXPECT_EQ(ReadFile(path_), kBefore);
    EXPECT_EQ(StatOf(path_).st_uid, 0u);
}

TEST_F(IniFileSafety, RewritesInPlaceWhereTheDirectoryTakesNoNewFile) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to make a directory the test user may not write";
    WriteFile(path_, kBefore);
    // Only the file is given away, not the directory: the user may write its bytes but cannot put
    // a temporary file beside it, which leaves rewriting in place.
    test_support::GiveToUnprivilegedUser(path_);
    const ino_t before = StatOf(path_).st_ino;
    EXPECT_EQ(RunUnprivileged([&]() -> std::string {
                  WriteRate(path_);
                  return "";
              }),
              "");
    EXPECT_EQ(ReadFile(path_), kAfter);
    EXPECT_EQ(StatOf(path_).st_ino, before);
    EXPECT_EQ(ListDirectory(dir_.Path()), std::vector<std::string>{"veltrane.vlt"});
}

TEST_F(IniFileSafety, FailsToCreateAFileInADirectoryWeMayNotWrite) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to make a directory the test user may not write";
    // With no file to rewrite and no right to add one to root's directory, both ways of writing
    // are closed.
    EXPECT_EQ(RunUnprivileged([&] { return ExpectWriteFailure(path_); }), "");
    EXPECT_EQ(ListDirectory(dir_.Path()), std::vector<std::string>{});
}

TEST_F(IniFileSafety, FailsOnWhatIsNoRegularFile) {
    ASSERT_EQ(mkdir(path_.c_str(), 0755), 0);
    EXPECT_EQ(ExpectWriteFailure(path_), "");
    const std::string fifo = dir_.File("veltrane.ini");
    // Opening a FIFO for writing normally blocks until a reader comes, so a writer that did not
    // rule it out could hang the test here.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    EXPECT_EQ(ExpectWriteFailure(fifo), "");
    // The null device accepts whatever is written, so without a check of the file type the write
    // would seem to succeed and the value would be lost.
    EXPECT_EQ(ExpectWriteFailure("/dev/null"), "");
}

TEST_F(IniFileSafety, RemovesTemporaryFilesThatADeadWriterLeft) {
    WriteFile(path_, kBefore);
    // Both names begin with the settings file's name after a dot, but only this one ends in
    // .vrutmp; the clean-up must go by more than the prefix, or it would delete the notes too.
    const std::string abandoned = dir_.File(".veltrane.vlt.abcdefgh.vrutmp");
    const std::string unrelated = dir_.File(".veltrane.vlt.notes");
    WriteFile(abandoned, "half a file");
    WriteFile(unrelated, "keep");
    WriteRate(path_);
    EXPECT_EQ(ListDirectory(dir_.Path()),
              (std::vector<std::string>{".veltrane.vlt.notes", "veltrane.vlt"}));
}

} // namespace
