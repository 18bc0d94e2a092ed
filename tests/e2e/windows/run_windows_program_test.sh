#!/usr/bin/env bash
# End-to-end: the real vat-rate-updater.exe, copied into temporary folders, under Wine on a
# virtual X server, driven with xdotool as a user drives it.
# Usage: run_windows_program_test.sh PROGRAM.exe WINDOW-PROBE.exe WINE-PREFIX-DIRECTORY
#        LIVE-REGION-PROBE.exe
# Run by ctest inside scripts/test.sh, it shares that script's display and its Wine prefix
# and server; run alone, it starts its own display and server, and creates the prefix (with
# the fonts the window uses) where it does not exist yet.
set -euo pipefail
shopt -s inherit_errexit
program="$(realpath "$1")"
window_probe="$(realpath "$2")"
prefix="$(realpath -m "$3")"
live_region_probe="$(realpath "$4")"
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=scripts/lib/x11.sh
source "$here/../../../scripts/lib/x11.sh"
# shellcheck source=tests/e2e/e2e_checks.sh
source "$here/../e2e_checks.sh"
# shellcheck source=tests/e2e/windows/wine_session.sh
source "$here/wine_session.sh"

readonly main_window='^VAT Rate Updater$'
# The error box's caption is the application title, from the executable's name.
readonly error_box='^vat-rate-updater$'
readonly open_dialog='^Open$'
readonly rate_17_5=$'[Veltrane]\r\nVATRate=17.5\r\n'

