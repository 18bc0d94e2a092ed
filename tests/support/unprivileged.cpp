/*
 * Runs a check in a child that gives up root for good, leaving the test process's own rights
 * alone.
 */
#include "unprivileged.h"

#include "child_process.h"

#include <grp.h>
#include <unistd.h>

namespace test_support {
namespace {

bool DropPrivileges() {
    if (geteuid() != 0)
        return true;
    // The user id goes last: once it is dropped, the process may no longer change its groups.
    return setgroups(0, nullptr) == 0 && setgid(kNobodyId) == 0 && setuid(kNobodyId) == 0;
}

} // namespace

std::string RunUnprivileged(const std::function<std::string()>& check) {
    return child_process::RunInChild([&]() -> std::string {
        if (!DropPrivileges())
            return "cannot drop privileges";
        return check();
    });
}

void GiveToUnprivilegedUser(const std::string& path) {
    if (geteuid() == 0)
        (void)chown(path.c_str(), kNobodyId, kNobodyId);
}

} // namespace test_support
