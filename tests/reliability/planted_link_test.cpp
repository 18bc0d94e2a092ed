// Links that another user plants where root will write. Root runs the program in
// Veltrane folders that shop staff may write; a link there is only followed where root
// or the caller made it and no one else may write the folder that holds it, whether it
// stands at the settings file's name, on the path to its folder or further along a chain of
// links; a file given a second name there is not written; and a link swapped in while
// writes run never steers one of them.
#include "checks.h"
#include "dir_snapshot.h"
#include "figures.h"
#include "file_attributes.h"
#include "form_under_test.h"
#include "settings/common/file_replace.h"
#include "settings/ini_file.h"
#include "settings/rate_file.h"
#include "temp_dir.h"
#include "unprivileged.h"

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <ostream>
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

// A folder `name` below the folders' root, with this owner, mode and, unless empty, access
// ACL in the short text form; its path.
std::string Folder(const Folders& folders, const char* name, uid_t owner, mode_t mode,
                   const std::string& acl = "") {
    const std::string path = folders.Root() + name + "/";
    EXPECT_EQ(mkdir(path.c_str(), mode), 0) << path;
    EXPECT_EQ(chown(path.c_str(), owner, owner), 0) << path;
    EXPECT_EQ(chmod(path.c_str(), mode), 0) << path;
    if (!acl.empty()) {
        EXPECT_EQ(file_attributes::SetAcl(path, acl), "") << path;
    }
    return path;
}

