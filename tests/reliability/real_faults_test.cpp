// Writes that meet real trouble rather than injected faults: a full file system, a file
// size limit, devices where a settings file should be, and a file that changes between
// the moment the window loads it and the moment the user presses Update.
#include "checks.h"
#include "child_process.h"
#include "figures.h"
#include "file_attributes.h"
#include "form_under_test.h"
#include "settings/ini_file.h"
#include "status_texts.h"
#include "temp_dir.h"
#include "unprivileged.h"

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using child_process::RunInChild;
using test_support::Check;
using test_support::ExpectWriteFailure;
using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

// About 64 kB, so that a copy of it needs many blocks.
std::string SettingsWithRate(const std::string& rate) {
    std::string text;
    for (int line = 0; line < 1000; ++line)
        text += "; line " + std::to_string(line) + " of the notes kept above the rate\r\n";
    return text + "[Veltrane]\r\nVATRate=" + rate + "\r\n[After]\r\nX=1\r\n";
}

// "" when writing "20" succeeds; else the error.
std::string ExpectWriteSuccess(const std::string& path) {
    try {
        TIniFile(path).WriteString("Veltrane", "VATRate", "20");
        return "";
    } catch (const EIniFileException& error) {
        return error.what();
    }
}

// A file in `directory` that cannot take a new copy of itself: the space is gone.
struct CrowdedFile {
    std::string directory;
    bool hardLinked;

    std::string Path() const { return directory + "veltrane.vlt"; }
    void Create() const {
        WriteFile(Path(), SettingsWithRate("17.5"));
        if (hardLinked)
            link(Path().c_str(), (directory + "twin.vlt").c_str());
    }
    std::vector<std::string> Names() const {
        if (hardLinked)
            return {"twin.vlt", "veltrane.vlt"};
        return {"veltrane.vlt"};
    }
};

// In place, only growth needs space: the rate grows by more than a block.
const std::string kLongRate = std::string(9000, '9');

// "" when a write fails and leaves the file and its directory as they were.
std::string ExpectUntouchedAfterFailure(const CrowdedFile& file, std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return ExpectWriteFailure(file.Path(), kLongRate) +
           Check(ReadFile(file.Path()) == SettingsWithRate("17.5"), "the file changed") +
           Check(test_support::ListDirectory(file.directory) == names, "debris left");
}

std::string ExpectWriteSucceeds(const CrowdedFile& file) {
    TIniFile(file.Path()).WriteString("Veltrane", "VATRate", kLongRate);
    return Check(ReadFile(file.Path()) == SettingsWithRate(kLongRate), "the write was wrong");
}

// Fills the file system that holds `path` to its last byte.
void FillUp(const std::string& path) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    const std::string chunk(4096, 'x');
    while (write(fd, chunk.data(), chunk.size()) > 0) {
    }
    close(fd);
}

// In the child: a private tmpfs of 256 kB mounted on `directory`, or why there is none.
std::string MountSmallTmpfs(const std::string& directory) {
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr))
        return "skip: no private mount namespace here";
    // Only root may write it, as a fresh tmpfs would let everyone: a hard-linked file in a
    // folder others may write is refused before any space is asked for.
    if (mount("tmpfs", directory.c_str(), "tmpfs", 0, "size=256k,mode=0700") != 0)
        return "skip: tmpfs cannot be mounted here";
    return "";
}

class FullDisk : public ::testing::TestWithParam<bool> {
protected:
    void ExpectInChild(const std::function<std::string()>& check) {
        const std::string report = RunInChild(check);
        if (report.starts_with("skip: "))
            GTEST_SKIP() << report.substr(6);
        EXPECT_EQ(report, "");
    }

    TempDir directory_;
    CrowdedFile file_{directory_.Path(), GetParam()};
};