work="$(realpath "$(mktemp -d "${TMPDIR:-/tmp}/vru-wine-e2e-XXXXXX")")"
cleanup() {
    wine_session_end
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

# A fresh folder holding a copy of the program; prints its path.
new_folder() {
    local folder="$work/$1"
    mkdir "$folder"
    cp "$program" "$folder/vat-rate-updater.exe"
    echo "$folder"
}

# Starts the program in FOLDER and waits until its main window is shown; sets app_pid and
# window.
start_program() {
    local folder="$1"
    (cd "$folder" && exec "$wine_loader" ./vat-rate-updater.exe) >>"$work/program.log" 2>&1 &
    app_pid=$!
    window="$(x11_wait_window "$main_window" 30)"
}

# Gives WINDOW the keyboard (there is no window manager to do it) and presses KEYS.
keys_to() {
    local window="$1"
    shift
    xdotool windowfocus --sync "$window"
    xdotool key --delay 50 "$@"
}

# Types TEXT into the rate box, which has the focus, and presses Enter.
type_rate_and_enter() {
    local window="$1" text="$2"
    xdotool windowfocus --sync "$window"
    xdotool type --delay 30 "$text"
    xdotool key Return
}

# Closes the main window from the keyboard (Alt+F4, the close box's command) and expects
# the program to end with exit code 0.
close_and_expect_exit_0() {
    keys_to "$1" alt+F4
    x11_wait_exit "$app_pid" 30
    app_pid=""
    if [[ "$x11_exit_code" -ne 0 ]]; then
        echo "exit code $x11_exit_code, expected 0" >&2
        return 1
    fi
}

# The window's path of a file of ours: Wine shows the root folder as drive Z:.
windows_path() {
    echo "Z:${1//\//\\}"
}

test_found_file_is_updated_keeping_every_other_byte() {
    local folder
    folder="$(new_folder found)"
    local before=$'; Veltrane settings\r\n[Display]\r\nTheme = dark \r\n\r\n[Veltrane]\r\nRounding=2\r\n'
    local after=$'\r\n\r\n[Other]\r\nVATRate=3'
    printf '%s' "${before}VATRate=17.5${after}" >"$folder/veltrane.vlt"
    start_program "$folder"
    # The stored rate is selected, so the typed one replaces it.
    type_rate_and_enter "$window" "21.5"
    expect_file "$folder/veltrane.vlt" "${before}VATRate=21.5${after}"
    close_and_expect_exit_0 "$window"
}

test_no_settings_file_enter_writes_nothing() {
    local folder
    folder="$(new_folder nothing)"
    start_program "$folder"
    # There is no cancel button: Escape leaves the window open.
    keys_to "$window" Escape
    sleep 0.5
    x11_wait_window "$main_window" 1 >/dev/null
    # Update is disabled, so Enter in the rate box does nothing.
    type_rate_and_enter "$window" "20"
    sleep 1
    close_and_expect_exit_0 "$window"
    local entries
    entries="$(ls -A "$folder")"
    if [[ "$entries" != "vat-rate-updater.exe" ]]; then
        echo "the folder holds: $entries" >&2
        return 1
    fi
}

test_vlt_is_taken_before_ini() {
    local folder
    folder="$(new_folder both)"
    printf '%s' "$rate_17_5" >"$folder/veltrane.vlt"
    printf '%s' "$rate_17_5" >"$folder/veltrane.ini"
    start_program "$folder"
    type_rate_and_enter "$window" "19"
    expect_file "$folder/veltrane.vlt" $'[Veltrane]\r\nVATRate=19\r\n'
    expect_file "$folder/veltrane.ini" "$rate_17_5" 0
    close_and_expect_exit_0 "$window"
}

# The read-only attribute is set the Windows way; the program must refuse the file itself.
test_read_only_file_shows_error_box_and_stays() {
    local folder box
    folder="$(new_folder read-only)"
    printf '%s' "$rate_17_5" >"$folder/veltrane.vlt"
    wine_run cmd /c attrib +r "$(windows_path "$folder/veltrane.vlt")"
    start_program "$folder"
    type_rate_and_enter "$window" "30"
    box="$(x11_wait_window "$error_box" 20)"
    expect_file "$folder/veltrane.vlt" "$rate_17_5" 0
    # OK is the box's only button; Enter presses it. The program goes on, with the focus
    # back in the rate box: Enter there tries again, with the same result.
    # A screen reader reads the box's text, and OK as its focused default button.
    local read
    read="$(read_accessible vat-rate-updater)"
    expect_text "$(object_name "$read" 65535)" "Unable to write to $(windows_path "$folder/veltrane.vlt")."
    expect_line "$read" "button 1 default=1"
    expect_line "$read" "focus=1 default-id=1 tab=1"
    keys_to "$box" Return
    x11_wait_window_gone "$error_box" 10
    kill -0 "$app_pid"
    keys_to "$window" Return
    box="$(x11_wait_window "$error_box" 20)"
    keys_to "$box" Return
    x11_wait_window_gone "$error_box" 10
    close_and_expect_exit_0 "$window"
    expect_file "$folder/veltrane.vlt" "$rate_17_5" 0
}

# Expects one of the file-open dialog's boxes to hold NAME.
expect_file_name_box() {
    local seen
    seen="$("$wine_loader" "$window_probe" --read Open 2>/dev/null | tr -d '\r')"
    if ! grep -qxF "$1" < <(sed -n 's/^control [0-9]* enabled=1 //p' <<<"$seen"); then
        echo "no box of the dialog holds $1; its controls:" >&2
        echo "$seen" >&2
        return 1
    fi
}

# With no settings file beside the program, Pick File chooses one elsewhere: a cancelled
# dialog changes nothing, a confirmed one loads the file, which Update then writes.
test_pick_file_loads_the_chosen_file() {
    local folder dialog chosen="$work/elsewhere/custom.ini"
    folder="$(new_folder pick)"
    mkdir "$work/elsewhere"
    printf '%s' "$rate_17_5" >"$chosen"
    start_program "$folder"
    # Update is disabled: Tab goes from the rate box straight to Pick File.
    keys_to "$window" Tab Return
    dialog="$(x11_wait_window "$open_dialog" 20)"
    # It offers the bare name at first.
    expect_file_name_box "veltrane.vlt"
    keys_to "$dialog" Escape
    x11_wait_window_gone "$open_dialog" 10
    keys_to "$window" Return
    dialog="$(x11_wait_window "$open_dialog" 20)"
    keys_to "$dialog" ctrl+a
    xdotool type --delay 20 "$(windows_path "$chosen")"
    xdotool key Return
    x11_wait_window_gone "$open_dialog" 10
    # The focus is back on Pick File; Update, now enabled, and the rate box lie before it.
    keys_to "$window" shift+Tab shift+Tab
    type_rate_and_enter "$window" "8"
    expect_file "$chosen" $'[Veltrane]\r\nVATRate=8\r\n'
    # The next run offers the file chosen last, in full: the system's dialog shows it as
    # its folder opened and its name in the name box.
    keys_to "$window" Tab Tab Return
    x11_wait_window "$open_dialog" 20 >/dev/null
    expect_file_name_box "custom.ini"
    expect_file_name_box "elsewhere"
    keys_to "$(x11_wait_window "$open_dialog" 5)" Escape
    x11_wait_window_gone "$open_dialog" 10
    close_and_expect_exit_0 "$window"
}

# WIDTH HEIGHT LEFT TOP of the X window that shows WINDOW's client area.
client_geometry() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
        /Width:/ { w = $NF } /Height:/ { h = $NF } END { print w, h, x, y }'
}

