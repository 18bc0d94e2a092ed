#pragma once

// The X client library's connection, as Qt's X11 platform uses it.
struct xcb_connection_t;

// Whether Qt can start a window system to show the window on. Qt aborts the program with a
// core dump where it cannot, so the program asks first and ends cleanly instead.
class DisplayCheck {
public:
    // Asks now. False only where Qt would need a display (X11 or Wayland, its default on
    // Linux) and none answers: DISPLAY names no X server that accepts us and WAYLAND_DISPLAY
    // no socket that does. Another platform chosen through QT_QPA_PLATFORM (offscreen,
    // vnc...) is Qt's to judge.
    DisplayCheck();
    ~DisplayCheck() { Release(); }
    DisplayCheck(const DisplayCheck&) = delete;
    DisplayCheck& operator=(const DisplayCheck&) = delete;

    bool DisplayReachable() const { return reachable_; }

    // Closes the X connection of the check. Call it once Qt has its own: an X server resets
    // when its last client leaves and refuses connections while it does, so the check keeps
    // its connection open until then.
    void Release();

private:
    bool reachable_ = false;
    xcb_connection_t* connection_ = nullptr;
};
