#!/usr/bin/env bash
# Reproduces the reliability figures in docs/reliability.md: builds the reliability tests, runs
# them (fault injection, kills, concurrent writers, hostile files, full disks), runs the
# fuzz targets, and prints every figure the runs report as a Markdown list.
#
#   scripts/reliability-figures.sh                  fuzzing as in CI (45 s per target)
#   scripts/reliability-figures.sh --fuzz-time 600  fuzzing for longer
#
# Builds in build/reliability (VRU_RELIABILITY_BUILD_DIR) and build/fuzz (VRU_FUZZ_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."

fuzz=(--ci)
if [[ "${1:-}" == "--fuzz-time" ]]; then
    fuzz=(--time "$2")
fi

build="${VRU_RELIABILITY_BUILD_DIR:-build/reliability}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVRU_WERROR=ON \
    -DVRU_BUILD_GUI=OFF -DVRU_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target reliability_unit_tests reliability_process_tests ini_writer \
    vru_fault_shim

figures="$build/reliability-figures.txt"
: >"$figures"
for suite in reliability_unit_tests reliability_process_tests; do
    log="$build/$suite.log"
    if ! "$build/tests/reliability/$suite" >"$log" 2>&1; then
        grep -E '^\[  FAILED|Failure' "$log" >&2 || true
        echo "$suite failed; see $log" >&2
        exit 1
    fi
    sed -n 's/^\[figure\] //p' "$log" >>"$figures"
done

scripts/fuzz.sh "${fuzz[@]}" >/dev/null
cat "${VRU_FUZZ_BUILD_DIR:-build/fuzz}/fuzz-figures.txt" >>"$figures"

echo
echo "Reliability figures ($(date -u +%Y-%m-%d), $(nproc) cores):"
sed 's/^/- /' "$figures"
