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
# shellcheck source=tests/e2e/e2e_checks.sh
source "$(dirname "$0")/e2e_checks.sh"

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

# Arguments given to the program by start_program (it ignores them).
program_args=()

# Starts the program in FOLDER, prefixed by any further arguments (such as setpriv), and
# waits until its main window is shown; sets app_pid and window.
start_program() {
    local folder="$1"
    shift
    (cd "$folder" && exec "$@" ./vat-rate-updater "${program_args[@]}") >>"$work/program.log" 2>&1 &
    app_pid=$!
    window="$(x11_wait_window "$main_window" 20)"
}

# Runs as unprivileged a user as possible: root may write any file.
as_user=()
if [[ "$(id -u)" -eq 0 ]]; then
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
fi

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

# Run by root in a folder that everyone may write, where another user has made the settings
# file a link to a private file of root's: Update shows the error box and writes nothing,
# neither there nor beside the link. Root's own link in its place is refused the same way
# while everyone may write the folder, as anyone there could have renamed it to that name,
# and written through once only root may.
test_planted_link_shows_error_and_writes_nothing() {
    [[ "$(id -u)" -eq 0 ]] || return 0
    local folder private box secret=$'[Veltrane]\r\nVATRate=root-only\r\n'
    folder="$(new_folder planted)"
    chmod 777 "$folder"
    private="$work/private"
    mkdir -m 700 "$private"
    printf '%s' "$secret" >"$private/secret.ini"
    chmod 600 "$private/secret.ini"
    "${as_user[@]}" ln -s "$private/secret.ini" "$folder/veltrane.vlt"
    start_program "$folder"
    type_rate_and_enter "$window" "30"
    box="$(x11_wait_window "$error_box" 15)"
    xdotool windowfocus --sync "$box"
    xdotool key Return
    x11_wait_window_gone "$error_box" 10
    close_and_expect_exit_0 "$window"
    expect_file "$private/secret.ini" "$secret" 0
    expect_entries "$private" "secret.ini "
    expect_entries "$folder" "vat-rate-updater veltrane.vlt "
    chown -h root:root "$folder/veltrane.vlt"
    start_program "$folder"
    type_rate_and_enter "$window" "30"
    box="$(x11_wait_window "$error_box" 15)"
    xdotool windowfocus --sync "$box"
    xdotool key Return
    x11_wait_window_gone "$error_box" 10
    close_and_expect_exit_0 "$window"
    expect_file "$private/secret.ini" "$secret" 0
    chmod 755 "$folder"
    start_program "$folder"
    type_rate_and_enter "$window" "30"
    expect_file "$private/secret.ini" $'[Veltrane]\r\nVATRate=30\r\n'
    close_and_expect_exit_0 "$window"
}

# Waits for the program to end and expects exit code 0.
expect_exit_0() {
    x11_wait_exit "$app_pid" 20
    app_pid=""
    if [[ "$x11_exit_code" -ne 0 ]]; then
        echo "exit code $x11_exit_code, expected 0" >&2
        return 1
    fi
}

expect_entries() {
    local folder="$1" expected="$2" entries
    entries="$(find "$folder" -mindepth 1 -maxdepth 1 -printf '%f ' | tr ' ' '\n' | sort | tr '\n' ' ')"
    if [[ "$entries" != "$expected" ]]; then
        echo "the folder holds: $entries" >&2
        return 1
    fi
}

# The system's requests to end (log-off or shutdown, hang-up, Ctrl+C) end the program as
# closing its window does: exit code 0, nothing written, no temporary file left. A
# background job ignores SIGINT, so the program is started with it at its default.
test_shutdown_signals_end_the_program() {
    local folder signal
    folder="$(new_folder signals)"
    printf '%s' "$rate_17_5" >"$folder/veltrane.vlt"
    for signal in TERM HUP INT; do
        start_program "$folder" env --default-signal=INT
        xdotool windowfocus --sync "$window"
        xdotool type --delay 30 "30"
        kill -s "$signal" "$app_pid"
        expect_exit_0
        expect_file "$folder/veltrane.vlt" "$rate_17_5" 0
        expect_entries "$folder" "vat-rate-updater veltrane.vlt "
    done
}

