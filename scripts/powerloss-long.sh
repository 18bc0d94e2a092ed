#!/usr/bin/env bash
# The power-loss test at length: more crash states in each stretch between two flushes,
# several seeds, and the loop device both with and without its own direct I/O to the
# recorder; then the rewrite in place done in two other orders, for comparison, and an unsafe
# writer of another shape than ours (its bytes never synced), which must be caught. Prints
# one line per file system and write path, the figures for docs/reliability.md, and each
# run's seed; a failure prints the one command that replays it. CI runs the short form
# (ctest -L powerloss).
#
#   scripts/powerloss-long.sh                       bound 256 states an epoch, 3 new seeds
#   scripts/powerloss-long.sh --bound 1024 --seeds "1 2 3 4 5"
#
# Builds in build/powerloss (VRU_POWERLOSS_BUILD_DIR). Needs root, /dev/fuse and loop devices.
set -euo pipefail
cd "$(dirname "$0")/.."

bound=256
seeds="new new new" # "new": the driver picks one and prints it
while [[ $# -gt 0 ]]; do
    case "$1" in
    --bound) bound="$2"; shift 2 ;;
    --seeds) seeds="$2"; shift 2 ;;
    *) echo "usage: $0 [--bound N] [--seeds \"1 2 ...\"]" >&2; exit 2 ;;
    esac
done

scripts/install-deps.sh
build="${VRU_POWERLOSS_BUILD_DIR:-build/powerloss}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVRU_WERROR=ON \
    -DVRU_BUILD_GUI=OFF -DVRU_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target powerloss_recorder ini_writer vru_fault_shim flush_order_check
driver=(python3 tests/powerloss/powerloss.py --recorder "$build/tests/powerloss/powerloss_recorder")
traced=(--writer "$build/tests/reliability/ini_writer" --shim "$build/tests/reliability/libvru_fault_shim.so"
    --order-check "$build/tests/reliability/flush_order_check")

status=0
for direct_io in off on; do
    for seed in $seeds; do
        echo "== bound $bound, loop direct I/O $direct_io"
        seeded=()
        [[ "$seed" == new ]] || seeded=(--seed "$seed")
        "${driver[@]}" "${traced[@]}" --bound "$bound" "${seeded[@]}" --direct-io "$direct_io" ||
            status=$?
    done
done
# Whether another order of the calls of a rewrite in place would mix less (a measurement:
# mixes are counted, not failed, on these paths).
echo "== the rewrite in place in another order (bytes synced before the size), bound $bound"
"${driver[@]}" --writer tests/powerloss/other_order_writer.py --bound "$bound" --fs ext4,xfs \
    --path inplace,inplace-grow,inplace-small || status=$?
echo "== the rewrite in place as the file emptied, then written whole, bound $bound"
"${driver[@]}" --writer tests/powerloss/truncate_first_writer.py --bound "$bound" --fs ext4,xfs \
    --path inplace,inplace-grow,inplace-small || status=$?
# (ext4 rescues a file renamed over another with its auto_da_alloc heuristic.)
echo "== an update whose new file's bytes are never synced, which must be caught"
"${driver[@]}" --writer "$build/tests/reliability/ini_writer" \
    --recorded-writer tests/powerloss/unsafe_writer.py --fs xfs,btrfs --path replace,create \
    --expect-failures || status=$?
exit "$status"
