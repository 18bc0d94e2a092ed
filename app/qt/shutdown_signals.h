#pragma once

#include <csignal>

// The system's requests to end the program: SIGTERM (log-off, shutdown, kill), SIGHUP (the
// session or terminal went away) and SIGINT (Ctrl+C). Each ends the event loop as closing
// the window does, with nothing written. They are taken from the loop like any other event,
// never inside a signal handler, so a handler that is writing the settings file finishes
// first. A signal that the program was started with ignored (nohup, a background job)
// stays ignored.
class ShutdownSignals {
public:
    // Blocks the signals in this thread and so in every thread started after it: they wait,
    // pending, for the loop. Construct it before the application object, which starts threads.
    ShutdownSignals();
    ~ShutdownSignals();
    ShutdownSignals(const ShutdownSignals&) = delete;
    ShutdownSignals& operator=(const ShutdownSignals&) = delete;

    // Lets the running application's event loop take the signals; once.
    void Watch();

    // Whether one arrived: the loop has ended for it, or must not start.
    bool Received() const { return received_; }

private:
    void Receive();

    sigset_t signals_{};
    int fd_ = -1;
    bool received_ = false;
};
