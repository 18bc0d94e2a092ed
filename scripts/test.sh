#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors, and runs every test: the
# normal build, the same unit tests under AddressSanitizer and UndefinedBehaviorSanitizer,
# the Windows build under Wine, and a short bounded fuzzing run.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="$(nproc)"

scripts/install-deps.sh scripts/debian-packages.txt scripts/windows-packages.txt

# Formatting is part of the build's contract: the committed .clang-format decides.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z -- '*.cpp' '*.h' | xargs -0 -r clang-format --dry-run --Werror
fi

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVRU_WERROR=ON
cmake --build build/release -j "$jobs"
ctest --test-dir build/release --output-on-failure -j "$jobs"

# The Debian package, built, installed with apt, used and removed again.
tests/package/package_test.sh

cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVRU_WERROR=ON -DVRU_SANITIZE=ON \
      -DVRU_BUILD_GUI=OFF -DVRU_BUILD_BENCH=OFF
cmake --build build/sanitize -j "$jobs"
ctest --test-dir build/sanitize --output-on-failure -j "$jobs" -L unit

# The Windows build, its tests run under Wine in a private prefix with its own server.
# A subshell, so that its traps stop the server and the display whatever happens.
(
    scripts/build-windows.sh --tests
    source scripts/lib/x11.sh
    source scripts/lib/wine.sh
    trap 'wine_stop; x11_stop_xvfb' EXIT
    x11_start_xvfb 1280x800 # the screen the Windows end-to-end test places the window on
    wine_start build/windows/wine-prefix
    ctest --test-dir build/windows --output-on-failure -j "$jobs"
)

if [[ -x scripts/fuzz.sh ]]; then
    scripts/fuzz.sh --ci
fi
echo "All tests passed."