# A signal while the error box is open ends its loop and the program's.
test_shutdown_signal_while_error_box_is_open() {
    local folder
    folder="$(new_folder signal-box)"
    printf '%s' "$rate_17_5" >"$folder/veltrane.vlt"
    chmod 444 "$folder/veltrane.vlt"
    start_program "$folder" "${as_user[@]}"
    type_rate_and_enter "$window" "30"
    x11_wait_window "$error_box" 15 >/dev/null
    kill -s TERM "$app_pid"
    expect_exit_0
    x11_wait_window_gone "$error_box" 5
    expect_file "$folder/veltrane.vlt" "$rate_17_5" 0
    expect_entries "$folder" "vat-rate-updater veltrane.vlt "
}

# A lock on the settings file, taken by another user who may only read it, holds Update up
# for a few seconds at most: then the error box shows, nothing is written, and the program
# still ends at once for a request to end, whether it comes while Update waits or while the
# box is open.
test_lock_held_elsewhere_shows_error_and_ends_on_request() {
    local folder signal moment
    folder="$(new_folder locked)"
    printf '%s' "$rate_17_5" >"$folder/veltrane.vlt"
    chmod 644 "$folder/veltrane.vlt"
    # The holder opens the file to read only; as root, it runs as the other user.
    "${as_user[@]}" flock --shared --no-fork "$folder/veltrane.vlt" sleep 120 </dev/null >/dev/null 2>&1 &
    holder=$! # not local: the trap runs after the function
    trap 'end_program; kill "$holder" 2>/dev/null || true' EXIT
    local tries=0
    until grep -q " $holder " /proc/locks; do
        ((++tries < 200)) || return 1
        sleep 0.05
    done
    for moment in waiting box; do
        for signal in TERM INT; do
            start_program "$folder" env --default-signal=INT
            type_rate_and_enter "$window" "30"
            # Well inside the wait, or once it has ended in the error box.
            if [[ "$moment" == waiting ]]; then sleep 0.5; fi
            if [[ "$moment" == box ]]; then x11_wait_window "$error_box" 15 >/dev/null; fi
            kill -s "$signal" "$app_pid"
            expect_exit_0
            expect_file "$folder/veltrane.vlt" "$rate_17_5" 0
            expect_entries "$folder" "vat-rate-updater veltrane.vlt "
        done
    done
    start_program "$folder"
    type_rate_and_enter "$window" "30"
    local box
    box="$(x11_wait_window "$error_box" 15)"
    xdotool windowfocus --sync "$box"
    xdotool key Return
    x11_wait_window_gone "$error_box" 10
    # The lock let go, the same window writes.
    kill "$holder"
    xdotool windowfocus --sync "$window"
    xdotool key Return
    expect_file "$folder/veltrane.vlt" $'[Veltrane]\r\nVATRate=30\r\n'
    close_and_expect_exit_0 "$window"
}

# Under a file size limit below the file's size (ulimit -f) Update fails as any write that
# the system refuses: the error box, the file as it was, no temporary file, and the program
# goes on.
test_file_size_limit_shows_error_and_stays() {
    local folder before box
    folder="$(new_folder size-limit)"
    awk 'BEGIN { for (i = 0; i < 4000; i++) printf "Line%05d=kept byte for byte\r\n", i
        printf "[Veltrane]\r\nVATRate=15\r\n" }' >"$folder/veltrane.vlt"
    before="$(sha256sum <"$folder/veltrane.vlt")"
    start_program "$folder" bash -c 'ulimit -f 64 && exec "$@"' size-limited
    type_rate_and_enter "$window" "17.5"
    box="$(x11_wait_window "$error_box" 15)"
    [[ "$(sha256sum <"$folder/veltrane.vlt")" == "$before" ]]
    expect_entries "$folder" "vat-rate-updater veltrane.vlt "
    xdotool windowfocus --sync "$box"
    xdotool key Return
    x11_wait_window_gone "$error_box" 10
    close_and_expect_exit_0 "$window"
}

