#!/usr/bin/python3
"""What Orca says of the running window, word for word.

Usage: screen_reader_probe.py PROGRAM FOUND-FOLDER EMPTY-FOLDER WORK
Run inside a D-Bus session of its own, on the X display in DISPLAY, with HOME and the XDG
folders in WORK. Starts Orca with its speech going to its debug log (no speech server: the
log records each utterance as Orca hands it over), then the program beside a settings file
with the rate 17.5 in FOUND-FOLDER, and beside none in EMPTY-FOLDER. Checks what Orca says
when the window appears, after an Update by keyboard, when the write fails, and with no
settings file. Prints one PASS or FAIL line per check; exits 1 on any failure.
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import time

TITLE = "^VAT Rate Updater$"
SUCCEEDED = "VAT Rate updated successfully."
FOUND = "Found Veltrane settings file '%s'\nReady to update."
NOT_FOUND = ("No Veltrane ini/vlt found at '%s/'\nPlease run this application from the directory"
             " that contains your Veltrane.ini/Veltrane.vlt, or use the Pick File button above.")
# A debug line, its continuation lines indented; an utterance ends with its voice settings.
ENTRY = re.compile(r"^\d\d:\d\d:\d\d\.\d+ - ", re.MULTILINE)
UTTERANCE = re.compile(r"^SPEECH OUTPUT: '(.*)'(?: voice=\S+)? ?\{[^{}]*\}\s*$", re.DOTALL)

# Orca's own way to change it, loaded from its preferences: the debug log written line by
# line, as Orca speaks, rather than in blocks, so that each utterance can be waited for.
CUSTOMIZATIONS = """import orca.debug
if orca.debug.debugFile:
    orca.debug.debugFile.reconfigure(line_buffering=True)
