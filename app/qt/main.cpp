// The entry routine: creates the window, shows it and runs until it is closed or the system
// asks the program to end. The program ignores its command line and exits with code 0 on
// every path.
#include "app/qt/application.h"
#include "app/qt/display_check.h"
#include "app/qt/font_system_start.h"
#include "app/qt/session_bus.h"
#include "app/qt/shutdown_signals.h"
#include "settings/exception.h"
#include "ui/qt/form_vat_rate_change.h"

#include <csignal>
#include <cstdio>

int main(int argc, char* argv[]) {
    // A file size limit (ulimit -f) below the file's size then fails the write with EFBIG,
    // reported as any failed write, instead of killing the program in the middle of it.
    std::signal(SIGXFSZ, SIG_IGN);
    ShutdownSignals shutdown;
    DisplayCheck display;
    if (!display.DisplayReachable()) {
        std::fputs("vat-rate-updater: no display to show the window on: neither DISPLAY nor "
                   "WAYLAND_DISPLAY names one that answers\n",
                   stderr);
        return 0;
    }
    session_bus::StartNone();
    FontSystemStart fonts;
    TApplication application(argc, argv);
    display.Release();
    shutdown.Watch();
    fonts.Wait();
    try {
        TFormVATRateChange window;
        window.show();
        // A signal taken while an error box of the window's creation was open ended only
        // that box's loop.
        if (!shutdown.Received())
            TApplication::exec();
    } catch (const Exception& error) {
        // Errors outside any event handler, such as a window that cannot be built.
        application.ShowException(error);
    } catch (...) {
        application.ShowException(Exception(""));
    }
    return 0;
}