# Without a display Qt would abort with a core dump; the program says so in one line.
test_no_display_says_so_and_exits_0() {
    local folder display status
    folder="$(new_folder no-display)"
    for display in "" ":4711"; do
        status=0
        (cd "$folder" && exec env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY="$display" \
            ./vat-rate-updater) >"$work/out" 2>"$work/err" || status=$?
        if [[ "$status" -ne 0 || -s "$work/out" || "$(wc -l <"$work/err")" -ne 1 ]]; then
            echo "DISPLAY='$display': exit code $status, standard error:" >&2
            cat "$work/err" >&2
            return 1
        fi
        grep -q "no display" "$work/err"
    done
}

# Qt's own options (-platform, -reverse...) do not act: the window still opens on the display.
test_qt_options_are_ignored() {
    local folder
    folder="$(new_folder options)"
    program_args=(-platform offscreen -reverse -qwindowtitle Other)
    start_program "$folder"
    close_and_expect_exit_0 "$window"
}

# A link to the program, placed in Veltrane's folder, finds the settings file beside the
# link, whether started by its path or by its name through PATH.
test_link_in_veltrane_folder_finds_file_beside_it() {
    local kept veltrane
    kept="$(new_folder kept)"
    veltrane="$work/veltrane-folder"
    mkdir -m 755 "$veltrane"
    ln -s "$kept/vat-rate-updater" "$veltrane/vat-rate-updater"
    printf '%s' "$rate_17_5" >"$veltrane/veltrane.vlt"
    start_program "$veltrane"
    type_rate_and_enter "$window" "21.5"
    expect_file "$veltrane/veltrane.vlt" $'[Veltrane]\r\nVATRate=21.5\r\n'
    close_and_expect_exit_0 "$window"

    (cd "$kept" && exec env PATH="$veltrane:$PATH" vat-rate-updater) >>"$work/program.log" 2>&1 &
    app_pid=$!
    window="$(x11_wait_window "$main_window" 20)"
    type_rate_and_enter "$window" "22"
    expect_file "$veltrane/veltrane.vlt" $'[Veltrane]\r\nVATRate=22\r\n'
    close_and_expect_exit_0 "$window"
    expect_entries "$kept" "vat-rate-updater "
}

# Prints the window's position and size on the screen, in pixels: X Y WIDTH HEIGHT.
window_geometry() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
        /^ *Width:/ {w=$NF} /^ *Height:/ {h=$NF} END {print x, y, w, h}'
}

# At 100 % the window opens at 568,238; at 200 % on a 1024 by 768 screen that place lies
# off the screen, and the window is moved so that all of it is on the screen.
test_window_opens_on_the_screen() {
    local folder x y w h
    folder="$(new_folder placement)"
    start_program "$folder"
    read -r x y w h < <(window_geometry "$window")
    if [[ "$x $y $w $h" != "568 238 434 250" ]]; then
        echo "at 100 %: $x,$y ${w}x$h" >&2
        return 1
    fi
    close_and_expect_exit_0 "$window"

    x11_start_xvfb 1024x768
    trap 'end_program; x11_stop_xvfb' EXIT
    QT_SCALE_FACTOR=2 start_program "$folder"
    read -r x y w h < <(window_geometry "$window")
    if ((w != 868 || h != 500 || x < 0 || y < 0 || x + w > 1024 || y + h > 768)); then
        echo "at 200 %: $x,$y ${w}x$h" >&2
        return 1
    fi
    close_and_expect_exit_0 "$window"
}

