// Asks an X11 window to close, as a window manager's close button does: a WM_DELETE_WINDOW
// message. The end-to-end tests run without a window manager, and xdotool of this vintage
// can only destroy a window or kill its client, which is not how a user closes a program.
//
// Usage: x11-close-window WINDOW-ID
#include "x11_close_request.h"

#include <X11/Xlib.h>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s WINDOW-ID\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "%s: cannot open the display\n", argv[0]);
        return 1;
    }
    const Window window = static_cast<Window>(std::strtoul(argv[1], nullptr, 0));
    const Status sent = RequestClose(display, window);
    XSync(display, False);
    XCloseDisplay(display);
    return sent ? 0 : 1;
}
