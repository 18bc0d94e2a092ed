#!/usr/bin/env bash
# Builds the INI benchmarks (Release) and runs them: TIniFile::ReadString and WriteString
# beside their floors on 4 KiB, 1 MiB and 16 MiB settings files, and on sparse files of 1 GiB
# and 4 GiB (NUL bytes, no line break) beside `cat`, with the ratios printed at the end; then
# the peak memory of one read and one write of a 16 MiB file and of each sparse file.
#
# Extra arguments go to Google Benchmark, e.g. --benchmark_filter=Read.
# The files live in a fresh directory under $TMPDIR (or /tmp) and are removed afterwards. The
# write floor is mostly the disk's flush, so point TMPDIR at the kind of disk the settings
# files live on; on tmpfs a flush costs nothing and the write ratios mean little.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${VRU_BENCH_BUILD_DIR:-build-bench}"
jobs="$(nproc)"

scripts/install-deps.sh

# The window is not timed here.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVRU_BUILD_GUI=OFF \
      -DVRU_BUILD_BENCH=ON -DVRU_WERROR=ON >/dev/null
cmake --build "$build" -j "$jobs" --target ini_bench ini_peak_memory

scratch="${TMPDIR:-/tmp}"
if [[ "$(stat -f -c %T "$scratch")" == "tmpfs" ]]; then
    echo "warning: $scratch is a tmpfs; flushes cost nothing there, so the write ratios" \
         "do not reflect a disk." >&2
fi

# Repeated and interleaved, so that a burst of disk or machine noise hits every benchmark
# alike; the summary compares medians.
"$build/bench/ini/ini_bench" --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true "$@"
echo
"$build/bench/ini/ini_peak_memory" $((16 << 20))
for size in $((1 << 30)) $((4 << 30)); do
    echo
    "$build/bench/ini/ini_peak_memory" --sparse "$size"
done