TEST_P(FullDisk, AFullFileSystemFailsTheWriteAndLeavesTheFile) {
    ExpectInChild([&] {
        if (std::string problem = MountSmallTmpfs(directory_.Path()); !problem.empty())
            return problem;
        file_.Create();
        FillUp(directory_.File("filler"));
        std::vector<std::string> names = file_.Names();
        names.push_back("filler");
        const std::string report = ExpectUntouchedAfterFailure(file_, names);
        unlink(directory_.File("filler").c_str());
        return report + ExpectWriteSucceeds(file_);
    });
    if (IsSkipped())
        return;
    ReportFigure(std::string("full file system (256 kB tmpfs), file ") +
                 (GetParam() ? "rewritten in place" : "replaced whole") +
                 ": write refused, file untouched, no debris; succeeded once space was free");
}

TEST_P(FullDisk, AFileSizeLimitFailsTheWriteAndLeavesTheFile) {
    ExpectInChild([&] {
        file_.Create();
        signal(SIGXFSZ, SIG_IGN); // report EFBIG instead of killing
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        const rlim_t unlimited = limit.rlim_cur;
        limit.rlim_cur = SettingsWithRate("17.5").size();
        setrlimit(RLIMIT_FSIZE, &limit);
        const std::string report = ExpectUntouchedAfterFailure(file_, file_.Names());
        limit.rlim_cur = unlimited;
        setrlimit(RLIMIT_FSIZE, &limit);
        return report + ExpectWriteSucceeds(file_);
    });
    ReportFigure(std::string("file size limit (RLIMIT_FSIZE), file ") +
                 (GetParam() ? "rewritten in place" : "replaced whole") +
                 ": write refused, file untouched, no debris; succeeded once lifted");
}

INSTANTIATE_TEST_SUITE_P(Files, FullDisk, ::testing::Bool(), [](const auto& row) {
    return std::string(row.param ? "HardLinkedRewrittenInPlace" : "ReplacedWhole");
});

// Who may write what. The kernel enforces a mode only on users other than root; a file
// that no one may write (no write bit at all) is refused to root as well, as the
// read-only attribute binds every user on Windows; the immutable and append-only flags
// bind everyone.
// The name the write is given: the file's own, or a link beside it.
enum class Way { Itself, HardLink, SymbolicLink };

struct Permissions {
    const char* name;
    mode_t fileMode;
    bool usersFile;         // owned by the unprivileged user, else by root
    bool directoryWritable; // by the unprivileged user; root may write any
    unsigned flags;         // attribute flags of the file (FS_*_FL)
    Way way;
    bool writable; // by the unprivileged user (in place where the directory is not its)
    bool writableByRoot;
};

constexpr unsigned kImmutable = FS_IMMUTABLE_FL;
constexpr unsigned kAppendOnly = FS_APPEND_FL;

const Permissions kPermissions[] = {
    {"read-only file (0444) in a writable directory", 0444, true, true, 0, Way::Itself, false,
     false},
    {"file only its owner may read (0400)", 0400, true, true, 0, Way::Itself, false, false},
    {"file without any permission (0000)", 0000, true, true, 0, Way::Itself, false, false},
    {"read-only file through a hard link", 0444, true, true, 0, Way::HardLink, false, false},
    {"read-only file through a symbolic link", 0444, true, true, 0, Way::SymbolicLink, false,
     false},
    {"writable file in a read-only directory", 0644, true, false, 0, Way::Itself, true, true},
    {"read-only file in a read-only directory", 0444, true, false, 0, Way::Itself, false, false},
    {"writable file of another user (0644)", 0644, false, true, 0, Way::Itself, false, true},
    {"immutable file", 0666, true, true, kImmutable, Way::Itself, false, false},
    {"immutable file through a hard link", 0666, true, true, kImmutable, Way::HardLink, false,
     false},
    {"append-only file", 0666, true, true, kAppendOnly, Way::Itself, false, false},
    {"append-only file through a symbolic link", 0666, true, true, kAppendOnly, Way::SymbolicLink,
     false, false},
    {"append-only file in a read-only directory", 0666, true, false, kAppendOnly, Way::Itself,
     false, false},
};

