#!/usr/bin/env bash
# Builds the INI benchmarks (Release) and runs them: TIniFile::ReadString and WriteString
# beside their floors on 4 KiB, 1 MiB and 16 MiB settings files, and on sparse files of 1 GiB
# and 4 GiB (NUL bytes, no line break) beside `cat`, and of 64 GiB alone, with the ratios
# printed at the end; then the peak memory of one read and one write of a 16 MiB file and of
# each small sparse file; then `vat-rate get` on a sparse file of 64 GiB whose settings
# stand after the hole (goal: under 0.1 s).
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
cmake --build "$build" -j "$jobs" --target ini_bench ini_peak_memory vat-rate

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

# A whole `vat-rate get`, process start included, as an administrator runs it: the best and
# the median of 5 runs.
echo
sparse="$(mktemp -d "$scratch/vru-sparse-XXXXXX")"
trap 'rm -rf "$sparse"' EXIT
truncate -s 64G "$sparse/veltrane.vlt"
printf '\r\n[Veltrane]\r\nVATRate=17.5\r\n' >>"$sparse/veltrane.vlt"
times=()
for _ in 1 2 3 4 5; do
    start="$(date +%s%N)"
    "$build/cli/vat-rate" get "$sparse" >/dev/null
    times+=("$((($(date +%s%N) - start) / 1000))")
done
mapfile -t sorted < <(printf '%s\n' "${times[@]}" | sort -n)
median="${sorted[2]}"
verdict=MISSED
if ((median < 100000)); then verdict=met; fi
printf 'vat-rate get, sparse file of 64 GiB: best %d.%03d ms, median %d.%03d ms (goal < 100 ms): %s\n' \
    $((sorted[0] / 1000)) $((sorted[0] % 1000)) $((median / 1000)) $((median % 1000)) "$verdict"
