#include "settings/posix/held_signals.h"

#include <initializer_list>
#include <pthread.h>

HeldSignals::HeldSignals() noexcept {
    sigset_t requests;
    sigemptyset(&requests);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&requests, signal);
    pthread_sigmask(SIG_BLOCK, &requests, &previous_);
}

HeldSignals::~HeldSignals() {
    // A request that came meanwhile is delivered here, before the caller goes on.
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}
