#!/usr/bin/env bash
# End-to-end: the real vat-rate-updater, copied into temporary folders, under a virtual X
# server, driven with xdotool as a user drives it.
# Usage: run_program_test.sh PROGRAM CLOSE-WINDOW-TOOL
set -euo pipefail
shopt -s inherit_errexit
program="$(realpath "$1")"
close_window="$(realpath "$2")"
# shellcheck source=scripts/lib/x11.sh
source "$(dirname "$0")/../../scripts/lib/x11.sh"

readonly main_window='^VAT Rate Updater$'
# The error box's caption is the application title, taken from the executable's name.
readonly error_box='^vat-rate-updater$'
readonly rate_17_5=$'[Veltrane]\r\nVATRate=17.5\r\n'

work="$(mktemp -d "${TMPDIR:-/tmp}/vru-e2e-XXXXXX")"
chmod 755 "$work"
cleanup() {
    x11_stop_xvfb
    rm -rf "$work"
}
trap cleanup EXIT

# Each test runs in a subshell of its own: its program, if still running, ends with it.
app_pid=""
window=""
end_program() {
    if [[ -n "$app_pid" ]]; then kill "$app_pid" 2>/dev/null || true; fi
}

# A fresh folder, readable by everyone, holding a copy of the program; prints its path.
new_folder() {
    local folder="$work/$1"
    mkdir -m 755 "$folder"
    install -m 755 "$program" "$folder/vat-rate-updater"
    echo "$folder"
}

# Starts the program in FOLDER, prefixed by any further arguments (such as setpriv), and
# waits until its main window is shown; sets app_pid and window.
start_program() {
    local folder="$1"
    shift
    (cd "$folder" && exec "$@" ./vat-rate-updater) >>"$work/program.log" 2>&1 &
    app_pid=$!
    window="$(x11_wait_window "$main_window" 20)"
}

# Gives the window the keyboard (there is no window manager to do it), types TEXT into
# the rate box, which has the focus, and presses Enter.
type_rate_and_enter() {
    local window="$1" text="$2"
    xdotool windowfocus --sync "$window"
    xdotool type --delay 30 "$text"
    xdotool key Return
}

# Closes the main window as its close button does and expects exit code 0.
close_and_expect_exit_0() {
    "$close_window" "$1"
    x11_wait_exit "$app_pid" 20
    app_pid=""
    if [[ "$x11_exit_code" -ne 0 ]]; then
        echo "exit code $x11_exit_code, expected 0" >&2
        return 1
    fi
}

expect_file() {
    local path="$1" expected="$2" seconds="${3:-10}"
    local deadline=$((SECONDS + seconds))
    until [[ "$(cat "$path"; echo x)" == "${expected}x" ]]; do
        if ((SECONDS > deadline)); then
            echo "$path holds:" >&2
            od -c "$path" | head -n 5 >&2
            return 1
        fi
        sleep 0.1
    done
}

test_typed_rate_is_written() {
    local folder
    folder="$(new_folder written)"
    printf '%s' "$rate_17_5" >"$folder/veltrane.vlt"
    start_program "$folder"
    # The stored rate is selected, so the typed one replaces it.
    type_rate_and_enter "$window" "21.5"
    expect_file "$folder/veltrane.vlt" $'[Veltrane]\r\nVATRate=21.5\r\n'
    close_and_expect_exit_0 "$window"
    expect_file "$folder/veltrane.vlt" $'[Veltrane]\r\nVATRate=21.5\r\n' 0
}

test_no_settings_file_enter_writes_nothing() {
    local folder
    folder="$(new_folder nothing)"
    start_program "$folder"
    type_rate_and_enter "$window" "20"
    sleep 1
    close_and_expect_exit_0 "$window"
    local entries
    entries="$(ls -A "$folder")"
    if [[ "$entries" != "vat-rate-updater" ]]; then
        echo "the folder holds: $entries" >&2
        return 1
    fi
}

# Root may write any file, so the program runs as an unprivileged user for this one.
test_read_only_file_shows_error_and_stays() {
    local folder box
    folder="$(new_folder read-only)"
    printf '%s' "$rate_17_5" >"$folder/veltrane.vlt"
    chmod 444 "$folder/veltrane.vlt"
    local as_user=()
    if [[ "$(id -u)" -eq 0 ]]; then
        as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
    fi
    start_program "$folder" "${as_user[@]}"
    type_rate_and_enter "$window" "30"
    box="$(x11_wait_window "$error_box" 15)"
    expect_file "$folder/veltrane.vlt" "$rate_17_5" 0
    # OK is the box's only button; Enter presses it. The program goes on, with the focus
    # back in the rate box: Enter there tries again, with the same result.
    xdotool windowfocus --sync "$box"
    xdotool key Return
    x11_wait_window_gone "$error_box" 10
    kill -0 "$app_pid"
    xdotool key Return
    box="$(x11_wait_window "$error_box" 15)"
    xdotool windowfocus --sync "$box"
    xdotool key Return
    x11_wait_window_gone "$error_box" 10
    close_and_expect_exit_0 "$window"
    expect_file "$folder/veltrane.vlt" "$rate_17_5" 0
}

x11_start_xvfb
passed=0
failed=0
for test in test_typed_rate_is_written test_no_settings_file_enter_writes_nothing \
    test_read_only_file_shows_error_and_stays; do
    : >"$work/program.log"
    # Not in a condition: there, bash would ignore errexit inside the test.
    set +e
    (
        set -e
        trap end_program EXIT
        "$test"
    )
    status=$?
    set -e
    if [[ "$status" -eq 0 ]]; then
        echo "PASS: $test"
        passed=$((passed + 1))
    else
        echo "FAIL: $test"
        failed=$((failed + 1))
        if [[ -s "$work/program.log" ]]; then sed 's/^/    program: /' "$work/program.log"; fi
    fi
done
echo "$passed passed, $failed failed"
[[ "$failed" -eq 0 ]]
