/*
 * Runs a check in a forked child and carries its report back through a pipe. The parent reads
 * until the child's end closes, then reaps it, and falls back on the exit status when no text
 * came.
 */
#include "child_process.h"

#include <cerrno>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace child_process {
namespace {

[[noreturn]] void ReportAndExit(int fd, const std::string& report) {
    if (!report.empty())
        (void)write(fd, report.data(), report.size());
    // _exit skips the exit handlers and stream buffers inherited from the test process, which must
    // not run twice.
    _exit(report.empty() ? 0 : 1);
}

std::string ReadAll(int fd) {
    std::string text;
    char buffer[512];
    for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) != 0;) {
        if (got > 0)
            text.append(buffer, static_cast<std::size_t>(got));
        else if (errno != EINTR)
            break;
    }
    return text;
}

std::string DescribeEnd(int status) {
    // SIGALRM comes from the alarm set in RunInChild, so it is told apart from a crash.
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM)
        return "the child hung past its deadline";
    if (WIFSIGNALED(status))
        return "the child died of signal " + std::to_string(WTERMSIG(status));
    return WEXITSTATUS(status) == 0 ? "" : "the child failed without a report";
}

} // namespace

std::string RunInChild(const std::function<std::string()>& check, unsigned deadlineSeconds) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return "pipe failed";
    const pid_t child = fork();
    if (child < 0)
        return "fork failed";
    if (child == 0) {
        close(pipeFds[0]);
        // Not caught in the child, the alarm ends it even when `check` blocks.
        alarm(deadlineSeconds);
        try {
            ReportAndExit(pipeFds[1], check());
        } catch (const std::exception& error) {
            ReportAndExit(pipeFds[1], std::string("exception: ") + error.what());
        }
    }
    // The parent's copy of the write end must go, or ReadAll would wait for ever.
    close(pipeFds[1]);
    const std::string report = ReadAll(pipeFds[0]);
    close(pipeFds[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return report.empty() ? DescribeEnd(status) : report;
}

} // namespace child_process
