# shellcheck shell=bash
# A Wine prefix for driving the Windows program on the virtual X server: created once with
# the fonts the window uses, its Wine server started for the session and stopped after it.
# Sourced by the Windows end-to-end test and the Windows start-up benchmark.

wine_loader="$(command -v wine64 || echo /usr/lib/wine/wine64)"
export wine_loader
# No Mono or Gecko installer dialogs, no Wine chatter.
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEDEBUG=-all

# Runs a Windows command in the prefix, its output sent away.
wine_run() {
    "$wine_loader" "$@" >/dev/null 2>&1
}

# Creates PREFIX where needed and starts its server; DISPLAY must be set. Wine uses the
# faces of fonts-wine ("MS Sans Serif" among them) only once they are in the prefix's
# Fonts folder.
wine_session_start() {
    export WINEPREFIX="$1"
    mkdir -p "$WINEPREFIX"
    # Its output sent away: a server holding the caller's output open would stall ctest.
    wineserver -p >/dev/null 2>&1
    wine_run wineboot -i
    local fonts="$WINEPREFIX/drive_c/windows/Fonts"
    mkdir -p "$fonts"
    cp -n /usr/share/wine/fonts/* "$fonts/"
}

wine_session_end() {
    if [[ -n "${WINEPREFIX:-}" ]]; then wineserver -k >/dev/null 2>&1 || true; fi
}
