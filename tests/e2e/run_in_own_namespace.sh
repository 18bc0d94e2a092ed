#!/usr/bin/env bash
# Run as the first process of a process namespace of its own (unshare --pid --fork
# --mount-proc): starts the program in FOLDER with exactly the environment given after it,
# opens Pick File and cancels it, closes the window, and then prints every process of the
# namespace that is still there besides this script, one command line a line.
# Usage: run_in_own_namespace.sh CLOSE-WINDOW-TOOL FOLDER [NAME=VALUE...]
set -euo pipefail
close_window="$1" folder="$2"
shift 2
# shellcheck source=scripts/lib/x11.sh
source "$(dirname "$0")/../../scripts/lib/x11.sh"

(cd "$folder" && exec env -i DISPLAY="$DISPLAY" "$@" ./vat-rate-updater) >/dev/null 2>&1 &
app_pid=$!
window="$(x11_wait_window '^VAT Rate Updater$' 20)"
xdotool windowfocus --sync "$window"
# From the rate box to Pick File, and Space presses it.
xdotool key Tab Tab space
x11_wait_window '^Open$' 20 >/dev/null
xdotool key Escape
x11_wait_window_gone '^Open$' 10
"$close_window" "$window"
x11_wait_exit "$app_pid" 20
# What a daemon forked off the program needs to settle, had it started one.
sleep 0.5
# The listing goes to a file first: in a pipeline, a child forked for awk can still show
# this script's own command line when ps reads it, as it does on a busy machine.
listing="$(mktemp)"
ps -e -o pid=,args= >"$listing"
awk -v self=$$ '$1 != self && $2 != "ps" {
    $1 = ""; print substr($0, 2) }' "$listing"
rm -f "$listing"
