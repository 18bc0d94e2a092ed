// What only a POSIX file system shows: '/' alone separates, links are followed, a FIFO
// is no file, and paths are bytes.
#include "form_under_test.h"
#include "settings/common/file_system.h"
#include "temp_dir.h"
#include "unprivileged.h"

#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using test_support::TempDir;
using test_support::WriteFile;

TEST(DirectoryPart, EndsAtTheLastSlash) {
    const struct {
        std::string path;
        std::string directory;
    } cases[] = {
        {"/opt/veltrane/veltrane.vlt", "/opt/veltrane/"},
        {"/opt/veltrane/", "/opt/veltrane/"},
        {"/veltrane.vlt", "/"},
        {"veltrane.vlt", ""},
        {"", ""},
        {"/a\\b:c/d\\e:f", "/a\\b:c/"}, // backslash and colon are plain characters here
        {"/caf\xE9/x", "/caf\xE9/"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(file_system::DirectoryPart(row.path), row.directory);
    }
}

TEST(FileExists, FollowsLinksAndTakesNoFifo) {
    const TempDir dir;
    WriteFile(dir.File("file"), "x");
    ASSERT_EQ(symlink(dir.File("file").c_str(), dir.File("link").c_str()), 0);
    ASSERT_EQ(symlink(dir.File("none").c_str(), dir.File("dangling").c_str()), 0);
    ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0644), 0);
    EXPECT_TRUE(file_system::FileExists(dir.File("link")));
    EXPECT_FALSE(file_system::FileExists(dir.File("dangling")));
    EXPECT_FALSE(file_system::FileExists(dir.File("fifo")));
}

// Another user's link is not followed, not even to look: it stands for a file whatever it
// leads to, so that whether root's file behind it exists shows nowhere.
TEST(FileExists, TakesAnotherUsersLinkForAFileUnlooked) {
    if (geteuid() != 0)
        GTEST_SKIP() << "links of other users are made by root";
    const TempDir dir;
    ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0644), 0);
    for (const char* target : {"none", "fifo", "/"}) {
        SCOPED_TRACE(target);
        const std::string link =
            dir.File(std::string("link-") + (*target == '/' ? "root" : target));
        ASSERT_EQ(symlink(target, link.c_str()), 0);
        EXPECT_FALSE(file_system::FileExists(link));
        ASSERT_EQ(lchown(link.c_str(), test_support::kNobodyId, test_support::kNobodyId), 0);
        EXPECT_TRUE(file_system::FileExists(link));
    }
}

TEST(ExecutablePath, IsAbsolute) {
    EXPECT_EQ(file_system::ExecutablePath().front(), '/');
}

// How a test starts the helper program: by `file` (a path, or a bare name searched in
// PATH when `searchPath`), from `directory`, with `argv0` as its name for itself.
struct Start {
    std::string directory;
    std::string file;
    bool searchPath = false;
    std::string pathVariable;
    std::string argv0;
    bool chdirFirst = false;
};

// What the helper printed, without the line end, or "failed".
std::string RunHelper(const Start& start) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return "failed";
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        if (chdir(start.directory.c_str()) != 0)
            _exit(125);
        setenv("PATH", start.pathVariable.c_str(), 1);
        std::string chdirFirst = "--chdir";
        char* argv[] = {const_cast<char*>(start.argv0.c_str()),
                        start.chdirFirst ? chdirFirst.data() : nullptr, nullptr};
        if (start.searchPath)
            execvp(start.file.c_str(), argv);
        else
            execv(start.file.c_str(), argv);
        _exit(127);
    }
    close(pipeFds[1]);
    std::string output;
    char buffer[4096];
    for (ssize_t got; (got = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<std::size_t>(got));
    close(pipeFds[0]);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0 || output.empty())
        return "failed";
    output.pop_back();
    return output;
}

std::string RealPath(const std::string& path) {
    char* resolved = realpath(path.c_str(), nullptr);
    std::string result = resolved ? resolved : "";
    std::free(resolved);
    return result;
}

