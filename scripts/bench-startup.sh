#!/usr/bin/env bash
# Start-up benchmark: the time from start to the window shown, and the peak memory, of
# vat-rate-updater beside a bare Qt window of the same size, all in the same run, taking
# turns, under a virtual X server. The goal is at most 1.2 times the bare window for both.
# A third yardstick, the bare window showing one line of text, tells how much of the
# difference any window with text pays. Each is measured twice: started as in a desktop
# session (with a session bus of the bench's own), and clean, as a launcher may start it: a
# fresh HOME, and nothing else but DISPLAY and PATH (no session bus, no runtime folder).
#
# Usage: scripts/bench-startup.sh [RUNS]   (default 40 runs of each)
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-40}"
build=build/bench-startup

scripts/install-deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVRU_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target vat-rate-updater bare-qt-window startup-probe >/dev/null

# shellcheck source=scripts/lib/x11.sh
source scripts/lib/x11.sh
work="$(mktemp -d "${TMPDIR:-/tmp}/vru-bench-XXXXXX")"
bus_pid=""
cleanup() {
    if [[ -n "$bus_pid" ]]; then kill "$bus_pid"; fi
    x11_stop_xvfb
    rm -rf "$work"
}
trap cleanup EXIT
x11_start_xvfb

# The program runs as a user runs it: beside a settings file, which it finds and reads.
install -m 755 "$build/app/vat-rate-updater" "$work/vat-rate-updater"
printf '[Veltrane]\r\nVATRate=17.5\r\n' >"$work/veltrane.vlt"
probe="$build/bench/startup/startup-probe"
# Qt complains on every start without it.
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

# The desktop session's bus.
{
    read -r bus_address
    read -r bus_pid
} < <(dbus-daemon --session --fork --print-address=1 --print-pid=1)
unset DBUS_SESSION_BUS_ADDRESS

# What each start is prefixed with: the session's bus, or for a clean start a fresh HOME
# and nothing else.
launch=()
setting=""
prepare_start() {
    launch=(env DBUS_SESSION_BUS_ADDRESS="$bus_address")
    if [[ "$setting" == clean ]]; then
        launch=(env -i DISPLAY="$DISPLAY" PATH="$PATH" HOME="$(mktemp -d "$work/home-XXXXXX")")
    fi
}
measure_program() {
    prepare_start
    (cd "$work" && "$OLDPWD/$probe" 'VAT Rate Updater' "${launch[@]}" ./vat-rate-updater)
}
measure_bare() {
    prepare_start
    "$probe" 'Bare Qt Window' "${launch[@]}" "$PWD/$build/bench/startup/bare-qt-window"
}
measure_text() {
    prepare_start
    "$probe" 'Bare Qt Window With Text' "${launch[@]}" "$PWD/$build/bench/startup/bare-qt-window" --text
}

# Each line of $1 is "mapped_ms=… shown_ms=… max_rss_kb=… exit=…"; prints field $2.
field() { sed -n "s/.*$2=\([0-9.-]*\).*/\1/p" "$1"; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
percentile90() { sort -g | awk '{ v[NR] = $1 } END { i = int(NR * 0.9 + 0.5); print v[i < 1 ? 1 : i] }'; }

kinds=(program bare text)
settings=(session clean)
for setting in "${settings[@]}"; do
    for _ in 1 2 3; do # warm the caches: fonts, libraries
        for kind in "${kinds[@]}"; do "measure_$kind" >/dev/null; done
    done
    for kind in "${kinds[@]}"; do : >"$work/$setting-$kind.txt"; done
done
for ((run = 0; run < runs; run++)); do
    # Each takes each place in the order equally often; the two settings take turns.
    for setting in "${settings[@]}"; do
        for ((turn = 0; turn < 3; turn++)); do
            kind="${kinds[(run + turn) % 3]}"
            "measure_$kind" >>"$work/$setting-$kind.txt"
        done
    done
done

if grep -v 'exit=0$' "$work"/*-program.txt "$work"/*-bare.txt "$work"/*-text.txt; then
    echo "a run did not end with exit code 0" >&2
    exit 1
fi

report() {
    local label="$1" name="$2" statistic="$3" scale="$4" unit="$5" program bare text
    program="$(field "$work/$setting-program.txt" "$name" | "$statistic")"
    bare="$(field "$work/$setting-bare.txt" "$name" | "$statistic")"
    text="$(field "$work/$setting-text.txt" "$name" | "$statistic")"
    awk -v l="$label" -v p="$program" -v b="$bare" -v t="$text" -v s="$scale" -v u="$unit" \
        'BEGIN { printf "| %-30s | %7.1f %-3s | %7.1f %-3s | %5.2f | %7.1f %-3s | %5.2f |\n",
                 l, p / s, u, b / s, u, p / b, t / s, u, p / t }'
}

for setting in "${settings[@]}"; do
    if [[ "$setting" == session ]]; then
        echo "Start-up, $runs runs of each, taking turns, under Xvfb ($(nproc) cores), started as"
        echo "in a desktop session (with a session bus):"
    else
        echo
        echo "Started clean (a fresh HOME, no session bus, no runtime folder):"
    fi
    echo
    echo "| measure                        | program     | bare window | ratio | bare + text | ratio |"
    echo "|--------------------------------|-------------|-------------|-------|-------------|-------|"
    report "window shown, median" shown_ms median 1 ms
    report "window shown, 90th percentile" shown_ms percentile90 1 ms
    report "window mapped, median" mapped_ms median 1 ms
    report "peak memory (max RSS), median" max_rss_kb median 1024 MiB
done
echo
echo "Goal: a ratio of at most 1.2 to the bare window for the time to the window shown and"
echo "for peak memory, and of at most 1.1 to the bare window with text for the time."
