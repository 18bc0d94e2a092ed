// Symbolic links that another user plants where root will write. Root runs the program in
// Veltrane folders that shop staff may write; a link there is only followed where root
// or the caller made it, whether it stands at the settings file's name, on the path to its
// folder or further along a chain of links, and a link swapped in while writes run never
// steers one of them.
#include "checks.h"
#include "dir_snapshot.h"
#include "fake_window.h"
#include "figures.h"
#include "settings/common/file_replace.h"
#include "settings/ini_file.h"
#include "settings/rate_file.h"
#include "temp_dir.h"
#include "unprivileged.h"

#include <csignal>
#include <cstdio>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using test_support::Check;
using test_support::kNobodyId;
using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

// A user who is neither root nor the unprivileged caller.
constexpr uid_t kThirdUserId = 65533;

const std::string kSecret = "[Veltrane]\r\nVATRate=root-only\r\n; root's own file\r\n";
const std::string kShop = "[Veltrane]\r\nVATRate=17.5\r\n";

// The folders of one case: root's private folder, which no one else may enter, holding
// root's file; the shop's folder, which everyone may write; and a folder of the
// unprivileged user's own.
class Folders {
public:
    Folders() {
        chmod(root_.Path().c_str(), 0755);
        mkdir(Private().c_str(), 0700);
        mkdir(Shop().c_str(), 0777);
        chmod(Shop().c_str(), 0777);
        mkdir(Own().c_str(), 0755);
        test_support::GiveToUnprivilegedUser(Own());
        WriteFile(Secret(), kSecret);
        chmod(Secret().c_str(), 0600);
        WriteFile(Own() + "rates.vlt", kShop);
        test_support::GiveToUnprivilegedUser(Own() + "rates.vlt");
    }

    std::string Private() const { return root_.File("private/"); }
    std::string Shop() const { return root_.File("shop/"); }
    std::string Own() const { return root_.File("own/"); }
    std::string Secret() const { return Private() + "secret.vlt"; }
    const std::string& Root() const { return root_.Path(); }

private:
    TempDir root_;
};

// A link at `at` to `to`, made by root and then given to `owner`.
void Link(const std::string& to, const std::string& at, uid_t owner) {
    ASSERT_EQ(symlink(to.c_str(), at.c_str()), 0) << at;
    ASSERT_EQ(lchown(at.c_str(), owner, owner), 0) << at;
}

enum class Caller { Root, Unprivileged };

struct TrustCase {
    const char* name;
    Caller caller;
    // Lays the case out; returns the path that the caller writes to.
    std::string (*setUp)(const Folders& folders);
    // Where the write lands, relative to the folders' root; "" where it must be refused.
    const char* written;
    // The refusal's reason: with "<root>" standing for the folders' root.
    const char* reason;
};

const TrustCase kTrustCases[] = {
    {"another user's link at the file's name is refused", Caller::Root,
     [](const Folders& f) {
         Link(f.Secret(), f.Shop() + "veltrane.vlt", kNobodyId);
         return f.Shop() + "veltrane.vlt";
     },
     "", "the link is owned by another user"},
    {"another user's link to a missing file of root's is refused, and found", Caller::Root,
     [](const Folders& f) {
         Link(f.Private() + "missing.vlt", f.Shop() + "veltrane.vlt", kNobodyId);
         return f.Shop() + "veltrane.vlt";
     },
     "", "the link is owned by another user"},
    {"root's own link is followed", Caller::Root,
     [](const Folders& f) {
         Link(f.Secret(), f.Shop() + "veltrane.vlt", 0);
         return f.Shop() + "veltrane.vlt";
     },
     "private/secret.vlt", ""},
    {"root's link to another user's link is refused", Caller::Root,
     [](const Folders& f) {
         Link(f.Secret(), f.Shop() + "relay.vlt", kNobodyId);
         Link("relay.vlt", f.Shop() + "veltrane.vlt", 0);
         return f.Shop() + "veltrane.vlt";
     },
     "", "the link <root>shop/relay.vlt is owned by another user"},
    {"another user's link to the file's folder is refused", Caller::Root,
     [](const Folders& f) {
         Link(f.Private(), f.Shop() + "veltrane", kNobodyId);
         return f.Shop() + "veltrane/secret.vlt";
     },
     "", "the link <root>shop/veltrane is owned by another user"},
    {"root's link through another user's folder link is refused", Caller::Root,
     [](const Folders& f) {
         Link(f.Private(), f.Shop() + "folder", kNobodyId);
         Link(f.Shop() + "folder/secret.vlt", f.Private() + "veltrane.vlt", 0);
         return f.Private() + "veltrane.vlt";
     },
     "", "the link <root>shop/folder is owned by another user"},
    {"a user's own link is followed for that user", Caller::Unprivileged,
     [](const Folders& f) {
         Link(f.Own() + "rates.vlt", f.Shop() + "veltrane.vlt", kNobodyId);
         return f.Shop() + "veltrane.vlt";
     },
     "own/rates.vlt", ""},
    {"root's link is followed for a user", Caller::Unprivileged,
     [](const Folders& f) {
         Link(f.Own() + "rates.vlt", f.Shop() + "veltrane.vlt", 0);
         return f.Shop() + "veltrane.vlt";
     },
     "own/rates.vlt", ""},
    {"a third user's link is refused to a user", Caller::Unprivileged,
     [](const Folders& f) {
         Link(f.Own() + "rates.vlt", f.Shop() + "veltrane.vlt", kThirdUserId);
         return f.Shop() + "veltrane.vlt";
     },
     "", "the link is owned by another user"},
};

