#pragma once

#include <chrono>
#include <sys/stat.h>

// The writers' lock on a settings file. Anyone who may open the file, a reader included,
// can take that lock and keep it, so a writer waits for it a bounded time, then gives up
// and names who holds it.
namespace file_lock {

// As long as the Windows build waits for a file another program holds before it gives up.
inline constexpr std::chrono::milliseconds kPatience{2400};

// Takes the exclusive lock on `fd`, the file `status` describes, waiting up to kPatience
// while another process holds a lock on it; then throws file_replace::Refusal (EWOULDBLOCK)
// saying that another process holds the file, and which one where /proc/locks tells
// ("another process holds the file (process 4242, flock)"). Other failures throw
// std::system_error for the step "lock".
void LockExclusive(int fd, const struct stat& status);

} // namespace file_lock
