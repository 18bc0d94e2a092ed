#!/usr/bin/python3
"""What a screen reader finds in the running window, read over AT-SPI as Orca reads it.

Usage: accessibility_probe.py FOLDER
Run inside a D-Bus session of its own, on the X display in DISPLAY, with the program's copy
and its settings file (rate 17.5) in FOLDER. Starts the program, checks the window's tree,
updates the rate by keyboard and checks the status line's announcement, then makes the file
read-only and checks the error box. Prints one PASS or FAIL line per check; exits 1 on any
failure.
"""

import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

PROGRAM = "vat-rate-updater"
SUCCEEDED = "VAT Rate updated successfully."
FAILED = "Error updating VAT Rate.\nPlease try again, or update the file manually."

passes = []
failures = []


def check(name, ok, detail=""):
    print(("PASS: " if ok else "FAIL: ") + name + ("" if ok else " (%s)" % (detail,)))
    (passes if ok else failures).append(name)


def wait_until(find, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = find()
        if found is not None:
            return found
        time.sleep(0.1)
    return None


def application():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == PROGRAM:
            return app
    return None


def descendants(root):
    for child in root:
        if child is None:
            continue
        yield child
        yield from descendants(child)


def find(root, role, name=None):
    for node in descendants(root):
        if node.getRoleName() == role and (name is None or node.name == name):
            return node
    return None


def has_state(node, state):
    return node.getState().contains(state)


def spoken_labels(node):
    """The labels Orca reads for `node`: those it is labelled by, less its ancestors (the
    group box that labels each control in it)."""
    ancestors = []
    parent = node.parent
    while parent is not None:
        ancestors.append(parent)
        parent = parent.parent
    return [
        r.getTarget(i).name
        for r in node.getRelationSet()
        if r.getRelationType() == pyatspi.RELATION_LABELLED_BY
        for i in range(r.getNTargets())
        if r.getTarget(i) not in ancestors
    ]


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True)


def focus_window():
    """Gives the window the keyboard, as a window manager would on a click."""
    window = subprocess.run(
        ["xdotool", "search", "--onlyvisible", "--name", "^VAT Rate Updater$"],
        check=True, capture_output=True, text=True).stdout.split()[0]
    xdotool("windowfocus", "--sync", window)


def type_rate_and_enter(text):
    xdotool("key", "ctrl+a")
    xdotool("type", "--delay", "30", text)
    xdotool("key", "Return")


def events_while(action, event_types, until, seconds):
    """Runs `action`, then collects the events until one satisfies `until` or time runs out."""
    events = []

    def listener(event):
        try:
            events.append((event.type, event.detail1, event.source.getRoleName(),
                           event.source.name))
        except Exception:  # a source gone meanwhile
            return
        if until(events[-1]):
            pyatspi.Registry.stop()

    for event_type in event_types:
        pyatspi.Registry.registerEventListener(listener, event_type)
    GLib.timeout_add(200, lambda: action() and False)
    GLib.timeout_add(seconds * 1000, lambda: pyatspi.Registry.stop() and False)
    pyatspi.Registry.start()
    for event_type in event_types:
        pyatspi.Registry.deregisterEventListener(listener, event_type)
    return events


def check_tree(window_app):
    rate = find(window_app, "text")
    check("the rate box is named after its label", rate is not None and rate.name == "New Rate",
          rate and repr(rate.name))
    check("the unit is read with the rate box", rate is not None and rate.description == "%",
          rate and repr(rate.description))
    check("the label says it labels the rate box",
          rate is not None and spoken_labels(rate) == ["New Rate"], rate and repr(spoken_labels(rate)))
    check("the rate box has the focus", rate is not None and has_state(rate, pyatspi.STATE_FOCUSED))
    update = find(window_app, "push button", "Update")
    pick = find(window_app, "push button", "Pick File")
    check("Update is the default button",
          update is not None and has_state(update, pyatspi.STATE_IS_DEFAULT))
    check("Pick File is not", pick is not None and not has_state(pick, pyatspi.STATE_IS_DEFAULT))
    status = find(window_app, "notification")
    check("the status line is a notification holding the text",
          status is not None and status.name.startswith("Found Veltrane settings file '"),
          status and repr(status.name))
    return rate