# The screen resolution Wine gives every program started from now on.
set_dpi() {
    wine_run reg add 'HKCC\Software\Fonts' /v LogPixels /t REG_DWORD /d "$1" /f
}

# At 96 DPI the client area has the layout's size; at 192 DPI twice that, and the window,
# which no longer fits at its stored place, is moved to stay whole on the screen; at 288 DPI,
# too large for the screen, it keeps its title bar on it.
test_window_size_follows_the_dpi() {
    local folder width height left top
    folder="$(new_folder dpi)"
    start_program "$folder"
    read -r width height left top < <(client_geometry "$window")
    [[ "$width x $height" == "434 x 250" ]] || { echo "at 96 DPI: $width x $height" >&2; return 1; }
    # The window's corner at 568,238; its client area a frame and a title bar further in.
    if ((left < 568 || left > 578 || top < 238 || top > 270)); then
        echo "at 96 DPI the client area is at $left,$top" >&2
        return 1
    fi
    close_and_expect_exit_0 "$window"
    trap 'set_dpi 96; end_program' EXIT
    set_dpi 192
    start_program "$folder"
    read -r width height left top < <(client_geometry "$window")
    [[ "$width x $height" == "868 x 500" ]] || { echo "at 192 DPI: $width x $height" >&2; return 1; }
    if ((left < 0 || top < 0 || left + width > 1280 || top + height > 800)); then
        echo "at 192 DPI the window is at $left,$top, off the 1280 x 800 screen" >&2
        return 1
    fi
    close_and_expect_exit_0 "$window"
    # At 288 DPI (a display scale of 3) the window is larger than the screen: it opens at
    # the screen's top-left corner, so that its title bar is there to move it by. Its client
    # area lies a frame's width and a title bar's height (about 20 pixels a scale) further in.
    set_dpi 288
    start_program "$folder"
    read -r width height left top < <(client_geometry "$window")
    if ((left < 0 || left > 12 || top < 40 || top > 80)); then
        echo "at 288 DPI the client area is at $left,$top: the title bar is not at the top-left" >&2
        return 1
    fi
    close_and_expect_exit_0 "$window"
}

# Runs the program in FOLDER through the window probe with show command SHOW; prints what
# the probe saw.
probe_window() {
    local folder="$1" show="$2"
    "$wine_loader" "$window_probe" "$show" "$(windows_path "$folder/vat-rate-updater.exe")" \
        "VAT Rate Updater" 2>/dev/null | tr -d '\r'
}

