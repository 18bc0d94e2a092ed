#!/usr/bin/env bash
# Windows start-up benchmark: the time from start to the window shown of
# vat-rate-updater.exe beside a bare Win32 dialog of the same size, all under Wine on a
# virtual X server, taking turns in the same run. The bare dialog comes three times: loading
# the common controls (version 6, the system's look of buttons and boxes) at start as the
# program does; plain, without them, as a dialog with no controls never loads them; and with
# the program's own eleven controls from its layout, shown and nothing more, which tells
# what the window's content costs apart from the program's own work. The goal is at most
# 1.1 times the bare dialog. Wine's server keeps running between the starts, as it does on a
# desktop.
#
# Usage: bench/windows/startup.sh [RUNS]   (default 20 runs of each)
set -euo pipefail
cd "$(dirname "$0")/../.."
runs="${1:-20}"
build=build/bench-windows

scripts/install-deps.sh scripts/debian-packages.txt scripts/windows-packages.txt
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVRU_BUILD_TESTS=OFF -DVRU_BUILD_CLI=OFF \
    -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake >/dev/null
cmake --build "$build" --target vat-rate-updater bare-win32-dialog bare-win32-dialog-plain \
    bare-win32-dialog-controls >/dev/null
# The probe watches the X server from the build machine; it needs nothing else of the build.
probe="$build/startup-probe"
g++ -std=c++20 -O2 -Itests/support bench/startup/startup_probe.cpp -lX11 -o "$probe"

# shellcheck source=scripts/lib/x11.sh
source scripts/lib/x11.sh
# shellcheck source=tests/e2e/windows/wine_session.sh
source tests/e2e/windows/wine_session.sh
work="$(mktemp -d "${TMPDIR:-/tmp}/vru-bench-windows-XXXXXX")"
cleanup() {
    wine_session_end
    x11_stop_xvfb
    rm -rf "$work"
}
trap cleanup EXIT
x11_start_xvfb 1280x800
wine_session_start "$PWD/$build/wine-prefix"

# The program runs as a user runs it: beside a settings file, which it finds and reads.
cp "$build/app/vat-rate-updater.exe" "$build/bench/windows/bare-win32-dialog.exe" \
    "$build/bench/windows/bare-win32-dialog-plain.exe" \
    "$build/bench/windows/bare-win32-dialog-controls.exe" "$work/"
printf '[Veltrane]\r\nVATRate=17.5\r\n' >"$work/veltrane.vlt"
probe="$PWD/$probe"

measure_program() { (cd "$work" && "$probe" 'VAT Rate Updater' "$wine_loader" vat-rate-updater.exe); }
measure_bare() { (cd "$work" && "$probe" 'Bare Win32 Dialog' "$wine_loader" bare-win32-dialog.exe); }
measure_plain() { (cd "$work" && "$probe" 'Bare Win32 Dialog' "$wine_loader" bare-win32-dialog-plain.exe); }
# The program's own layout bears the program's title ("controls" in the table).
measure_controls() {
    (cd "$work" && "$probe" 'VAT Rate Updater' "$wine_loader" bare-win32-dialog-controls.exe)
}

# Each line of $1 is "mapped_ms=… shown_ms=… max_rss_kb=… cpu_ms=… exit=…"; prints field $2.
field() { sed -n "s/.*$2=\([0-9.-]*\).*/\1/p" "$1"; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
percentile90() { sort -g | awk '{ v[NR] = $1 } END { i = int(NR * 0.9 + 0.5); print v[i < 1 ? 1 : i] }'; }
percentile25() { sort -g | awk '{ v[NR] = $1 } END { i = int(NR * 0.25 + 0.5); print v[i < 1 ? 1 : i] }'; }

kinds=(program bare plain controls)
for _ in 1 2 3; do # warm the caches: Wine's libraries, the fonts
    for kind in "${kinds[@]}"; do "measure_$kind" >/dev/null; done
done
for kind in "${kinds[@]}"; do : >"$work/$kind.txt"; done
for ((run = 0; run < runs; run++)); do
    # Each goes first in every third run.
    for ((turn = 0; turn < ${#kinds[@]}; turn++)); do
        kind="${kinds[(run + turn) % ${#kinds[@]}]}"
        "measure_$kind" >>"$work/$kind.txt"
    done
done

if grep -v 'exit=0$' "$work"/{program,bare,plain,controls}.txt; then
    echo "a run did not end with exit code 0" >&2
    exit 1
fi

report() {
    local label="$1" name="$2" statistic="$3" program bare plain controls
    program="$(field "$work/program.txt" "$name" | "$statistic")"
    bare="$(field "$work/bare.txt" "$name" | "$statistic")"
    plain="$(field "$work/plain.txt" "$name" | "$statistic")"
    controls="$(field "$work/controls.txt" "$name" | "$statistic")"
    awk -v l="$label" -v p="$program" -v b="$bare" -v c="$plain" -v k="$controls" 'BEGIN {
        printf "| %-32s | %7.1f ms | %7.1f ms | %5.2f | %7.1f ms | %5.2f | %7.1f ms | %5.2f |\n",
               l, p, b, p / b, c, p / c, k, p / k }'
}

exe="$build/app/vat-rate-updater.exe"
size="$(stat -c %s "$exe")"
# Every DLL it names is one that Windows itself provides; anything else would have to ship.
others="$(x86_64-w64-mingw32-objdump -p "$exe" | awk '/DLL Name/ { print tolower($3) }' |
    grep -vxE '(kernel32|user32|gdi32|comctl32|comdlg32|msvcrt)\.dll' || true)"
echo "vat-rate-updater.exe: $size bytes ($(awk -v s="$size" 'BEGIN { printf "%.2f", s / 1048576 }') MiB);" \
    "DLLs beyond the system's: ${others:-none}"
echo
echo "Start-up under Wine, $runs runs of each, taking turns, under Xvfb ($(nproc) cores):"
echo
echo "| measure                          | program    | bare dialog | ratio | bare, plain | ratio | controls   | ratio |"
echo "|----------------------------------|------------|-------------|-------|-------------|-------|------------|-------|"
report "window shown, median" shown_ms median
report "window shown, 90th percentile" shown_ms percentile90
report "window mapped, median" mapped_ms median
report "CPU to the window shown, median" cpu_ms median
report "CPU to the window shown, 25th pc" cpu_ms percentile25
echo
echo "Goal: a ratio of at most 1.1 to the bare dialog for the time to the window shown."
echo "The processor time (CPU, the program's own threads) hardly grows with other work on"
echo "the machine, where the times do: on a busy machine compare that."
