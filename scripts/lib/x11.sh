# shellcheck shell=bash
# Helpers for running the program under a virtual X server (Xvfb) and finding its windows
# with xdotool. Sourced by the end-to-end test, the demo and the start-up benchmark.

x11_xvfb_pid=""
# Set by x11_wait_exit.
export x11_exit_code=0

# Starts Xvfb on a display number that it picks itself, with a screen of SIZE (WIDTHxHEIGHT,
# 1280x800 unless given), and exports DISPLAY.
x11_start_xvfb() {
    local size="${1:-1280x800}" display_file
    display_file="$(mktemp "${TMPDIR:-/tmp}/vru-xvfb-XXXXXX")"
    # -ac: local clients of any user may connect (tests run the program as another user).
    # -br: a black root window, against which a painted window stands out.
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -ac -br 3>"$display_file" \
        >/dev/null 2>&1 &
    x11_xvfb_pid=$!
    local tries=0
    until [[ -s "$display_file" ]]; do
        if ((++tries > 100)) || ! kill -0 "$x11_xvfb_pid" 2>/dev/null; then
            echo "Xvfb did not start" >&2
            rm -f "$display_file"
            return 1
        fi
        sleep 0.1
    done
    DISPLAY=":$(head -n1 "$display_file")"
    export DISPLAY
    rm -f "$display_file"
}

x11_stop_xvfb() {
    if [[ -n "$x11_xvfb_pid" ]]; then
        kill "$x11_xvfb_pid" 2>/dev/null || true
        wait "$x11_xvfb_pid" 2>/dev/null || true
        x11_xvfb_pid=""
    fi
}

# Prints the id of the first visible window whose name matches the extended regular
# expression PATTERN (xdotool ignores letter case), waiting at most SECONDS for it.
x11_wait_window() {
    local pattern="$1" seconds="${2:-20}" id
    local deadline=$((SECONDS + seconds))
    while ((SECONDS <= deadline)); do
        id="$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -n1 || true)"
        if [[ -n "$id" ]]; then
            echo "$id"
            return 0
        fi
        sleep 0.1
    done
    echo "no window named like '$pattern' within ${seconds}s" >&2
    return 1
}

# Waits at most SECONDS until no visible window's name matches PATTERN.
x11_wait_window_gone() {
    local pattern="$1" seconds="${2:-20}"
    local deadline=$((SECONDS + seconds))
    while ((SECONDS <= deadline)); do
        [[ -z "$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null || true)" ]] && return 0
        sleep 0.1
    done
    echo "a window named like '$pattern' is still there after ${seconds}s" >&2
    return 1
}

# Waits at most SECONDS for process PID (a child of this shell) to end; sets
# x11_exit_code to its exit code. Fails when it is still running.
x11_wait_exit() {
    local pid="$1" seconds="${2:-20}"
    local deadline=$((SECONDS + seconds))
    while kill -0 "$pid" 2>/dev/null; do
        if ((SECONDS > deadline)); then
            echo "process $pid still running after ${seconds}s" >&2
            return 1
        fi
        sleep 0.1
    done
    x11_exit_code=0
    wait "$pid" || x11_exit_code=$?
}