// Gives the file in `directory` the row's owner, mode, link and flags; the name to write
// through, or why the row cannot be set up.
std::string SetUpPermissions(const Permissions& row, bool asRoot, const std::string& directory,
                             std::string& problem) {
    const std::string path = directory + "veltrane.vlt";
    WriteFile(path, SettingsWithRate("17.5"));
    chmod(path.c_str(), row.fileMode);
    if (row.usersFile)
        test_support::GiveToUnprivilegedUser(path);
    // Not for root: a link of any kind in a folder that another user may write is refused
    // to root before the file's own permissions are looked at.
    if (row.directoryWritable && !asRoot)
        test_support::GiveToUnprivilegedUser(directory);
    std::string written = path;
    if (row.way == Way::HardLink && link(path.c_str(), (written = directory + "twin.vlt").c_str()))
        problem = "hard link failed";
    if (row.way == Way::SymbolicLink &&
        symlink("veltrane.vlt", (written = directory + "link.vlt").c_str()))
        problem = "symbolic link failed";
    if (row.flags && problem.empty())
        problem = file_attributes::ChangeFlags(path, row.flags);
    return written;
}

// In a child: sets up the row's file in `scratch` (or on a file system that keeps the
// row's flags), has `asRoot` or the unprivileged user write it, and checks that the file
// came out as expected with nothing left beside it.
std::string TryPermissions(const Permissions& row, bool asRoot, const std::string& scratch) {
    const std::string directory =
        row.flags ? file_attributes::FlagCapableDirectory(scratch) : scratch;
    if (directory.starts_with("skip: "))
        return directory;
    std::string problem;
    const std::string written = SetUpPermissions(row, asRoot, directory, problem);
    if (!problem.empty())
        return "setting up: " + problem;
    const std::string path = directory + "veltrane.vlt";
    const bool writable = asRoot ? row.writableByRoot : row.writable;
    const auto write = [&] {
        return writable ? ExpectWriteSuccess(written) : ExpectWriteFailure(written);
    };
    struct stat before {};
    stat(path.c_str(), &before);
    const std::string outcome = asRoot ? write() : test_support::RunUnprivileged(write);
    struct stat after {};
    stat(path.c_str(), &after);
    const std::size_t names = test_support::ListDirectory(directory).size();
    file_attributes::ChangeFlags(path, 0, row.flags);
    return outcome +
           Check(ReadFile(path) == SettingsWithRate(writable ? "20" : "17.5"), "wrong content") +
           Check(writable || (after.st_ino == before.st_ino && after.st_mode == before.st_mode),
                 "the refused file was replaced or its mode changed") +
           Check(names == (row.way == Way::Itself ? 1u : 2u), "debris left");
}

TEST(Permissions, AreRespectedWithTheFileWholeAndNoDebris) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to set up files another user owns";
    int tried = 0;
    std::string skipped;
    for (const bool asRoot : {true, false}) {
        for (const Permissions& row : kPermissions) {
            SCOPED_TRACE(std::string(row.name) + (asRoot ? ", as root" : ", as another user"));
            const TempDir directory;
            const std::string report =
                RunInChild([&] { return TryPermissions(row, asRoot, directory.Path()); });
            if (report.starts_with("skip: ")) {
                skipped = "; flags not tried: " + report.substr(6);
                continue;
            }
            EXPECT_EQ(report, "");
            ++tried;
        }
    }
    ReportFigure("permissions: " + std::to_string(tried) +
                 " cases as root and as an unprivileged user, each refused with the file, its "
                 "inode and mode untouched or, where the user may write the file, written" +
                 skipped);
}

