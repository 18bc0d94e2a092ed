#include "settings/posix/file_lock.h"

#include "settings/common/file_replace.h"
#include "settings/posix/temp_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

namespace file_lock {
namespace {

// Short first, so that a writer of this program that is about to finish costs little;
// never long, so that whoever frees the lock does not have to wait for us to notice.
constexpr std::chrono::milliseconds kFirstPause{1};
constexpr std::chrono::milliseconds kLongestPause{20};

// The identity /proc/locks gives a file: "MAJOR:MINOR:INODE", the numbers of the device in
// two hexadecimal digits at least, the inode in decimal.
std::string LockedFileId(const struct stat& status) {
    char device[32];
    std::snprintf(device, sizeof device, "%02x:%02x:", major(status.st_dev), minor(status.st_dev));
    return device + std::to_string(status.st_ino);
}

// The command name of process `pid`, as the system keeps it; empty where we may not see it.
std::string CommandOf(long pid) {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

// The holder of a line of /proc/locks ("1: FLOCK  ADVISORY  WRITE 4242 08:01:1234 0 EOF")
// where it is a lock of our kind held on the file `id` names: a waiter's line ("1: -> FLOCK
// ...") is not, nor a POSIX record lock, which does not stand in our way.
std::optional<long> HolderIn(const std::string& line, const std::string& id) {
    std::istringstream words(line);
    std::string number, type, kind, access, file;
    long pid = 0;
    if (!(words >> number >> type >> kind >> access >> pid >> file))
        return std::nullopt;
    if (type != "FLOCK" || file != id || pid <= 0)
        return std::nullopt;
    return pid;
}

// Who holds a lock on the file `status` describes, in words for the user ("process 4242,
// flock"); nullopt where the system does not tell.
std::optional<std::string> LockHolder(const struct stat& status) {
    std::ifstream locks("/proc/locks");
    const std::string id = LockedFileId(status);
    for (std::string line; std::getline(locks, line);) {
        const std::optional<long> pid = HolderIn(line, id);
        if (!pid || *pid == getpid())
            continue;
        const std::string command = CommandOf(*pid);
        return "process " + std::to_string(*pid) + (command.empty() ? "" : ", " + command);
    }
    return std::nullopt;
}

[[noreturn]] void FailHeld(const struct stat& status) {
    std::string reason = "another process holds the file";
    if (const std::optional<std::string> holder = LockHolder(status))
        reason += " (" + *holder + ")";
    throw file_replace::Refusal(std::make_error_code(std::errc::operation_would_block), reason);
}

} // namespace

void LockExclusive(int fd, const struct stat& status) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    std::chrono::milliseconds pause = kFirstPause;
    for (;;) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0)
            return;
        if (errno != EWOULDBLOCK && errno != EINTR)
            temp_file::Fail("lock");
        if (std::chrono::steady_clock::now() >= deadline)
            FailHeld(status);
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, kLongestPause);
    }
}

} // namespace file_lock
