// A write keeps everything that belongs to the file besides the one entry: its mode,
// owner and group, access ACL, extended attributes and attribute flags, whichever way it
// writes (a new file renamed over the old one, or the old file rewritten in place). Where a
// new file could not carry all of it, the write goes in place instead of dropping some.
#include "checks.h"
#include "child_process.h"
#include "figures.h"
#include "file_attributes.h"
#include "settings/ini_file.h"
#include "temp_dir.h"
#include "unprivileged.h"

#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using test_support::Check;
using test_support::GiveToUnprivilegedUser;
using test_support::kNobodyId;
using test_support::TempDir;

const std::string kBefore = "; keep me\r\n[Veltrane]\r\nVATRate=17.5\r\n";
const std::string kAfter = "; keep me\r\n[Veltrane]\r\nVATRate=20\r\n";
constexpr unsigned kChattrFlags = FS_NODUMP_FL | FS_NOATIME_FL;

struct MetadataCase {
    const char* name;
    // Gives the file what the case is about; "" or why that cannot be done here.
    std::string (*setUp)(const std::string& path);
    bool unprivileged; // written by the unprivileged user, in a directory of its own
    bool replaced;     // alone in its directory, the file is replaced rather than rewritten
};

// The first of the problems met while setting a case up, or "".
std::string FirstProblem(std::initializer_list<std::string> problems) {
    for (const std::string& problem : problems) {
        if (!problem.empty())
            return problem;
    }
    return "";
}

std::string NeedsRoot() {
    return geteuid() == 0 ? "" : "needs root to set this up";
}

std::string Chown(const std::string& path, unsigned owner, unsigned group) {
    if (!NeedsRoot().empty())
        return NeedsRoot();
    return chown(path.c_str(), owner, group) == 0 ? "" : "chown failed";
}

const MetadataCase kCases[] = {
    {"ACL granting a named user write (mode 0660 as its mask)",
     [](const std::string& path) {
         return file_attributes::SetAcl(path, "u::rw-,u:65534:rw-,g::r--,m::rw-,o::---");
     },
     false, true},
    {"ACL whose mask holds a named user to reading",
     [](const std::string& path) {
         return file_attributes::SetAcl(path, "u::rw-,u:65534:rw-,g::r--,m::r--,o::r--");
     },
     false, true},
    {"user attribute",
     [](const std::string& path) {
         return file_attributes::SetAttribute(path, "user.origin", "set by hand");
     },
     false, true},
    {"owner and group of another user",
     [](const std::string& path) {
         chmod(path.c_str(), 0604);
         return Chown(path, kNobodyId, kNobodyId);
     },
     false, true},
    {"trusted attribute, as root",
     [](const std::string& path) {
         return FirstProblem(
             {NeedsRoot(), file_attributes::SetAttribute(path, "trusted.origin", "root's")});
     },
     false, true},
    {"security attribute, as root",
     [](const std::string& path) {
         return FirstProblem(
             {NeedsRoot(), file_attributes::SetAttribute(path, "security.origin", "label")});
     },
     false, true},
    {"nodump and noatime flags",
     [](const std::string& path) { return file_attributes::ChangeFlags(path, kChattrFlags); },
     false, false},
    {"own file with an ACL and a user attribute, unprivileged",
     [](const std::string& path) {
         return FirstProblem({Chown(path, kNobodyId, kNobodyId),
                              file_attributes::SetAcl(path, "u::rw-,u:0:r--,g::r--,m::r--,o::---"),
                              file_attributes::SetAttribute(path, "user.origin", "the user's")});
     },
     true, true},
    {"root's file writable by our group, unprivileged",
     [](const std::string& path) {
         chmod(path.c_str(), 0664);
         return Chown(path, 0, kNobodyId);
     },
     true, false},
    {"own file in a group we are not in, unprivileged",
     [](const std::string& path) {
         chmod(path.c_str(), 0644);
         return Chown(path, kNobodyId, 0);
     },
     true, false},
};

std::string Write(const std::string& path) {
    try {
        TIniFile(path).WriteString("Veltrane", "VATRate", "20");
        return "";
    } catch (const EIniFileException& error) {
        return error.what();
    }
}

ino_t InodeOf(const std::string& path) {
    struct stat status {};
    stat(path.c_str(), &status);
    return status.st_ino;
}

class KeepsMetadata : public ::testing::TestWithParam<bool> {
protected:
    bool InPlace() const { return GetParam(); }

    // In a child: "" when the case's file came through a write with all its metadata,
    // "skip: ..." where it cannot be set up here, else what went wrong. Where the test's
    // own file system keeps no attribute flags, root tries a small ext4 image, which keeps
    // ACLs and extended attributes too.
    std::string Run(const MetadataCase& row, const std::string& scratch) const {
        const std::string directory =
            geteuid() == 0 ? file_attributes::FlagCapableDirectory(scratch) : scratch;
        if (directory.starts_with("skip: "))
            return directory;
        const std::string path = directory + "veltrane.vlt";
        test_support::WriteFile(path, kBefore);
        chmod(path.c_str(), 0640);
        if (const std::string problem = row.setUp(path); !problem.empty())
            return "skip: " + problem;
        if (row.unprivileged)
            GiveToUnprivilegedUser(directory);
        if (InPlace())
            link(path.c_str(), (directory + "twin.vlt").c_str());
        const std::string before = file_attributes::Metadata(path);
        const unsigned flags = file_attributes::Flags(path) & kChattrFlags;
        const ino_t inode = InodeOf(path);
        const std::string outcome = row.unprivileged
                                        ? test_support::RunUnprivileged([&] { return Write(path); })
                                        : Write(path);
        const bool replaced = row.replaced && !InPlace();
        return Check(outcome.empty(), "write failed: " + outcome) +
               Check(test_support::ReadFile(path) == kAfter, "wrong content") +
               Check(file_attributes::Metadata(path) == before,
                     "was " + before + ", is " + file_attributes::Metadata(path)) +
               Check((file_attributes::Flags(path) & kChattrFlags) == flags, "flags changed") +
               Check((InodeOf(path) != inode) == replaced,
                     replaced ? "not replaced" : "not rewritten in place") +
               Check(test_support::ListDirectory(directory).size() == (InPlace() ? 2 : 1),
                     "debris left");
    }
};

TEST_P(KeepsMetadata, ACLsAttributesOwnerAndFlagsComeThroughAWrite) {
    int kept = 0;
    std::string skipped;
    for (const MetadataCase& row : kCases) {
        SCOPED_TRACE(row.name);
        const TempDir scratch;
        const std::string report =
            child_process::RunInChild([&] { return Run(row, scratch.Path()); });
        if (report.starts_with("skip: ")) {
            skipped += std::string("; ") + row.name + " (" + report.substr(6) + ")";
            continue;
        }
        EXPECT_EQ(report, "");
        kept += report.empty() ? 1 : 0;
    }
    ReportFigure(std::string("metadata, file ") +
                 (InPlace() ? "hard-linked (rewritten in place)" : "alone (replaced whole)") +
                 ": " + std::to_string(kept) + " of " + std::to_string(std::size(kCases)) +
                 " cases came through with mode, owner, ACL, attributes and flags unchanged" +
                 (skipped.empty() ? "" : "; not set up here" + skipped));
}

INSTANTIATE_TEST_SUITE_P(WritePaths, KeepsMetadata, ::testing::Bool(), [](const auto& row) {
    return std::string(row.param ? "HardLinkedRewrittenInPlace" : "ReplacedWhole");
});

} // namespace