// A link to the program in Veltrane's folder stands for the program there, however it was
// started: the settings file is looked for beside the link, not beside the program.
TEST(ExecutablePath, IsThePathTheProgramWasStartedBy) {
    const TempDir dir;
    const std::string helper = VRU_PRINT_EXECUTABLE_PATH;
    ASSERT_EQ(mkdir(dir.File("veltrane").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(dir.File("elsewhere").c_str(), 0755), 0);
    ASSERT_EQ(symlink(helper.c_str(), dir.File("veltrane/updater").c_str()), 0);
    // A link to the link: only the last one, the one started, counts.
    ASSERT_EQ(symlink(dir.File("veltrane/updater").c_str(), dir.File("veltrane/again").c_str()), 0);
    // A link that shop staff made to the program: it is not on the settings file's path, so
    // whoever owns it, the file is looked for beside it.
    ASSERT_EQ(symlink(helper.c_str(), dir.File("veltrane/staff").c_str()), 0);
    (void)lchown(dir.File("veltrane/staff").c_str(), test_support::kNobodyId,
                 test_support::kNobodyId);
    const int helperFd = open(helper.c_str(), O_RDONLY); // left open into the child
    ASSERT_GE(helperFd, 0);
    const std::string openHelper = "/dev/fd/" + std::to_string(helperFd);
    const std::string veltrane = RealPath(dir.File("veltrane"));
    const std::string link = veltrane + "/updater";
    const std::string path = "/usr/bin:/bin";
    const struct {
        const char* name;
        Start start;
        std::string expected;
    } cases[] = {
        {"the link by its full path", {dir.Path(), link, false, path, "updater"}, link},
        {"the link by a relative path",
         {dir.File("veltrane"), "./updater", false, path, "x"},
         link},
        {"through another folder",
         {dir.File("elsewhere"), "../veltrane/updater", false, path, "u"},
         link},
        {"a link to the link",
         {dir.Path(), dir.File("veltrane/again"), false, path, "again"},
         veltrane + "/again"},
        {"a link another user made",
         {dir.Path(), dir.File("veltrane/staff"), false, path, "staff"},
         veltrane + "/staff"},
        {"a bare name found through PATH",
         {dir.File("elsewhere"), "updater", true, "/nonexistent:" + dir.File("veltrane"),
          "updater"},
         link},
        {"a relative PATH entry", {dir.Path(), "updater", true, "veltrane", "updater"}, link},
        {"the start directory left before asking",
         {dir.File("veltrane"), "./updater", false, path, "updater", true},
         link},
        {"a name for itself that is no path", {dir.Path(), link, false, path, "-login"}, link},
        {"the program itself", {dir.Path(), helper, false, path, "helper"}, RealPath(helper)},
        // Started from an open file (as fexecve does) names no folder: the program's is taken.
        {"from an open file", {dir.Path(), openHelper, false, path, "helper"}, RealPath(helper)},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(RunHelper(row.start), row.expected);
    }
    close(helperFd);
}

TEST(PosixDiscovery, TakesPathsAsBytes) {
    const TempDir dir;
    // Not valid UTF-8, and characters that would be special elsewhere.
    for (const std::string name : {"caf\xE9 \xFF", "a*b?[c]", "back\\slash:colon", "&amp<b>"}) {
        SCOPED_TRACE(name);
        const std::string sub = dir.File(name) + "/";
        ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
        WriteFile(sub + "veltrane.vlt", "[Veltrane]\r\nVATRate=20\r\n");
        FormUnderTest view(sub + "vat-rate-updater");
        view.FormCreate();
        EXPECT_EQ(view.SettingsFile, sub + "veltrane.vlt");
        EXPECT_EQ(view.rate, "20");
    }
}

TEST(PosixDiscovery, AdoptsTheFirstInByteOrderOfSeveralNamesInOtherCase) {
    const TempDir dir;
    for (const std::string name : {"veltrane.INI", "Veltrane.ini"})
        WriteFile(dir.File(name), "[Veltrane]\r\nVATRate=" + name + "\r\n");
    FormUnderTest view(dir.File("vat-rate-updater"));
    view.FormCreate();
    EXPECT_EQ(view.SettingsFile, dir.File("Veltrane.ini"));
    EXPECT_EQ(view.rate, "Veltrane.ini");
}

} // namespace