// Devices where a settings file should be: they are no settings file, reading them gives
// the default at once, and a write fails without a byte reaching them. As an unprivileged
// user, so that not even a faulty write could replace anything in /dev.
TEST(Devices, ReadAsMissingAndRefuseWrites) {
    const TempDir directory;
    int tried = 0;
    for (const char* device : {"/dev/full", "/dev/null", "/dev/zero"}) {
        if (access(device, F_OK) != 0)
            continue;
        SCOPED_TRACE(device);
        const std::string link = directory.File("veltrane.vlt");
        unlink(link.c_str());
        ASSERT_EQ(symlink(device, link.c_str()), 0);
        for (const std::string& path : {std::string(device), link}) {
            EXPECT_EQ(test_support::RunUnprivileged([&] {
                          return Check(TIniFile(path).ReadString("Veltrane", "VATRate", "17.5") ==
                                           "17.5",
                                       "read something") +
                                 ExpectWriteFailure(path);
                      }),
                      "");
            ++tried;
        }
        EXPECT_EQ(std::filesystem::read_symlink(link), device);
    }
    ReportFigure("devices: " + std::to_string(tried) +
                 " device paths and links to devices read as the default and refused writes");
}

// How the file changes after the window loaded it and before Update is pressed.
struct Change {
    const char* name;
    void (*apply)(const std::string& directory, const std::string& path);
    bool updateSucceeds;
};

const Change kChanges[] = {
    {"replaced by a directory",
     [](const std::string&, const std::string& path) {
         unlink(path.c_str());
         mkdir(path.c_str(), 0755);
     },
     false},
    {"deleted", [](const std::string&, const std::string& path) { unlink(path.c_str()); }, true},
    {"replaced by a FIFO",
     [](const std::string&, const std::string& path) {
         unlink(path.c_str());
         mkfifo(path.c_str(), 0644);
     },
     false},
    {"replaced by a symbolic link loop",
     [](const std::string&, const std::string& path) {
         unlink(path.c_str());
         symlink(path.c_str(), path.c_str());
     },
     false},
    {"removed with its directory",
     [](const std::string& directory, const std::string& path) {
         unlink(path.c_str());
         rmdir(directory.c_str());
     },
     false},
};

// Loads the file as the window does, applies the change, presses Update; "" when the
// outcome is the expected one.
std::string LoadChangeAndUpdate(const Change& change, const std::string& directory) {
    const std::string path = directory + "veltrane.vlt";
    WriteFile(path, SettingsWithRate("17.5"));
    FormUnderTest view;
    if (!view.LoadSettingsFile(path))
        return "the file was not loaded";
    const std::string loadedStatus = view.status;
    change.apply(directory, path);
    view.rate = "20";
    try {
        view.ButtonUpdateClick();
    } catch (const EIniFileException& error) {
        return Check(!change.updateSucceeds, "the update failed") +
               Check(error.what() == "Unable to write to " + path, error.what()) +
               Check(view.status == loadedStatus, "the status changed");
    }
    return Check(change.updateSucceeds, "the update succeeded") +
           Check(view.status == status_texts::kUpdated, "status: " + view.status) +
           Check(ReadFile(path) == "[Veltrane]\r\nVATRate=20\r\n", "the new file is wrong");
}

TEST(ChangedBetweenLoadAndUpdate, FailsSafelyOrWritesTheFileAfresh) {
    for (const Change& change : kChanges) {
        SCOPED_TRACE(change.name);
        const TempDir parent;
        const std::string directory = parent.File("program/");
        ASSERT_EQ(mkdir(directory.c_str(), 0755), 0);
        EXPECT_EQ(RunInChild([&] { return LoadChangeAndUpdate(change, directory); }, 30), "");
        const std::vector<std::string> left = test_support::ListDirectory(parent.Path());
        if (!left.empty()) {
            EXPECT_EQ(test_support::ListDirectory(directory),
                      std::vector<std::string>{"veltrane.vlt"});
        }
    }
    ReportFigure("file changed between load and update: " + std::to_string(std::size(kChanges)) +
                 " kinds of change, each failed with the file left as it was, or (deleted) "
                 "wrote the file afresh");
}

} // namespace
