#pragma once

#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

// Runs the ini_writer program (or another) as a separate process, optionally with the
// fault-injection library preloaded, so that a test may fail its system calls or kill it outright.
namespace writer_process {

using Environment = std::vector<std::pair<std::string, std::string>>;

// How a writer run ended.
struct Outcome {
    bool exited = false; // false: killed by a signal
    int exitCode = 0;
    int signal = 0;
    std::string output; // its standard output
};

// A started writer: its process id and the read end of its standard output.
class Writer {
public:
    // Runs ini_writer, or `program` where one is given.
    Writer(const std::vector<std::string>& arguments, const Environment& extra,
           const std::string& program = {});
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    pid_t Pid() const { return pid_; }
    // Sends SIGKILL now.
    void Kill() const;
    // Sends `signal` now.
    void Signal(int signal) const;
    // Waits for the end and collects the output.
    Outcome Wait();

private:
    pid_t pid_ = -1;
    int output_ = -1;
};

// Runs a writer to its end.
Outcome Run(const std::vector<std::string>& arguments, const Environment& extra = {});

// The environment that preloads the fault-injection library.
Environment WithShim(Environment extra = {});

// Arguments for one write of `value` under [section] key in `path`.
std::vector<std::string> WriteArguments(const std::string& path, const std::string& value,
                                        const std::string& key = "VATRate",
                                        const std::string& section = "Veltrane");

} // namespace writer_process
