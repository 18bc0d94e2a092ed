#pragma once

#include <functional>
#include <string>

namespace child_process {

// Runs `check` in a forked child that dies if it takes longer than `deadlineSeconds`, and
// returns what it reported: "" for success, else a description of the failure, including
// a hang or a crash. For what must not touch the test process: limits, mounts, hangs.
std::string RunInChild(const std::function<std::string()>& check, unsigned deadlineSeconds = 60);

} // namespace child_process
