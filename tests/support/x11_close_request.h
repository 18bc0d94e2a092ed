#pragma once

#include <X11/Xlib.h>

// Asks an X11 window to close as a window manager's close button does: a WM_DELETE_WINDOW
// message, which the program may answer like any user's close. Nonzero when it was sent.
inline Status RequestClose(Display* display, Window window) {
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = window;
    message.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    message.xclient.format = 32;
    message.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    message.xclient.data.l[1] = CurrentTime;
    return XSendEvent(display, window, False, NoEventMask, &message);
}
