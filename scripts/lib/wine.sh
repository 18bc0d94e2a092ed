# shellcheck shell=bash
# A private Wine prefix for running the Windows build: its own folder, its own server,
# no prompts. Sourced by scripts/test.sh, scripts/build-windows.sh users and the Windows
# end-to-end tests:
#   source scripts/lib/wine.sh
#   wine_start "$build/wine-prefix"   # creates the prefix if needed, starts its server
#   ...run programs with "$wine_loader" program.exe, or ctest...
#   wine_stop
# Start Xvfb first where the programs open windows: the prefix is created with the
# display that is set then.

# The 64-bit loader itself: the wine front script warns about a missing 32-bit Wine.
wine_loader=/usr/lib/wine/wine64
[[ -x "$wine_loader" ]] || wine_loader="$(command -v wine64 || command -v wine)"
export wine_loader

# Exports the environment every Wine program of the run shares.
wine_environment() {
    export WINEPREFIX="$1"
    export WINEARCH=win64
    export WINEDEBUG=-all
    # No prompts to install Mono or Gecko: nothing here needs .NET or a browser engine.
    export WINEDLLOVERRIDES="mscoree,mshtml="
    export WINELOADER="$wine_loader"
}

# Makes PREFIX the Wine prefix of this shell, creates it where it is missing, and starts
# its server to stay up (-p) until wine_stop. Started here and not by the first program:
# a server that a test starts holds the test's output open, which makes ctest wait.
wine_start() {
    local prefix="$1"
    mkdir -p "$prefix"
    wine_environment "$(cd "$prefix" && pwd)"
    wineserver -p >/dev/null 2>&1
    # -i: initialise (or update) the prefix; quiet, since it talks a lot even at -all.
    "$wine_loader" wineboot -i >/dev/null 2>&1
}

# Stops the server of this shell's prefix and every program still running in it.
wine_stop() {
    [[ -n "${WINEPREFIX:-}" ]] || return 0
    wineserver -k >/dev/null 2>&1 || true
    wineserver -w >/dev/null 2>&1 || true
}
