// Where the walk to a settings file ends for each shape a path and its links can take:
// the folder it holds open and the name in it, the step that failed, or the link it would
// not follow. Every write and read starts from this walk.
#include "settings/posix/path_walk.h"
#include "temp_dir.h"
#include "unprivileged.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using test_support::TempDir;
using test_support::WriteFile;

// A folder tree of root's: real/ holding veltrane.vlt, real/sub/, and the links each case
// adds.
class Tree {
public:
    Tree() {
        mkdir(At("real").c_str(), 0755);
        mkdir(At("real/sub").c_str(), 0755);
        WriteFile(At("real/veltrane.vlt"), "[Veltrane]\r\nVATRate=20\r\n");
    }
    std::string At(const std::string& relative) const { return dir_.File(relative); }
    void Link(const std::string& to, const std::string& at) const {
        ASSERT_EQ(symlink(to.c_str(), At(at).c_str()), 0) << at;
    }

private:
    TempDir dir_;
};

struct Case {
    const char* name;
    void (*setUp)(const Tree& tree);
    const char* path;   // relative to the tree; "cwd:" walks it from the tree as the current folder
    const char* folder; // where the walk must end, relative to the tree, with `file`
    const char* file;
    int error; // else the step's error
};

const Case kCases[] = {
    {"a plain file", [](const Tree&) {}, "real/veltrane.vlt", "real", "veltrane.vlt", 0},
    {"a missing file, to be created", [](const Tree&) {}, "real/new.vlt", "real", "new.vlt", 0},
    {"a missing folder", [](const Tree&) {}, "gone/veltrane.vlt", nullptr, nullptr, ENOENT},
    {"dots on the way", [](const Tree&) {}, "real/sub/.././/veltrane.vlt", "real", "veltrane.vlt",
     0},
    {"a relative path from the current folder", [](const Tree&) {}, "cwd:real/veltrane.vlt", "real",
     "veltrane.vlt", 0},
    {"a link with a relative target", [](const Tree& t) { t.Link("real/veltrane.vlt", "v.vlt"); },
     "v.vlt", "real", "veltrane.vlt", 0},
    {"a link going up from its folder",
     [](const Tree& t) { t.Link("../veltrane.vlt", "real/sub/v.vlt"); }, "real/sub/v.vlt", "real",
     "veltrane.vlt", 0},
    {"a chain of three links",
     [](const Tree& t) {
         t.Link(t.At("real/veltrane.vlt"), "c.vlt");
         t.Link("c.vlt", "b.vlt");
         t.Link("b.vlt", "a.vlt");
     },
     "a.vlt", "real", "veltrane.vlt", 0},
    {"a link to a folder on the way", [](const Tree& t) { t.Link("real/sub", "s"); },
     "s/../veltrane.vlt", "real", "veltrane.vlt", 0},
    {"a dangling link", [](const Tree& t) { t.Link("real/missing.vlt", "v.vlt"); }, "v.vlt",
     nullptr, nullptr, ENOENT},
    {"a link loop",
     [](const Tree& t) {
         t.Link("b.vlt", "a.vlt");
         t.Link("a.vlt", "b.vlt");
     },
     "a.vlt", nullptr, nullptr, ELOOP},
    {"a link to the root folder", [](const Tree& t) { t.Link("/", "v.vlt"); }, "v.vlt", nullptr,
     nullptr, EISDIR},
    {"a folder's path", [](const Tree&) {}, "real/", nullptr, nullptr, EISDIR},
    {"a file taken for a folder", [](const Tree&) {}, "real/veltrane.vlt/x", nullptr, nullptr,
     ENOTDIR},
};

bool SameObject(int fd, const std::string& path) {
    struct stat held {};
    struct stat named {};
    return fstat(fd, &held) == 0 && stat(path.c_str(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

// Walks `path` from `folder` as the current directory, and comes back.
path_walk::Walk WalkFrom(const std::string& folder, const std::string& path) {
    const int back = open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    EXPECT_EQ(chdir(folder.c_str()), 0);
    path_walk::Walk walk = path_walk::WalkTo(path);
    EXPECT_EQ(fchdir(back), 0);
    close(back);
    return walk;
}

TEST(PathWalk, EndsWhereTheKernelWouldOrFailsTheSameWay) {
    for (const Case& row : kCases) {
        SCOPED_TRACE(row.name);
        const Tree tree;
        row.setUp(tree);
        const std::string path = row.path;
        const path_walk::Walk walk = path.starts_with("cwd:")
                                         ? WalkFrom(tree.At(""), path.substr(4))
                                         : path_walk::WalkTo(tree.At(path));
        EXPECT_FALSE(walk.untrusted) << *walk.untrusted;
        if (row.error != 0) {
            EXPECT_FALSE(walk.place);
            EXPECT_EQ(walk.error, row.error) << std::strerror(walk.error);
            continue;
        }
        ASSERT_TRUE(walk.place) << std::strerror(walk.error);
        EXPECT_TRUE(SameObject(walk.place->directory.Get(), tree.At(row.folder)));
        EXPECT_EQ(walk.place->name, row.file);
    }
}

// In a folder that only root may write, a link's owner decides, whoever owns the file it
// leads to. (Folders that others may write are tried in the planted link tests.)
TEST(PathWalk, FollowsOnlyTheCallersAndRootsLinks) {
    if (geteuid() != 0)
        GTEST_SKIP() << "links of other users are made by root";
    const Tree tree;
    tree.Link("real/veltrane.vlt", "v.vlt");
    chmod(tree.At("").c_str(), 0755);
    const std::string link = tree.At("v.vlt");
    const struct {
        uid_t owner;
        bool followedByRoot;
        bool followedByUser;
    } kOwners[] = {{0, true, true}, {test_support::kNobodyId, false, true}, {65533, false, false}};
    for (const auto& row : kOwners) {
        SCOPED_TRACE("link of user " + std::to_string(row.owner));
        ASSERT_EQ(lchown(link.c_str(), row.owner, row.owner), 0);
        const auto followed = [&]() -> std::string {
            const path_walk::Walk walk = path_walk::WalkTo(link);
            if (walk.untrusted)
                return *walk.untrusted;
            return walk.place ? "followed" : std::strerror(walk.error);
        };
        const std::string refused = "the link is owned by another user";
        EXPECT_EQ(followed(), row.followedByRoot ? "followed" : refused);
        EXPECT_EQ(test_support::RunUnprivileged([&] {
                      const std::string outcome = followed();
                      return outcome == (row.followedByUser ? "followed" : refused) ? "" : outcome;
                  }),
                  "");
    }
}

} // namespace
