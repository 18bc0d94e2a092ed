#!/usr/bin/env bash
# End-to-end: the real vat-rate-updater as a screen reader sees it, read over AT-SPI in a
# D-Bus session of its own under a virtual X server (accessibility_probe.py does the checks).
# Root may write a read-only file, so where run as root the session and the program run as
# an unprivileged user, for whom the error box appears.
# Usage: accessibility_test.sh PROGRAM
set -euo pipefail
shopt -s inherit_errexit
program="$(realpath "$1")"
here="$(realpath "$(dirname "$0")")"
# shellcheck source=scripts/lib/x11.sh
source "$here/../../scripts/lib/x11.sh"

work="$(mktemp -d "${TMPDIR:-/tmp}/vru-a11y-XXXXXX")"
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
# The accessibility bus keeps its socket in the runtime folder, its settings under HOME.
mkdir -m 700 "$work/home" "$work/runtime"
mkdir -m 755 "$work/folder"
install -m 755 "$program" "$work/folder/vat-rate-updater"
printf '[Veltrane]\r\nVATRate=17.5\r\n' >"$work/folder/veltrane.vlt"
if [[ "${#as_user[@]}" -gt 0 ]]; then
    chown -R 65534:65534 "$work/home" "$work/runtime" "$work/folder"
fi

x11_start_xvfb
status=0
env -i PATH="$PATH" DISPLAY="$DISPLAY" HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" \
    "${as_user[@]}" dbus-run-session -- /usr/bin/python3 "$here/accessibility_probe.py" \
    "$work/folder" 2>"$work/stderr" || status=$?
if [[ "$status" -ne 0 ]]; then
    sed 's/^/    stderr: /' "$work/stderr"
fi
exit "$status"