std::string Replaced(std::string text, const std::string& root) {
    const std::size_t at = text.find("<root>");
    return at == std::string::npos ? text : text.replace(at, 6, root);
}

// Everything in the folders that the caller may see.
dir_snapshot::Snapshot Everything(const Folders& folders) {
    dir_snapshot::Snapshot all;
    for (const std::string& folder : {folders.Shop(), folders.Own(), folders.Private()}) {
        if (access(folder.c_str(), R_OK | X_OK) != 0)
            continue;
        for (auto& [name, description] : dir_snapshot::Take(folder))
            all[folder + name] = std::move(description);
    }
    return all;
}

// "" when the refused write left every file and folder as it was, and reading the file
// showed nothing of what the link leads to while the window still finds the file.
std::string ExpectRefused(const TrustCase& row, const Folders& folders, const std::string& path) {
    const std::string reason = Replaced(row.reason, folders.Root());
    const dir_snapshot::Snapshot before = Everything(folders);
    std::string report;
    try {
        TIniFile(path).WriteString("Veltrane", "VATRate", "20");
        report += "the write succeeded; ";
    } catch (const EIniFileException& error) {
        report += Check(error.Message() == "Unable to write to " + path + ": " + reason,
                        "message: " + error.Message());
    }
    report += Check(file_replace::UntrustedLink(path) == reason, "UntrustedLink gives another");
    const dir_snapshot::Snapshot after = Everything(folders);
    report += Check(after == before, "changed:" + dir_snapshot::Difference(before, after));
    report += Check(!TIniFile(path).ReadStoredString("Veltrane", "VATRate"), "read a rate");
    FakeWindow view;
    const bool found = view.Load(path);
    report += Check(found && view.updateEnabled == true && view.rate == "17.5",
                    "the window shows " + (view.rateShown ? view.rate : "no rate"));
    // Update in the window: the error box shows the exception's message, and the status
    // text stays as it was.
    const std::string status = view.status;
    view.rate = "20";
    try {
        view.Update(view.settingsFile);
        report += "Update succeeded; ";
    } catch (const EIniFileException& error) {
        report += Check(error.Message() == "Unable to write to " + path + ": " + reason,
                        "Update: " + error.Message());
    }
    report += Check(view.status == status, "status after Update: " + view.status);
    report += Check(Everything(folders) == before, "changed by Update");
    return report;
}

std::string ExpectWritten(const TrustCase& row, const Folders& folders, const std::string& path) {
    std::string report = Check(!file_replace::UntrustedLink(path), "taken for untrusted");
    try {
        report += Check(rate_file::WriteRate(path, "20"), "the rate did not read back");
    } catch (const EIniFileException& error) {
        return report + "refused: " + error.Message();
    }
    const std::string written = folders.Root() + row.written;
    const std::string content = ReadFile(written);
    report += Check(content.find("VATRate=20\r\n") != std::string::npos, "target holds " + content);
    struct stat status {};
    report +=
        Check(lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode), "the link is gone");
    return report;
}

TEST(PlantedLinks, OnlyTheCallersAndRootsLinksAreFollowed) {
    if (geteuid() != 0)
        GTEST_SKIP() << "links of other users are made by root";
    for (const TrustCase& row : kTrustCases) {
        SCOPED_TRACE(row.name);
        const Folders folders;
        const std::string path = row.setUp(folders);
        auto check = [&] {
            return *row.written ? ExpectWritten(row, folders, path)
                                : ExpectRefused(row, folders, path);
        };
        EXPECT_EQ(row.caller == Caller::Root ? check() : test_support::RunUnprivileged(check), "");
        if (!*row.written) {
            EXPECT_EQ(ReadFile(folders.Secret()), kSecret);
        }
    }
}

// A hostile user swaps a link to root's file in and out of the shop's folder as fast as it
// can, while root writes; each write must land in the shop's own file or be refused.
struct Swap {
    const char* name;
    // The path root writes to, and the name the hostile user swaps, relative to the shop.
    const char* path;
    const char* swapped;
    // What the swapped-in link leads to: root's file, or root's folder.
    bool toFolder;
};