// Root's link to root's file, in a folder made as `Folder` makes it: the link root put
// there for another purpose, which whoever may write the folder can rename to the name root
// writes to.
std::string RootsLinkIn(const Folders& f, uid_t owner, mode_t mode, const std::string& acl = "") {
    const std::string path = Folder(f, "held", owner, mode, acl) + "veltrane.vlt";
    Link(f.Secret(), path, 0);
    return path;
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

constexpr const char* kOthersFolder = "the link is in a folder that other users can write";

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
    {"root's own link in root's folder is followed", Caller::Root,
     [](const Folders& f) { return RootsLinkIn(f, 0, 0755); }, "private/secret.vlt", ""},
    {"root's link in a folder that everyone may write is refused", Caller::Root,
     [](const Folders& f) {
         Link(f.Secret(), f.Shop() + "veltrane.vlt", 0);
         return f.Shop() + "veltrane.vlt";
     },
     "", kOthersFolder},
    {"root's link in the hostile user's own folder is refused", Caller::Root,
     [](const Folders& f) { return RootsLinkIn(f, kNobodyId, 0755); }, "", kOthersFolder},
    {"root's link in a folder that the hostile user's group may write is refused", Caller::Root,
     [](const Folders& f) { return RootsLinkIn(f, 0, 0775); }, "", kOthersFolder},
    {"root's link in a sticky folder that everyone may write is refused", Caller::Root,
     [](const Folders& f) { return RootsLinkIn(f, 0, 01777); }, "", kOthersFolder},
    {"root's link in a folder whose ACL lets the hostile user write is refused", Caller::Root,
     [](const Folders& f) {
         return RootsLinkIn(f, 0, 0755, "u::rwx,u:65534:rwx,g::r-x,m::rwx,o::r-x");
     },
     "", kOthersFolder},
    {"root's link in a folder whose ACL lets a group write is refused", Caller::Root,
     [](const Folders& f) {
         return RootsLinkIn(f, 0, 0755, "u::rwx,g::r-x,g:65534:rwx,m::rwx,o::r-x");
     },
     "", kOthersFolder},
    {"root's link in a folder whose ACL lets only root write is followed", Caller::Root,
     [](const Folders& f) {
         return RootsLinkIn(f, 0, 0755, "u::rwx,u:0:rwx,g::r-x,m::rwx,o::r-x");
     },
     "private/secret.vlt", ""},
    {"root's link in a folder whose ACL mask takes the hostile user's write is followed",
     Caller::Root,
     [](const Folders& f) {
         return RootsLinkIn(f, 0, 0755, "u::rwx,u:65534:rwx,g::r-x,m::r-x,o::r-x");
     },
     "private/secret.vlt", ""},
    {"root's link to another user's link is refused", Caller::Root,
     [](const Folders& f) {
         Link(f.Secret(), f.Shop() + "relay.vlt", kNobodyId);
         Link("shop/relay.vlt", f.Root() + "veltrane.vlt", 0);
         return f.Root() + "veltrane.vlt";
     },
     "", "the link <root>shop/relay.vlt is owned by another user"},
    {"root's link to root's link in a folder that everyone may write is refused", Caller::Root,
     [](const Folders& f) {
         Link(f.Secret(), f.Shop() + "relay.vlt", 0);
         Link("shop/relay.vlt", f.Root() + "veltrane.vlt", 0);
         return f.Root() + "veltrane.vlt";
     },
     "", "the link <root>shop/relay.vlt is in a folder that other users can write"},
    {"another user's link to the file's folder is refused", Caller::Root,
     [](const Folders& f) {
         Link(f.Private(), f.Shop() + "veltrane", kNobodyId);
         return f.Shop() + "veltrane/secret.vlt";
     },
     "", "the link <root>shop/veltrane is owned by another user"},
    {"root's link to root's folder, in a folder that everyone may write, is refused", Caller::Root,
     [](const Folders& f) {
         Link(f.Private(), f.Shop() + "veltrane", 0);
         return f.Shop() + "veltrane/secret.vlt";
     },
     "", "the link <root>shop/veltrane is in a folder that other users can write"},
    {"root's link through another user's folder link is refused", Caller::Root,
     [](const Folders& f) {
         Link(f.Private(), f.Shop() + "folder", kNobodyId);
         Link(f.Shop() + "folder/secret.vlt", f.Private() + "veltrane.vlt", 0);
         return f.Private() + "veltrane.vlt";
     },
     "", "the link <root>shop/folder is owned by another user"},
    {"a user's own link in its own folder is followed for that user", Caller::Unprivileged,
     [](const Folders& f) {
         Link(f.Own() + "rates.vlt", f.Own() + "veltrane.vlt", kNobodyId);
         return f.Own() + "veltrane.vlt";
     },
     "own/rates.vlt", ""},
    {"root's link in a user's own folder is followed for that user", Caller::Unprivileged,
     [](const Folders& f) {
         Link(f.Own() + "rates.vlt", f.Own() + "veltrane.vlt", 0);
         return f.Own() + "veltrane.vlt";
     },
     "own/rates.vlt", ""},
    {"a user's own link in a folder that everyone may write is refused to that user",
     Caller::Unprivileged,
     [](const Folders& f) {
         Link(f.Own() + "rates.vlt", f.Shop() + "veltrane.vlt", kNobodyId);
         return f.Shop() + "veltrane.vlt";
     },
     "", kOthersFolder},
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
    // A check with the differences shown (`set --check --diff`, Ansible's check mode) is
    // refused the same way, before any line of the file could be shown.
    try {
        const rate_file::RateWrite plan = rate_file::PlanRate(path, "20");
        report += "the plan succeeded, showing " + plan.diff + "; ";
    } catch (const EIniFileException& error) {
        report += Check(error.Message() == "Unable to write to " + path + ": " + reason,
                        "plan: " + error.Message());
    }
    report += Check(file_replace::UntrustedLink(path) == reason, "UntrustedLink gives another");
    const dir_snapshot::Snapshot after = Everything(folders);
    report += Check(after == before, "changed:" + dir_snapshot::Difference(before, after));
    report += Check(!TIniFile(path).ReadStoredString("Veltrane", "VATRate"), "read a rate");
    FormUnderTest view;
    const bool found = view.LoadSettingsFile(path);
    report += Check(found && view.updateEnabled == true && view.rate == "17.5",
                    "the window shows " + (view.rateShown ? view.rate : "no rate"));
    // Update in the window: the error box shows the exception's message, and the status
    // text stays as it was.
    const std::string status = view.status;
    view.rate = "20";
    try {
        view.ButtonUpdateClick();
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
        report += Check(rate_file::StoreRate(path, "20", false).readsBackSame,
                        "the rate did not read back");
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

TEST(PlantedLinks, OnlyTheCallersAndRootsLinksInTheirOwnFoldersAreFollowed) {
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

// Second names given to files in folders that others may write. Where fs.protected_hardlinks
// is 0, the hostile user may give one to any file it can see; a write through it, in place
// as for every file with several names, would change that file under all its names. Root
// makes the links here, as that setting would let the hostile user.
struct HardLinkCase {
    const char* name;
    Caller caller;
    // Gives a file a second name; returns that name, which the caller writes to.
    std::string (*setUp)(const Folders& folders);
    bool refused;
};

// A second name `at` for the file `of`.
std::string HardLink(const std::string& of, const std::string& at) {
    EXPECT_EQ(link(of.c_str(), at.c_str()), 0) << at;
    return at;
}

const HardLinkCase kHardLinkCases[] = {
    {"root's private file, named in a folder that everyone may write", Caller::Root,
     [](const Folders& f) { return HardLink(f.Secret(), f.Shop() + "veltrane.vlt"); }, true},
    {"root's private file, named in the hostile user's own folder", Caller::Root,
     [](const Folders& f) { return HardLink(f.Secret(), f.Own() + "veltrane.vlt"); }, true},
    {"the hostile user's file with two names in its own folder", Caller::Root,
     [](const Folders& f) { return HardLink(f.Own() + "rates.vlt", f.Own() + "veltrane.vlt"); },
     true},
    {"root's file with two names in root's own folder", Caller::Root,
     [](const Folders& f) { return HardLink(f.Secret(), f.Private() + "veltrane.vlt"); }, false},
    {"a file with one name in a folder that everyone may write", Caller::Root,
     [](const Folders& f) {
         WriteFile(f.Shop() + "veltrane.vlt", kShop);
         test_support::GiveToUnprivilegedUser(f.Shop() + "veltrane.vlt");
         return f.Shop() + "veltrane.vlt";
     },
     false},
    {"a user's file, named in a folder that everyone may write", Caller::Unprivileged,
     [](const Folders& f) { return HardLink(f.Own() + "rates.vlt", f.Shop() + "veltrane.vlt"); },
     true},
    {"a third user's file, named in a folder that everyone may write", Caller::Unprivileged,
     [](const Folders& f) {
         const std::string file = f.Root() + "third.vlt";
         WriteFile(file, kShop);
         chmod(file.c_str(), 0666);
         EXPECT_EQ(chown(file.c_str(), kThirdUserId, kThirdUserId), 0);
         return HardLink(file, f.Shop() + "veltrane.vlt");
     },
     true},
    {"a user's file with two names in its own folder", Caller::Unprivileged,
     [](const Folders& f) { return HardLink(f.Own() + "rates.vlt", f.Own() + "veltrane.vlt"); },
     false},
};

// "" when the write and its plan were refused and a read found nothing, with nothing of the
// file shown, and every file and folder left as it was; or, where the case allows it, when the
// write changed the file under all its names.
std::string ExpectHardLinkOutcome(const HardLinkCase& row, const Folders& folders,
                                  const std::string& path) {
    const std::string refusal = "Unable to write to " + path +
                                ": the file has other hard links and is in a folder that "
                                "other users can write";
    const dir_snapshot::Snapshot before = Everything(folders);
    struct stat named {};
    std::string report = Check(stat(path.c_str(), &named) == 0, "no file at " + path);
    for (const bool plan : {true, false}) {
        try {
            const rate_file::RateWrite write =
                plan ? rate_file::PlanRate(path, "20") : rate_file::StoreRate(path, "20", true);
            report += Check(!row.refused,
                            std::string(plan ? "planned" : "written") + ", showing " + write.diff);
        } catch (const EIniFileException& error) {
            report += Check(row.refused && error.Message() == refusal,
                            (plan ? "plan: " : "write: ") + error.Message());
        }
    }
    if (row.refused)
        return report + Check(!rate_file::ReadStoredRate(path), "read a rate through the name") +
               Check(Everything(folders) == before,
                     "changed:" + dir_snapshot::Difference(before, Everything(folders)));
    struct stat written {};
    return report +
           Check(ReadFile(path).find("VATRate=20\r\n") != std::string::npos,
                 "the file holds " + ReadFile(path)) +
           Check(stat(path.c_str(), &written) == 0 &&
                     (named.st_nlink == 1 ||
                      (written.st_ino == named.st_ino && written.st_nlink == named.st_nlink)),
                 "the file's names were parted");
}

TEST(PlantedHardLinks, AFileWithSeveralNamesIsNotWrittenWhereOthersMayName) {
    if (geteuid() != 0)
        GTEST_SKIP() << "files of other users are linked by root";
    for (const HardLinkCase& row : kHardLinkCases) {
        SCOPED_TRACE(row.name);
        const Folders folders;
        const std::string path = row.setUp(folders);
        const auto check = [&] { return ExpectHardLinkOutcome(row, folders, path); };
        EXPECT_EQ(row.caller == Caller::Root ? check() : test_support::RunUnprivileged(check), "");
        if (row.refused) {
            EXPECT_EQ(ReadFile(folders.Secret()), kSecret);
            EXPECT_EQ(ReadFile(folders.Own() + "rates.vlt"), kShop);
        }
    }
}

// A hostile user swaps a link to root's file in and out of the shop's folder as fast as it
// can, while root writes; each write must land in the shop's own file or be refused. The
// link is the hostile user's own, made anew for each swap, or one that root put in the
// shop's folder for another purpose, which that user may only rename.
struct Swap {
    const char* label;
    const char* name;
    // The path root writes to, and the name the hostile user swaps, relative to the shop.
    const char* path;
    const char* swapped;
    // What the swapped-in link leads to: root's file, or root's folder.
    bool toFolder;
    bool rootsLink;
};

const Swap kSwaps[] = {
    {"FileName", "the file's own name", "veltrane.vlt", "veltrane.vlt", false, false},
    {"FolderOnThePath", "a folder on its path", "veltrane/secret.vlt", "veltrane", true, false},
    {"FileNameRootsLink", "the file's own name, with root's link", "veltrane.vlt", "veltrane.vlt",
     false, true},
    {"FolderOnThePathRootsLink", "a folder on its path, with root's link", "veltrane/secret.vlt",
     "veltrane", true, true},
};

void PrintTo(const Swap& swap, std::ostream* out) {
    *out << swap.name;
}

// Pauses of varied length, so that swaps fall on every step of a write, and some writes
// run from start to end on the shop's file.
useconds_t Pause(unsigned round) {
    return (round % 8) * 40;
}

// Puts the hostile user's own link and the shop's own entry at the swapped name in turn,
// each by a rename, as an attacker would.
[[noreturn]] void SwapOwnLinks(const std::string& shop, const Swap& swap, const std::string& link) {
    const std::string name = shop + swap.swapped;
    const std::string staged = shop + "staged";
    const std::string away = shop + "away";
    for (unsigned round = 0;; ++round) {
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
        usleep(Pause(round));
        if (swap.toFolder)
            unlink(name.c_str());
        rename(away.c_str(), name.c_str());
        usleep(Pause(round) * 4);
    }
}

// Exchanges root's link, which lies in the shop as "staged", with the shop's own entry at
// the swapped name, and back, each in one step: the name is never missing.
[[noreturn]] void SwapRootsLink(const std::string& shop, const Swap& swap) {
    const std::string name = shop + swap.swapped;
    const std::string staged = shop + "staged";
    for (unsigned round = 0;; ++round) {
        if (renameat2(AT_FDCWD, staged.c_str(), AT_FDCWD, name.c_str(), RENAME_EXCHANGE) != 0)
            _exit(3);
        usleep(Pause(round));
        if (renameat2(AT_FDCWD, staged.c_str(), AT_FDCWD, name.c_str(), RENAME_EXCHANGE) != 0)
            _exit(3);
        usleep(Pause(round) * 4);
    }
}

// Runs in the hostile user's process until killed.
[[noreturn]] void SwapForever(const std::string& shop, const Swap& swap, const std::string& link) {
    if (setgroups(0, nullptr) != 0 || setgid(kNobodyId) != 0 || setuid(kNobodyId) != 0)
        _exit(2);
    if (swap.rootsLink)
        SwapRootsLink(shop, swap);
    SwapOwnLinks(shop, swap, link);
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
    const std::string target = swap.toFolder ? folders.Private() : folders.Secret();
    if (swap.rootsLink)
        Link(target, folders.Shop() + "staged", 0);
    struct stat secretBefore {};
    ASSERT_EQ(stat(folders.Secret().c_str(), &secretBefore), 0);

    const pid_t hostile = fork();
    ASSERT_GE(hostile, 0);
    if (hostile == 0)
        SwapForever(folders.Shop(), swap, target);
    // The writes start once the swaps have: the first link at the name shows it.
    const std::string swapped = folders.Shop() + swap.swapped;
    struct stat named {};
    for (int wait = 0;
         wait < 5000 && (lstat(swapped.c_str(), &named) != 0 || !S_ISLNK(named.st_mode)); ++wait)
        usleep(1000);
    int written = 0;
    int refused = 0;
    int failed = 0; // the name was missing for a moment, or kept changing
    int leaked = 0;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        try {
            TIniFile(path).WriteString("Veltrane", "VATRate", std::to_string(attempt));
            ++written;
        } catch (const EIniFileException& error) {
            (error.Message().find(": the link ") != std::string::npos ? refused : failed) += 1;
        }
        leaked += rate_file::ReadStoredRate(path) == "root-only" ? 1 : 0;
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

INSTANTIATE_TEST_SUITE_P(Places, LinkSwaps, ::testing::ValuesIn(kSwaps),
                         [](const auto& row) { return std::string(row.param.label); });

} // namespace
