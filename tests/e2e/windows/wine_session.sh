# shellcheck shell=bash
# The Wine session of the Windows end-to-end test and start-up benchmark: a private prefix
# (scripts/lib/wine.sh) with the fonts the window uses. Wine takes the faces of fonts-wine
# ("MS Sans Serif" among them) only from the prefix's own Fonts folder.
# shellcheck source=scripts/lib/wine.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../../scripts/lib/wine.sh"

wine_session_owned=0

# Runs a Windows command in the prefix, its output sent away.
wine_run() {
    "$wine_loader" "$@" >/dev/null 2>&1
}

# True when the caller (scripts/test.sh) already runs PREFIX, with its server and display:
# the session is then shared and left running.
wine_session_is_callers() {
    [[ -n "${DISPLAY:-}" && "${WINEPREFIX:-}" == "$(realpath -m "$1")" ]]
}

# Joins the caller's session on PREFIX, or creates PREFIX where needed and starts its
# server (DISPLAY must be set); then puts the fonts in place.
wine_session_start() {
    local prefix
    prefix="$(realpath -m "$1")"
    if wine_session_is_callers "$prefix"; then
        wine_environment "$prefix"
    else
        wine_start "$prefix"
        wine_session_owned=1
    fi
    local fonts="$WINEPREFIX/drive_c/windows/Fonts"
    mkdir -p "$fonts"
    cp -n /usr/share/wine/fonts/* "$fonts/"
}

# Stops the server, unless the session is the caller's.
wine_session_end() {
    if ((wine_session_owned)); then wine_stop; fi
    wine_session_owned=0
}