"""

failures = []


def check(name, ok, detail=""):
    print(("PASS: " if ok else "FAIL: ") + name + ("" if ok else " (%s)" % (detail,)))
    if not ok:
        failures.append(name)


class Orca:
    """Orca, and what it has said so far."""

    def __init__(self, work):
        self.log = os.path.join(work, "orca-debug.log")
        prefs = os.path.join(work, "orca-prefs")
        os.makedirs(prefs, exist_ok=True)
        with open(os.path.join(prefs, "orca-customizations.py"), "w", encoding="ascii") as out:
            out.write(CUSTOMIZATIONS)
        # SPEECHD_CMD: no speech server is started, so none lingers after the test; Orca
        # still logs every utterance it would hand to one.
        env = dict(os.environ, SPEECHD_CMD="/bin/false")
        self.process = subprocess.Popen(
            ["orca", "--user-prefs", prefs, "--debug-file", self.log],
            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.heard = 0

    def said(self):
        try:
            with open(self.log, encoding="utf-8", errors="replace") as log:
                text = log.read()
        except FileNotFoundError:
            return []
        utterances = []
        for entry in ENTRY.split(text):
            # A continuation line holds the indentation of the debug log, not the speech.
            match = UTTERANCE.match(re.sub(r"\n {18}", "\n", entry))
            if match:
                utterances.append(match.group(1))
        return utterances

    def wait_for(self, last, seconds=20):
        """Everything said since the last call, up to and including an utterance `last`
        (a function of the utterance); what has been said when time runs out otherwise."""
        deadline = time.monotonic() + seconds
        while True:
            new = self.said()[self.heard:]
            for i, utterance in enumerate(new):
                if last(utterance):
                    self.heard += i + 1
                    return new[:i + 1]
            if time.monotonic() > deadline:
                self.heard += len(new)
                return new
            time.sleep(0.1)

    def quiet_for(self, seconds):
        """What is said within `seconds`."""
        time.sleep(seconds)
        new = self.said()[self.heard:]
        self.heard += len(new)
        return new

    def stop(self):
        self.process.send_signal(signal.SIGTERM)
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


def xdotool(*args):
    return subprocess.run(["xdotool", *args], check=True, capture_output=True,
                          text=True).stdout.split()


def start_program(program, folder):
    shutil.copy(program, os.path.join(folder, "vat-rate-updater"))
    process = subprocess.Popen(["./vat-rate-updater"], cwd=folder, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", TITLE],
                               capture_output=True, text=True).stdout.split()
        if found:
            # As a window manager does on a click: the window gets the keyboard.
            xdotool("windowfocus", "--sync", found[0])
            return process
        time.sleep(0.1)
    raise RuntimeError("the window did not appear")


def end_program(process):
    process.terminate()
    process.wait(10)


def notification(text):
    return lambda utterance: utterance == "notification " + text


def check_start(orca, folder):
    heard = orca.wait_for(notification(FOUND % os.path.join(folder, "veltrane.vlt")))
    # The title, the group, the box by its label, the rate selected, the unit, the status.
    check("start: the window is read once, in order",
          heard[-6:-1] == ["VAT Rate Updater.", "Change VAT Rate panel.", "New Rate text.",
                           "17.5 selected.", "%"], heard)
    check("start: the rate whole, and once",
          [u for u in heard if "17." in u] == ["17.5 selected."], heard)
    check("start: the unit once", heard.count("%") == 1, heard)
    check("start: the file found is announced", heard[-1].startswith("notification Found"),
          heard)


def check_update(orca):
    xdotool("key", "ctrl+a")
    xdotool("type", "--delay", "30", "21")
    xdotool("key", "Return")
    heard = orca.wait_for(notification(SUCCEEDED))
    heard += orca.quiet_for(1)
    check("Update: the outcome is announced once",
          heard.count("notification " + SUCCEEDED) == 1, heard)
    # A focus that moved would be read: a button, or the rate box afresh.
    check("Update: the focus stays in the rate box",
          not [u for u in heard if "push button" in u or "New Rate" in u], heard)


def check_tab_cycle(orca):
    """Tab round from the rate box: each control once, the group's title not again."""
    heard = []
    for last in ["Update push button.", "Pick File push button.", "%"]:
        xdotool("key", "Tab")
        heard += orca.wait_for(lambda utterance, last=last: utterance == last)
    check("Tab: Update, then Pick File, each once",
          heard.count("Update push button.") == 1 and
          heard.count("Pick File push button.") == 1, heard)
    check("Tab: back in the rate box, read with its rate and unit",
          heard[-3:] == ["New Rate text.", "21 selected.", "%"], heard)
    check("Tab: the group's title is not read before each control",
          "Change VAT Rate panel." not in heard, heard)


def check_failed_write(orca, folder):
    settings_file = os.path.join(folder, "veltrane.vlt")
    os.chmod(settings_file, 0o444)
    xdotool("key", "ctrl+a")
    xdotool("type", "--delay", "30", "30")
    xdotool("key", "Return")
    heard = orca.wait_for(lambda utterance: utterance.endswith("push button."))
    check("failed write: the error box is read as an alert with its text",
          heard[-3:] == ["alert vat-rate-updater.", "Unable to write to %s." % settings_file,
                         "OK push button."], heard)
    xdotool("key", "Return")


def check_no_settings_file(orca, folder):
    heard = orca.wait_for(lambda utterance: utterance == "Update unavailable.")
    check("no file: the window, the not-found text and that Update is unavailable",
          heard[-6:] == ["VAT Rate Updater.", "Change VAT Rate panel.", "New Rate text.", "%",
                         "notification " + NOT_FOUND % folder, "Update unavailable."], heard)


def main():
    program, found_folder, empty_folder, work = sys.argv[1:5]
    orca = Orca(work)
    try:
        started = orca.wait_for(lambda utterance: utterance == "Screen reader on.", 30)
        check("Orca starts", started[-1:] == ["Screen reader on."], started)
        program_process = start_program(program, found_folder)
        try:
            check_start(orca, found_folder)
            check_update(orca)
            check_tab_cycle(orca)
            check_failed_write(orca, found_folder)
        finally:
            end_program(program_process)
        program_process = start_program(program, empty_folder)
        try:
            check_no_settings_file(orca, empty_folder)
        finally:
            end_program(program_process)
    finally:
        orca.stop()
    print("%d failed" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