const Swap kSwaps[] = {
    {"the file's own name", "veltrane.vlt", "veltrane.vlt", false},
    {"a folder on its path", "veltrane/secret.vlt", "veltrane", true},
};

// Runs in the hostile user's process until killed: puts the link and the shop's own entry
// at the swapped name in turn, each by a rename, as an attacker would.
[[noreturn]] void SwapForever(const std::string& shop, const Swap& swap, const std::string& link) {
    if (setgroups(0, nullptr) != 0 || setgid(kNobodyId) != 0 || setuid(kNobodyId) != 0)
        _exit(2);
    const std::string name = shop + swap.swapped;
    const std::string staged = shop + "staged";
    const std::string away = shop + "away";
    for (unsigned round = 0;; ++round) {
        // Pauses of varied length, so that swaps fall on every step of a write, and some
        // writes run from start to end on the shop's file.
        const useconds_t pause = (round % 8) * 40;
        // Each entry is made before its turn, so that the swaps follow each other closely.
        if (!swap.toFolder)
            WriteFile(away, kShop);
        unlink(staged.c_str());
        if (symlink(link.c_str(), staged.c_str()) != 0)
            _exit(3);
        // A folder is never renamed over a link, nor a link over a folder: the folder
        // steps aside while the link stands in its place.
        if (swap.toFolder)
            rename(name.c_str(), away.c_str());
        rename(staged.c_str(), name.c_str());
        usleep(pause);
        if (swap.toFolder)
            unlink(name.c_str());
        rename(away.c_str(), name.c_str());
        usleep(pause * 4);
    }
}

class LinkSwaps : public ::testing::TestWithParam<Swap> {};

TEST_P(LinkSwaps, NeverSteerAWriteOrARead) {
    if (geteuid() != 0)
        GTEST_SKIP() << "the hostile user is another user than root";
    constexpr int kTries = 400;
    const Swap& swap = GetParam();
    const Folders folders;
    const std::string path = folders.Shop() + swap.path;
    if (swap.toFolder) {
        mkdir(path.substr(0, path.rfind('/')).c_str(), 0777);
        test_support::GiveToUnprivilegedUser(path.substr(0, path.rfind('/')));
    }
    WriteFile(path, kShop);
    test_support::GiveToUnprivilegedUser(path);
    struct stat secretBefore {};
    ASSERT_EQ(stat(folders.Secret().c_str(), &secretBefore), 0);

    const pid_t hostile = fork();
    ASSERT_GE(hostile, 0);
    if (hostile == 0)
        SwapForever(folders.Shop(), swap, swap.toFolder ? folders.Private() : folders.Secret());
    int written = 0;
    int refused = 0;
    int failed = 0; // the name was missing for a moment, or kept changing
    int leaked = 0;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        try {
            TIniFile(path).WriteString("Veltrane", "VATRate", std::to_string(attempt));
            ++written;
        } catch (const EIniFileException& error) {
            (error.Message().ends_with("owned by another user") ? refused : failed) += 1;
        }
        leaked += rate_file::ReadRate(path) == "root-only" ? 1 : 0;
    }
    kill(hostile, SIGKILL);
    int status = 0;
    waitpid(hostile, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status)) << "the hostile process ended by itself: " << status;

    struct stat secretAfter {};
    ASSERT_EQ(stat(folders.Secret().c_str(), &secretAfter), 0);
    const bool untouched =
        ReadFile(folders.Secret()) == kSecret && secretAfter.st_ino == secretBefore.st_ino &&
        secretAfter.st_mtim.tv_sec == secretBefore.st_mtim.tv_sec &&
        secretAfter.st_mtim.tv_nsec == secretBefore.st_mtim.tv_nsec &&
        test_support::ListDirectory(folders.Private()) == std::vector<std::string>{"secret.vlt"};
    EXPECT_TRUE(untouched) << "root's file or folder changed; it holds "
                           << ReadFile(folders.Secret());
    EXPECT_EQ(leaked, 0) << "reads that showed root's rate";
    EXPECT_EQ(written + refused + failed, kTries);
    ReportFigure("planted link swapped at " + std::string(swap.name) + ": " +
                 std::to_string(kTries) + " writes by root, " + std::to_string(written) +
                 " into the shop's file, " + std::to_string(refused) + " refused for the link, " +
                 std::to_string(failed) + " failed on a name that vanished; root's file " +
                 (untouched ? "untouched" : "CHANGED") + ", " + std::to_string(leaked) +
                 " reads showed its rate");
}

INSTANTIATE_TEST_SUITE_P(Places, LinkSwaps, ::testing::ValuesIn(kSwaps), [](const auto& row) {
    return row.index == 0 ? std::string("FileName") : std::string("FolderOnThePath");
});

} // namespace
