#include "app/qt/shutdown_signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

bool InheritedAsIgnored(int signal) {
    struct sigaction action {};
    return sigaction(signal, nullptr, &action) == 0 && action.sa_handler == SIG_IGN;
}

} // namespace

ShutdownSignals::ShutdownSignals() {
    sigemptyset(&signals_);
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        if (!InheritedAsIgnored(signal))
            sigaddset(&signals_, signal);
    }
    pthread_sigmask(SIG_BLOCK, &signals_, nullptr);
}

ShutdownSignals::~ShutdownSignals() {
    if (fd_ >= 0)
        close(fd_);
}

void ShutdownSignals::Watch() {
    fd_ = signalfd(-1, &signals_, SFD_NONBLOCK | SFD_CLOEXEC);
    if (fd_ < 0)
        return; // the signals stay blocked: the window still closes the usual ways
    // A child of the application, so that it goes before the event dispatcher does.
    auto* notifier = new QSocketNotifier(fd_, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [this] { Receive(); });
}

// Ends every loop that runs, the main one and that of an open dialog or error box.
void ShutdownSignals::Receive() {
    signalfd_siginfo info{};
    while (read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info))
        received_ = true;
    if (received_)
        QCoreApplication::exit(0);
}
