#!/usr/bin/env bash
# Makes the Windows release archive: vat-rate-updater.exe and the command-line companion
# vat-rate.exe with the user's README.txt and the licence, in a zip named after the version. Builds the executable with scripts/build-windows.sh,
# unless its path is given. Prints the archive's path.
# Usage: scripts/package-windows.sh [PROGRAM.exe]
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ $# -ge 1 ]]; then
    program="$(realpath "$1")"
else
    program="$(scripts/build-windows.sh | tail -n 1)"
fi
version="$(sed -n 's/^project(VatRateUpdater VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
name="vat-rate-updater-$version-windows-x64"
out="$PWD/build/package-windows"
stage="$out/$name"
rm -rf "$stage" "$out/$name.zip"
mkdir -p "$stage"
cp "$program" "$stage/vat-rate-updater.exe"
# The companion is built beside the window in the same tree; an archive without it would
# leave administrators' scripts without their tool, so its absence is an error.
companion="$(find build/windows -path build/windows/wine-prefix -prune -o -name vat-rate.exe -print -quit 2>/dev/null || true)"
if [[ -z "$companion" ]]; then
    echo "package-windows: vat-rate.exe was not built (is VRU_BUILD_CLI off in build/windows?)" >&2
    exit 1
fi
cp "$companion" "$stage/vat-rate.exe"
# The batch files that run it on a fleet (startup scripts), which expect it beside them.
cp deploy/windows/set-vat-rate.cmd deploy/windows/check-vat-rate.cmd "$stage/"
# With Windows line ends and a .txt name, so that any Windows editor opens them at once.
# README.txt is the guide for the person at the machine, not the developers' README.md.
sed 's/$/\r/' packaging/windows/README.txt >"$stage/README.txt"
sed 's/$/\r/' LICENSE >"$stage/LICENSE.txt"
# CMake writes the zip: no archiver beyond what the build needs.
(cd "$out" && cmake -E tar cf "$name.zip" --format=zip "$name")
echo "$out/$name.zip"
