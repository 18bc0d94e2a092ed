#!/usr/bin/env bash
# End-to-end: what Orca says of the real vat-rate-updater, word for word, under a virtual X
# server with a D-Bus session and accessibility bus of its own (screen_reader_probe.py does
# the checks). Orca's settings, caches and logs go to a scratch HOME, never a real user's.
# Root may write a read-only file, so where run as root everything runs as an unprivileged
# user, for whom the error box appears.
# Usage: screen_reader_test.sh PROGRAM
set -euo pipefail
shopt -s inherit_errexit
program="$(realpath "$1")"
here="$(realpath "$(dirname "$0")")"
# shellcheck source=scripts/lib/x11.sh
source "$here/../../scripts/lib/x11.sh"

work="$(mktemp -d "${TMPDIR:-/tmp}/vru-orca-XXXXXX")"
chmod 755 "$work"
cleanup() {
    x11_stop_xvfb
    rm -rf "$work"
}
trap cleanup EXIT

as_user=()
if [[ "$(id -u)" -eq 0 ]]; then
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
fi
mkdir -m 700 "$work/home" "$work/runtime" "$work/scratch"
mkdir -m 755 "$work/found" "$work/empty"
printf '[Veltrane]\r\nVATRate=17.5\r\n' >"$work/found/veltrane.vlt"
if [[ "${#as_user[@]}" -gt 0 ]]; then
    chown -R 65534:65534 "$work/home" "$work/runtime" "$work/scratch" "$work/found" \
        "$work/empty"
fi

x11_start_xvfb
status=0
env -i PATH="$PATH" DISPLAY="$DISPLAY" HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" \
    XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
    XDG_CACHE_HOME="$work/home/.cache" \
    "${as_user[@]}" dbus-run-session -- /usr/bin/python3 "$here/screen_reader_probe.py" \
    "$program" "$work/found" "$work/empty" "$work/scratch" 2>"$work/stderr" || status=$?
if [[ "$status" -ne 0 ]]; then
    sed 's/^/    stderr: /' "$work/stderr"
    if [[ -f "$work/scratch/orca-debug.log" ]]; then
        grep -a "SPEECH OUTPUT" "$work/scratch/orca-debug.log" | sed 's/^/    orca: /'
    fi
fi
exit "$status"
