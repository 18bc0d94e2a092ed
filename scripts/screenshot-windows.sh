#!/usr/bin/env bash
# Takes the picture of the Windows program for docs/using-windows.md: vat-rate-updater.exe under Wine,
# beside a sample settings file, in a Wine desktop on a virtual X server (Wine draws the
# window's frame and title bar there, as Windows would).
# Usage: scripts/screenshot-windows.sh PROGRAM.exe OUTPUT.png
set -euo pipefail
program="$(realpath "$1")"
output="$(realpath -m "$2")"
cd "$(dirname "$0")/.."
# shellcheck source=scripts/lib/x11.sh
source scripts/lib/x11.sh
# shellcheck source=tests/e2e/windows/wine_session.sh
source tests/e2e/windows/wine_session.sh

cleanup() {
    wine_session_end
    x11_stop_xvfb
}
trap cleanup EXIT
x11_start_xvfb 1280x800
wine_session_start "$PWD/build/screenshot-wine-prefix"

# In C:\Veltrane, where a user would keep it.
folder="$WINEPREFIX/drive_c/Veltrane"
rm -rf "$folder"
mkdir "$folder"
cp "$program" "$folder/vat-rate-updater.exe"
printf '[Veltrane]\r\nVATRate=17.5\r\n' >"$folder/veltrane.vlt"
(cd "$folder" && "$wine_loader" explorer /desktop=Veltrane,1100x560 vat-rate-updater.exe) \
    >/dev/null 2>&1 &
desktop="$(x11_wait_window '^Veltrane - Wine desktop$' 30)"
# Inside a Wine desktop the program's window is no X window of its own to wait for.
sleep 8
# The window opens at 568,238 of the desktop; its frame adds a few pixels around it.
import -window "$desktop" -crop 460x300+558+226 +repage "$output"
echo "$output"
