/*
 * Starts a program with posix_spawn, its standard output tied to a pipe and its environment made
 * of ours with the caller's overrides. Writer holds the process id and the pipe's read end from
 * its constructor on; Wait drains the pipe, then reaps the process. Kill and Signal need a live
 * process id, so they belong before Wait. A Writer destroyed without a Wait kills and reaps its
 * process first.
 */
#include "writer_process.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace writer_process {
namespace {

// posix_spawn takes a whole environment, so ours is copied except for the names that `extra` sets
// anew.
std::vector<std::string> MergedEnvironment(const Environment& extra) {
    std::vector<std::string> merged;
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view text(*entry);
        const bool replaced = std::any_of(extra.begin(), extra.end(), [&](const auto& pair) {
            // The "=" makes the whole name match: an extra TMP does not drop TMPDIR=/x.
            return text.starts_with(pair.first + "=");
        });
        if (!replaced)
            merged.emplace_back(text);
    }
    for (const auto& [name, value] : extra)
        merged.push_back(name + "=" + value);
    return merged;
}

// The pointers reach into `strings`, which must outlive them unchanged; the closing null is how
// the spawned program finds the end.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& text : strings)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

Writer::Writer(const std::vector<std::string>& arguments, const Environment& extra,
               const std::string& program) {
    std::vector<std::string> argv = {program.empty() ? std::string(VRU_INI_WRITER) : program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> envp = MergedEnvironment(extra);
    int pipeFds[2];
    // Close-on-exec keeps both pipe ends out of the new program; the copy that dup2 puts on
    // standard output stays open.
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    const int spawned = posix_spawn(&pid_, argv[0].c_str(), &actions, nullptr,
                                    Pointers(argv).data(), Pointers(envp).data());
    posix_spawn_file_actions_destroy(&actions);
    // While our copy of the write end is open, Wait's read would never see the end of the output.
    close(pipeFds[1]);
    output_ = pipeFds[0];
    // posix_spawn returns the error number itself, so errno is not consulted.
    if (spawned != 0)
        throw std::runtime_error(std::string("cannot start the writer: ") + strerror(spawned));
}

Writer::~Writer() {
    if (pid_ > 0) {
        Kill();
        Wait();
    }
    if (output_ >= 0)
        close(output_);
}

void Writer::Kill() const {
    kill(pid_, SIGKILL);
}

void Writer::Signal(int signal) const {
    kill(pid_, signal);
}

// Reads to the end of the output before waitpid, since a writer facing a full pipe would block and
// never exit.
Outcome Writer::Wait() {
    Outcome outcome;
    char buffer[4096];
    for (ssize_t got; (got = read(output_, buffer, sizeof buffer)) != 0;) {
        if (got > 0)
            outcome.output.append(buffer, static_cast<std::size_t>(got));
        else if (errno != EINTR)
            break;
    }
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    // Tells the destructor that there is nothing left to kill or reap.
    pid_ = -1;
    outcome.exited = WIFEXITED(status);
    outcome.exitCode = outcome.exited ? WEXITSTATUS(status) : 0;
    outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return outcome;
}

Outcome Run(const std::vector<std::string>& arguments, const Environment& extra) {
    Writer writer(arguments, extra);
    return writer.Wait();
}

Environment WithShim(Environment extra) {
    extra.emplace_back("LD_PRELOAD", VRU_FAULT_SHIM);
    return extra;
}

std::vector<std::string> WriteArguments(const std::string& path, const std::string& value,
                                        const std::string& key, const std::string& section) {
    return {"write", path, section, key, value};
}

} // namespace writer_process
