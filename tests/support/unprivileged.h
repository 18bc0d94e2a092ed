#pragma once

#include <functional>
#include <string>

namespace test_support {

// The user that tests switch to when they need the kernel to enforce permissions, which
// it does not for root.
inline constexpr unsigned kNobodyId = 65534;

// Runs `check` in a forked child as an unprivileged user (when we are root; as ourselves
// otherwise) and returns what it reported: "" for success, else a description of the
// failure. Files the child must reach have to be accessible to that user.
std::string RunUnprivileged(const std::function<std::string()>& check);

// Makes `path` (and nothing else) owned by the unprivileged user, where we are root.
void GiveToUnprivilegedUser(const std::string& path);

} // namespace test_support
