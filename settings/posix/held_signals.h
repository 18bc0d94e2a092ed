#pragma once

#include <csignal>

// The requests to end the program (SIGTERM, SIGINT, SIGHUP) held off in the calling thread
// while an object lives, and acted on as soon as it goes, as the window takes them only
// between events: a write that has begun to change a file finishes first, so that a file
// rewritten in place (which no rename can make atomic) is never left half moved. Those the
// thread held off already stay held off after.
class HeldSignals {
public:
    HeldSignals() noexcept;
    ~HeldSignals();
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;

private:
    sigset_t previous_{};
};
