#!/usr/bin/env bash
# Builds vat-rate-updater and starts it in a demo folder with a sample settings file, so
# that it never touches real Veltrane files. Without a display it starts a virtual one
# (Xvfb), saves a screenshot of the window and says where.
#
# Usage: scripts/run-demo.sh [--screenshot FILE]
#   --screenshot FILE   run under Xvfb even with a display, and save the screenshot as FILE
set -euo pipefail
cd "$(dirname "$0")/.."
screenshot=""
if [[ "${1:-}" == "--screenshot" && -n "${2:-}" ]]; then
    screenshot="$(realpath -m "$2")"
elif [[ $# -gt 0 ]]; then
    sed -n '2,8s/^# \{0,1\}//p' "$0" >&2
    exit 2
fi
demo="${VRU_DEMO_DIR:-${TMPDIR:-/tmp}/vat-rate-updater-demo}"

# What the build needs, and what the program needs to run (Qt, the window's font).
scripts/install-deps.sh scripts/debian-packages.txt scripts/runtime-packages.txt
cmake -S . -B build/demo -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DVRU_BUILD_TESTS=OFF -DVRU_BUILD_BENCH=OFF >/dev/null
cmake --build build/demo --target vat-rate-updater

mkdir -p "$demo"
install -m 755 build/demo/app/vat-rate-updater "$demo/vat-rate-updater"
printf '[Veltrane]\r\nVATRate=17.5\r\n' >"$demo/veltrane.vlt"
echo "Demo folder: $demo (the program and a sample veltrane.vlt)"

if [[ -n "${DISPLAY:-}" && -z "$screenshot" ]]; then
    cd "$demo"
    exec ./vat-rate-updater
fi

# shellcheck source=scripts/lib/x11.sh
source scripts/lib/x11.sh
program_pid=""
cleanup() {
    if [[ -n "$program_pid" ]]; then kill "$program_pid" 2>/dev/null || true; fi
    x11_stop_xvfb
}
trap cleanup EXIT
x11_start_xvfb
# A headless session often has no runtime directory, and Qt warns on every start without one.
if [[ -z "${XDG_RUNTIME_DIR:-}" ]]; then
    export XDG_RUNTIME_DIR="$demo/runtime"
    mkdir -p -m 700 "$XDG_RUNTIME_DIR"
fi
(cd "$demo" && exec ./vat-rate-updater) &
program_pid=$!
window="$(x11_wait_window '^VAT Rate Updater$' 30)"
# There is no window manager to give the window the keyboard; a user's click would.
xdotool windowfocus --sync "$window"
sleep 0.5
screenshot="${screenshot:-$demo/screenshot.png}"
import -window "$window" "$screenshot"
echo "No display, so the program ran under Xvfb. Screenshot of its window: $screenshot"