# The launcher's show command, started as a launcher starts the program and seen from
# the Windows side: 3 maximised, 7 minimised, anything else normal; never resizable, no
# maximize box; exit code 0 each time.
test_show_command_is_honoured() {
    local folder show expected seen
    folder="$(new_folder show)"
    for show in "3 zoomed=1 iconic=0" "7 zoomed=0 iconic=1" "1 zoomed=0 iconic=0" \
        "2 zoomed=0 iconic=0"; do
        read -r show expected <<<"$show"
        seen="$(probe_window "$folder" "$show")"
        if [[ "$(head -n1 <<<"$seen") $(tail -n1 <<<"$seen")" != \
            "$expected visible=1 resizable=0 maximizebox=0 exit=0" ]]; then
            echo "show command $show: $seen" >&2
            echo "expected: $expected visible=1 resizable=0 maximizebox=0 ... exit=0" >&2
            return 1
        fi
    done
}

# Every control's text, to the byte, in the order of the layout, with the found and the not-found report
# (a line feed shown as \n) and Update enabled only with a settings file.
test_controls_hold_their_texts() {
    local folder seen
    folder="$(new_folder texts)"
    printf '[Veltrane]\r\nVATRate=7,5 %%\r\n' >"$folder/veltrane.ini"
    local path
    path="$(windows_path "$folder")"
    local head="control 1001 enabled=1 Information
control 1002 enabled=1 This program is used to update the VAT rate for your Veltrane Software System.
control 1003 enabled=1 NOTE: This program must be run on each machine that uses Veltrane. Please ensure that Veltrane is not running before pressing the Update button.
control 1004 enabled=1 Change VAT Rate"
    local tail="control 1011 enabled=1 Pick File
control 1009 enabled=1 Status"
    seen="$(probe_window "$folder" 1 | sed '1d;$d')"
    expect_text "$seen" "$head
control 1005 enabled=1 New Rate
control 1007 enabled=1 7,5 %
control 1006 enabled=1 %
control 1008 enabled=1 Update
$tail
control 1010 enabled=1 Found Veltrane settings file '$path\\veltrane.ini'\\nReady to update."
    rm "$folder/veltrane.ini"
    seen="$(probe_window "$folder" 1 | sed '1d;$d')"
    expect_text "$seen" "$head
control 1005 enabled=1 New Rate
control 1007 enabled=1 
control 1006 enabled=1 %
control 1008 enabled=0 Update
$tail
control 1010 enabled=1 No Veltrane ini/vlt found at '$path\\'\\nPlease run this application from the directory that contains your Veltrane.ini/Veltrane.vlt, or use the Pick File button above."
}

# What the system's accessibility library (oleacc) tells a screen reader of the open window
# with CAPTION, as the probe prints it.
read_accessible() {
    "$wine_loader" "$window_probe" --accessible "$1" 2>/dev/null | tr -d '\r'
}

# The name oleacc gives the object of control ID, from the probe's READ.
object_name() {
    sed -n "s/^object $2 role=[^ ]* state=[^ ]* name=\(.*\) description=.*/\1/p" <<<"$1"
}

expect_line() {
    if ! grep -qxF -- "$2" <<<"$1"; then
        echo "no line: $2" >&2
        echo "in:" >&2
        echo "$1" >&2
        return 1
    fi
}

# The names a screen reader says, read through oleacc from the running window: the rate box
# is named by its label "New Rate" (not by the note before it) and has the focus, Update is
# the default button, and the tab order is the rate box, Update (while enabled), Pick File.
# Wine's oleacc knows no button or label roles, no default state and no description: those
# come from Windows' own, so the button's default style stands for the state here.
test_screen_readers_read_the_window_names() {
    local folder read
    folder="$(new_folder names)"
    printf '%s' "$rate_17_5" >"$folder/veltrane.vlt"
    start_program "$folder"
    read="$(read_accessible "VAT Rate Updater")"
    expect_text "$(sed -n 's/^object \([0-9]*\) .* name=\(.*\) description=.*/\1 \2/p' <<<"$read" |
        grep -v '^1010 ')" "1001 Information
