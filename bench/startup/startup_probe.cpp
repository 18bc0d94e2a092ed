// Measures a GUI program's start-up from the outside, since the program itself prints
// nothing: starts it, waits for its window (by exact name) to be mapped and then painted,
// closes it as a window manager would, and reports the times and the peak memory.
//
// Usage: startup-probe WINDOW-NAME PROGRAM [ARGS...]
// Prints: mapped_ms=... shown_ms=... max_rss_kb=... cpu_ms=... exit=...
// "Shown" is the first moment the window's pixels are no longer the black of the root
// window (run the X server with -br), i.e. the program has painted it. cpu_ms is the
// processor time the program's threads had used by then: unlike the times, it hardly
// grows when other work shares the machine, so it tells small differences apart on a busy
// one (for a Wine program it leaves out the work of Wine's server).
#include "x11_close_request.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

bool HasName(Display* display, Window window, const std::string& name) {
    char* actual = nullptr;
    if (!XFetchName(display, window, &actual) || !actual)
        return false;
    const bool same = name == actual;
    XFree(actual);
    return same;
}

// Waits up to `seconds` for a top-level window called `name` to be mapped.
std::optional<Window> WaitForMap(Display* display, const std::string& name, double seconds) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    const int fd = ConnectionNumber(display);
    while (Clock::now() < deadline) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && HasName(display, event.xmap.window, name))
                return event.xmap.window;
        }
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(fd, &readable);
        timeval timeout{0, 10000};
        select(fd + 1, &readable, nullptr, nullptr, &timeout);
    }
    return std::nullopt;
}

bool IsPainted(Display* display, Window window) {
    XImage* image = XGetImage(display, window, 4, 4, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return false;
    const bool painted = XGetPixel(image, 0, 0) != 0;
    XDestroyImage(image);
    return painted;
}

bool WaitForPaint(Display* display, Window window, double seconds) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < deadline) {
        if (IsPainted(display, window))
            return true;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
}

// The processor time, in milliseconds, that the threads of process `pid` have used so far.
double ProcessorMs(pid_t pid) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* directory = opendir(tasks.c_str());
    if (!directory)
        return -1;
    double total = 0;
    while (const dirent* entry = readdir(directory)) {
        std::ifstream schedstat(tasks + "/" + entry->d_name + "/schedstat");
        unsigned long long nanoseconds = 0;
        if (entry->d_name[0] != '.' && schedstat >> nanoseconds)
            total += static_cast<double>(nanoseconds) / 1e6;
    }
    closedir(directory);
    return total;
}

void AskToClose(Display* display, Window window) {
    RequestClose(display, window);
    XFlush(display);
}

pid_t Start(char** argv) {
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[0], argv);
        std::perror(argv[0]);
        _exit(127);
    }
    return child;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s WINDOW-NAME PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "%s: cannot open the display\n", argv[0]);
        return 1;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    const auto start = Clock::now();
    const pid_t child = Start(argv + 2);
    const std::optional<Window> window = WaitForMap(display, argv[1], 20);
    const double mappedMs = MillisecondsSince(start);
    const bool painted = window && WaitForPaint(display, *window, 10);
    const double shownMs = MillisecondsSince(start);
    const double processorMs = ProcessorMs(child);
    if (window)
        AskToClose(display, *window);
    else
        kill(child, SIGTERM);

    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    XCloseDisplay(display);
    if (!painted) {
        std::fprintf(stderr, "%s: the window '%s' was not shown\n", argv[0], argv[1]);
        return 1;
    }
    std::printf("mapped_ms=%.2f shown_ms=%.2f max_rss_kb=%ld cpu_ms=%.2f exit=%d\n", mappedMs,
                shownMs, usage.ru_maxrss, processorMs,
                WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    return 0;
}