# The program writes no file of its own and leaves no process behind, also where started as
# a launcher may start it: no session bus (where dbus-launch could start one), no runtime
# folder, HOME fresh or unset. Qt's file dialog would keep its state under HOME, so Pick
# File is opened and cancelled. A process namespace of its own shows what the program left.
test_leaves_no_file_and_no_process() {
    local folder home left config_before
    folder="$(new_folder traces)"
    printf '%s' "$rate_17_5" >"$folder/veltrane.vlt"
    home="$work/home"
    mkdir "$home"
    config_before="$(ls -d /.config/QtProject.conf 2>/dev/null || true)"
    for environment in "HOME=$home" "PATH=/usr/bin:/bin"; do
        left="$(unshare --pid --fork --mount-proc bash "$(dirname "$0")/run_in_own_namespace.sh" \
            "$close_window" "$folder" PATH=/usr/bin:/bin "$environment")"
        if [[ -n "$left" ]]; then
            echo "with $environment, left running:" >&2
            echo "$left" >&2
            return 1
        fi
    done
    expect_entries "$folder" "vat-rate-updater veltrane.vlt "
    expect_entries "$home" ""
    if [[ "$(ls -d /.config/QtProject.conf 2>/dev/null || true)" != "$config_before" ]]; then
        echo "/.config/QtProject.conf was made" >&2
        return 1
    fi
}

# Prints the position on the screen of the window manager's frame around window ID: X Y.
frame_position() {
    local parent
    parent="$(xwininfo -tree -id "$1" | sed -n 's/.*Parent window id: \(0x[0-9a-f]*\).*/\1/p')"
    xwininfo -id "$parent" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
        END {print x, y}'
}

# At 300 % the window is larger than an 800 by 600 or a 1024 by 768 screen. Under a window
# manager (twm, which honours the placement hints as most do) its frame's top-left corner,
# and so the title bar by which it is moved, lies on the screen.
test_title_bar_stays_on_the_screen() {
    local folder size x y
    folder="$(new_folder title-bar)"
    for size in 800x600 1024x768; do
        x11_start_xvfb "$size"
        twm -display "$DISPLAY" >/dev/null 2>&1 &
        wm_pid=$!
        trap 'end_program; kill "$wm_pid" 2>/dev/null || true; x11_stop_xvfb' EXIT
        # twm makes its own windows once it manages the screen.
        local tries=0
        until [[ "$(xwininfo -root -children | grep -c '^ *0x')" -gt 0 ]]; do
            ((++tries < 100)) || return 1
            sleep 0.1
        done
        # The window manager frames a window before it shows it.
        QT_SCALE_FACTOR=3 start_program "$folder"
        if xwininfo -tree -id "$window" | grep -q 'Parent window id: .*(the root window)'; then
            echo "$size: the window manager did not frame the window" >&2
            return 1
        fi
        read -r x y < <(frame_position "$window")
        if ((x < 0 || y < 0)); then
            echo "$size at 300 %: the frame's corner at $x,$y" >&2
            return 1
        fi
        close_and_expect_exit_0 "$window"
        kill "$wm_pid"
        x11_stop_xvfb
    done
}

x11_start_xvfb
run_e2e_tests test_typed_rate_is_written test_no_settings_file_enter_writes_nothing \
    test_read_only_file_shows_error_and_stays test_shutdown_signals_end_the_program \
    test_shutdown_signal_while_error_box_is_open \
    test_lock_held_elsewhere_shows_error_and_ends_on_request \
    test_file_size_limit_shows_error_and_stays test_no_display_says_so_and_exits_0 \
    test_qt_options_are_ignored test_link_in_veltrane_folder_finds_file_beside_it \
    test_planted_link_shows_error_and_writes_nothing test_window_opens_on_the_screen \
    test_title_bar_stays_on_the_screen test_leaves_no_file_and_no_process
