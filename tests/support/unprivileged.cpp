#include "unprivileged.h"

#include <cstring>
#include <grp.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace test_support {
namespace {

bool DropPrivileges() {
    if (geteuid() != 0)
        return true;
    return setgroups(0, nullptr) == 0 && setgid(kNobodyId) == 0 && setuid(kNobodyId) == 0;
}

void ReportAndExit(int fd, const std::string& report) {
    if (!report.empty())
        (void)write(fd, report.data(), report.size());
    _exit(report.empty() ? 0 : 1);
}

} // namespace

std::string RunUnprivileged(const std::function<std::string()>& check) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return "pipe failed";
    const pid_t child = fork();
    if (child < 0)
        return "fork failed";
    if (child == 0) {
        close(pipeFds[0]);
        if (!DropPrivileges())
            ReportAndExit(pipeFds[1], "cannot drop privileges");
        std::string report;
        try {
            report = check();
        } catch (const std::exception& error) {
            report = std::string("exception: ") + error.what();
        }
        ReportAndExit(pipeFds[1], report);
    }
    close(pipeFds[1]);
    std::string report;
    char buffer[512];
    for (ssize_t got; (got = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, static_cast<std::size_t>(got));
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (report.empty() && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
        report = "child failed without a report";
    return report;
}

void GiveToUnprivilegedUser(const std::string& path) {
    if (geteuid() == 0)
        (void)chown(path.c_str(), kNobodyId, kNobodyId);
}

} // namespace test_support