1002 This program is used to update the VAT rate for your Veltrane Software System.
1003 NOTE: This program must be run on each machine that uses Veltrane. Please ensure that Veltrane is not running before pressing the Update button.
1004 Change VAT Rate
1005 New Rate
1007 New Rate
1006 %
1008 Update
1011 Pick File
1009 Status"
    # On Windows the description is "%"; Wine's oleacc keeps none.
    grep -qxE 'object 1007 role=editable-text state=focused,focusable name=New Rate description=%?' \
        <<<"$read" || { echo "the rate box reads: $(grep '^object 1007 ' <<<"$read")" >&2; return 1; }
    expect_line "$read" "button 1008 default=1"
    expect_line "$read" "button 1011 default=0"
    expect_line "$read" "focus=1007 default-id=1008 tab=1007,1008,1011"
    close_and_expect_exit_0 "$window"
    rm "$folder/veltrane.vlt"
    start_program "$folder"
    read="$(read_accessible "VAT Rate Updater")"
    grep -qxE 'object 1008 role=[a-z-]+ state=unavailable name=Update description=' <<<"$read" ||
        { echo "Update reads: $(grep '^object 1008 ' <<<"$read")" >&2; return 1; }
    expect_line "$read" "focus=1007 default-id=1008 tab=1007,1011"
    close_and_expect_exit_0 "$window"
}

# Waits up to SECONDS for FILE to hold the line LINE (carriage returns dropped).
expect_line_in_file() {
    local file="$1" line="$2" seconds="$3"
    local deadline=$((SECONDS + seconds))
    until tr -d '\r' <"$file" | grep -qxF -- "$line"; do
        if ((SECONDS > deadline)); then
            echo "no line '$line' in:" >&2
            tr -d '\r' <"$file" | sed 's/^/    /' >&2
            return 1
        fi
        sleep 0.1
    done
}

# A screen reader runs in a process of its own: there, out of context, it hears the status
# text as a live region that changed, for the text shown at start and for Update's outcome.
test_status_is_announced_to_other_processes() {
    local folder events="$work/events"
    folder="$(new_folder announced)"
    printf '%s' "$rate_17_5" >"$folder/veltrane.vlt"
    "$wine_loader" "$live_region_probe" 60 >"$events" 2>&1 &
    local probe=$!
    expect_line_in_file "$events" "listening" 30
    start_program "$folder"
    local found
    found="Found Veltrane settings file '$(windows_path "$folder/veltrane.vlt")'\nReady to update."
    expect_line_in_file "$events" "liveregion id=1010 $found" 20
    type_rate_and_enter "$window" "21"
    expect_line_in_file "$events" "liveregion id=1010 VAT Rate updated successfully." 20
    close_and_expect_exit_0 "$window"
    kill "$probe" 2>/dev/null || true
    wait "$probe" 2>/dev/null || true
    # Once each: a screen reader would say it twice otherwise.
    local heard
    heard="$(tr -d '\r' <"$events" | grep -c '^liveregion id=1010 ' || true)"
    if [[ "$heard" -ne 2 ]]; then
        echo "the status was announced $heard times, not 2:" >&2
        tr -d '\r' <"$events" | sed 's/^/    /' >&2
        return 1
    fi
}

expect_text() {
    if [[ "$1" != "$2" ]]; then
        diff <(echo "$2") <(echo "$1") >&2 || true
        return 1
    fi
}

if ! wine_session_is_callers "$prefix"; then x11_start_xvfb 1280x800; fi
wine_session_start "$prefix"
set_dpi 96
run_e2e_tests test_found_file_is_updated_keeping_every_other_byte \
    test_no_settings_file_enter_writes_nothing test_vlt_is_taken_before_ini \
    test_read_only_file_shows_error_box_and_stays test_pick_file_loads_the_chosen_file \
    test_window_size_follows_the_dpi test_show_command_is_honoured \
    test_controls_hold_their_texts test_screen_readers_read_the_window_names \
    test_status_is_announced_to_other_processes