def check_updates_are_announced(rate):
    """Each Update's outcome is announced, the same one twice too, and the focus stays."""
    for typed, outcome in [("21", SUCCEEDED), ("21", SUCCEEDED), (" 21 ", FAILED)]:
        events = events_while(
            lambda: type_rate_and_enter(typed),
            # Orca listens to name changes too, which keep the names it reads current.
            ["object:state-changed:showing", "object:state-changed:focused",
             "object:property-change:accessible-name"],
            lambda e: e[0] == "object:state-changed:showing" and e[3] == outcome, 15)
        shown = [e for e in events if e[0] == "object:state-changed:showing"]
        check("'%s': the outcome is announced as a shown notification" % typed,
              shown == [("object:state-changed:showing", 1, "notification", outcome)],
              repr(events))
        moved = [e for e in events if e[0] == "object:state-changed:focused"]
        check("'%s': the focus stays in the rate box" % typed,
              not moved and has_state(rate, pyatspi.STATE_FOCUSED), repr(moved))


def check_error_box(folder, window_app):
    settings_file = os.path.join(folder, "veltrane.vlt")
    os.chmod(settings_file, 0o444)
    type_rate_and_enter("30")
    box = wait_until(lambda: find(window_app, "alert"), 15)
    check("the error box is an alert", box is not None)
    if box is None:
        return
    texts = [node.name for node in descendants(box) if node.getRoleName() == "label"]
    check("the alert holds the error's text",
          "Unable to write to " + settings_file + "." in texts, repr(texts))
    check("the alert is named after the program", box.name == PROGRAM, repr(box.name))
    xdotool("key", "Return")
    closed = wait_until(lambda: True if find(window_app, "alert") is None else None, 10)
    check("the box closes", closed is not None)


def check_picked_file_is_announced(folder):
    """Pick File, by keyboard from the rate box: the "Found" text of the chosen file is
    announced once the dialog has closed."""
    other = os.path.join(folder, "other.vlt")
    with open(other, "w", encoding="ascii") as settings:
        settings.write("[Veltrane]\r\nVATRate=19\r\n")
    found = "Found Veltrane settings file '%s'\nReady to update." % other

    def pick():
        xdotool("key", "Tab", "Tab", "space")
        dialog = wait_until(lambda: subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--name", "^Open$"],
            capture_output=True, text=True).stdout.split() or None, 10)
        if dialog:
            xdotool("windowfocus", "--sync", dialog[0])
            # The file name box has the focus, its text selected.
            xdotool("type", "--delay", "20", other)
            xdotool("key", "Return")

    events = events_while(
        pick, ["object:state-changed:showing", "object:property-change:accessible-name"],
        lambda e: e[0] == "object:state-changed:showing" and e[3] == found, 20)
    shown = [e for e in events if e[0] == "object:state-changed:showing" and
             e[2] == "notification"]
    check("Pick File: the file found is announced",
          shown == [("object:state-changed:showing", 1, "notification", found)], repr(events))


def main():
    folder = sys.argv[1]
    # What Orca does on start: it tells the toolkits that a screen reader listens.
    subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                    "/org/a11y/bus", "org.freedesktop.DBus.Properties.Set",
                    "string:org.a11y.Status", "string:ScreenReaderEnabled",
                    "variant:boolean:true"], check=True, stdout=subprocess.DEVNULL)
    program = subprocess.Popen(["./" + PROGRAM], cwd=folder)
    try:
        window_app = wait_until(application, 20)
        check("the program is on the accessibility bus", window_app is not None)
        if window_app is None:
            return 1
        # The window's widgets appear once it has been shown.
        wait_until(lambda: find(window_app, "text"), 10)
        focus_window()
        wait_until(lambda: True if has_state(find(window_app, "text"), pyatspi.STATE_FOCUSED)
                   else None, 10)
        rate = check_tree(window_app)
        if rate is not None:
            check_updates_are_announced(rate)
        check_error_box(folder, window_app)
        check_picked_file_is_announced(folder)
    finally:
        program.terminate()
        program.wait(10)
    print("%d passed, %d failed" % (len(passes), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
