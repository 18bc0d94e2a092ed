#pragma once

// Whether Qt can start a window system to show the window on. Qt aborts the program with a
// core dump where it cannot, so the program asks first and ends cleanly instead.
namespace display_check {

// False only where Qt would need a display (X11 or Wayland, its default on Linux) and none
// answers: DISPLAY names no X server that accepts us and WAYLAND_DISPLAY no socket that
// does. Another platform chosen through QT_QPA_PLATFORM (offscreen, vnc...) is Qt's to judge.
bool DisplayReachable();

} // namespace display_check
