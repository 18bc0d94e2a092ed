#!/usr/bin/env bash
# Cross-builds the Windows program with MinGW-w64 into build/windows and prints the path of
# vat-rate-updater.exe: one self-contained 64-bit file, nothing to ship beside it.
# Installs whatever Debian packages the build lacks first.
#   scripts/build-windows.sh           the program
#   scripts/build-windows.sh --tests   the program and the tests (run them under Wine with
#                                      scripts/test.sh, or see scripts/lib/wine.sh)
set -euo pipefail
cd "$(dirname "$0")/.."

tests=OFF
case "${1:-}" in
    --tests) tests=ON ;;
    "") ;;
    *) echo "usage: $0 [--tests]" >&2; exit 2 ;;
esac

scripts/install-deps.sh scripts/windows-packages.txt

build=build/windows
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake \
      -DCMAKE_BUILD_TYPE=Release -DVRU_WERROR=ON -DVRU_BUILD_TESTS="$tests" \
      -DVRU_BUILD_BENCH=OFF "${launcher[@]}" >/dev/null
cmake --build "$build" -j "$(nproc)"

program="$(find "$build" -path "$build/wine-prefix" -prune -o -name vat-rate-updater.exe -print -quit)"
if [[ -z "$program" ]]; then
    echo "No vat-rate-updater.exe was built (is VRU_BUILD_GUI off in $build?)" >&2
    exit 1
fi
realpath "$program"
