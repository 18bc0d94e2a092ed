#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and UndefinedBehaviorSanitizer
# included) and runs each one over the seeds written from the rows of the read and write
# tests' tables and the fuzzing findings (tests/fuzz/fuzz_seeds.cpp).
#
#   scripts/fuzz.sh --ci          each target for a bounded short time (CI; 45 s each)
#   scripts/fuzz.sh               a longer local run (10 minutes each)
#   scripts/fuzz.sh --time 3600   each target for the given number of seconds
#
# New inputs that add coverage go to <build>/corpus/<target> and are kept between local
# runs; the seeds are written afresh into <build>/seeds each time. A failing input is saved as
# <build>/artifacts/<target>-crash-... and the script fails. Set VRU_FUZZ_BUILD_DIR to
# build elsewhere than build/fuzz.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=600
while [[ $# -gt 0 ]]; do
    case "$1" in
    --ci) seconds=45 ;;
    --time)
        seconds="$2"
        shift
        ;;
    *)
        echo "usage: scripts/fuzz.sh [--ci | --time SECONDS]" >&2
        exit 2
        ;;
    esac
    shift
done

build="${VRU_FUZZ_BUILD_DIR:-build/fuzz}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DVRU_WERROR=ON \
    -DVRU_BUILD_FUZZERS=ON -DVRU_BUILD_GUI=OFF -DVRU_BUILD_TESTS=OFF -DVRU_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target ini_read_fuzzer ini_write_fuzzer fuzz_seeds
rm -rf "$build/seeds"
"$build/tests/fuzz/fuzz_seeds" "$build/seeds"

mkdir -p "$build/artifacts"
summary="$build/fuzz-figures.txt"
: >"$summary"
for target in ini_read_fuzzer ini_write_fuzzer; do
    name="${target%_fuzzer}"
    seeds="$build/seeds/${name#ini_}"
    corpus="$build/corpus/$target"
    log="$build/$target.log"
    mkdir -p "$corpus"
    echo "Fuzzing $target for ${seconds} s ..."
    if ! "$build/tests/fuzz/$target" -max_total_time="$seconds" -max_len=16384 -timeout=10 \
        -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-" \
        "$corpus" "$seeds" >"$log" 2>&1; then
        tail -n 40 "$log" >&2
        echo "$target failed; the input is in $build/artifacts/" >&2
        exit 1
    fi
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")"
    took="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")"
    line="fuzzing, $target: ${runs} inputs in ${seconds} s (${took}/s), no crash, no property broken"
    echo "$line" | tee -a "$summary"
done
