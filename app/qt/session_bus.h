#pragma once

// The D-Bus session bus, through which a screen reader reaches the window.
namespace session_bus {

// Keeps Qt from starting a session bus where none runs. Without one named in the
// environment (DBUS_SESSION_BUS_ADDRESS) or at its usual place ($XDG_RUNTIME_DIR/bus), the
// D-Bus library would start one for the X display, "autolaunch" (through dbus-launch, where
// installed): a bus daemon and its helper that outlive the program, with a file under HOME,
// and tens of milliseconds before the window shows. No screen reader can be listening on a
// bus that is not yet running, so the program then goes without one. Call it before the
// application object exists.
void StartNone();

} // namespace session_bus
