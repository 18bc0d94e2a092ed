#!/usr/bin/env bash
# vat-rate.exe under Wine on temporary folders: a folder name outside the ANSI code page
# (which only a UTF-8 path through the wide calls reaches), the capitals of a name copied
# from Windows, every exit status, the JSON read back with jq, and the bytes kept. Then as
# Windows administrators run it: from a batch file under Wine's cmd with a quoted folder
# that ends in a backslash, /? for help, its version and manifest, and "€" on a console
# set to code page 850. A settings file that another program holds open without sharing it
# is an error, not a file without a rate. The batch files of deploy/windows as a startup
# script runs them.
# Usage: run_cli_windows_test.sh VAT-RATE.EXE VERSION HOLD-FILE.EXE (under the Wine prefix
#        of scripts/lib/wine.sh)
set -euo pipefail
program="$1"
version="$2"
hold_file="$3"
loader="${WINELOADER:-$(command -v wine64 || command -v wine)}"
work="$(mktemp -d "${TMPDIR:-/tmp}/vat-rate-wine-XXXXXX")"
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
# run EXPECTED-STATUS ARGUMENTS...: runs the program, stdout in $work/out.
run() {
    local expected="$1" status=0
    shift
    "$loader" "$program" "$@" >"$work/out" 2>"$work/err" || status=$?
    [[ $status -eq $expected ]] ||
        fail "vat-rate $*: exit status $status, expected $expected; stderr: $(cat "$work/err")"
}
json_field() { jq -r ".$1 | tostring" "$work/out" | tr -d '\r'; }
# The Windows form of a path of ours: Wine's drive Z: is the root.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

folder="$work/Ελλάδα"
mkdir -p "$folder" "$work/empty"
printf '[Veltrane]\r\nName=Shop\r\nVATRate=15\r\n' >"$folder/VELTRANE.VLT"

run 0 get "$(windows_path "$folder")"
[[ "$(tr -d '\r' <"$work/out")" == "15" ]] || fail "get: $(cat "$work/out")"
run 0 set 20 "$(windows_path "$folder")" --json
[[ "$(json_field file)" == "$(windows_path "$folder")\\veltrane.vlt" ]] ||
    fail "the file in the JSON: $(cat "$work/out")"
# PowerShell remoting and Intune show whatever comes on stderr as red error lines.
[[ ! -s "$work/err" ]] || fail "set --json wrote to stderr: $(cat "$work/err")"
[[ "$(json_field changed)/$(json_field verified)" == "true/true" ]] || fail "set: $(cat "$work/out")"
printf '[Veltrane]\r\nName=Shop\r\nVATRate=20\r\n' | cmp -s - "$folder/VELTRANE.VLT" ||
    fail "the file after set: $(od -c "$folder/VELTRANE.VLT")"
run 0 set 20 "$(windows_path "$folder")" --json
[[ "$(json_field changed)" == "false" ]] || fail "set again changed: $(cat "$work/out")"
run 1 set ' 21 ' "$(windows_path "$folder")"
run 1 set ' 21 ' "$(windows_path "$folder")" # no blanks pile up after the '='
run 2 set 20 "$(windows_path "$work/empty")"
# --check gives the write's own exit status and message: a character the ANSI code page
# lacks, a read-only file.
run 3 set --check $'\xce\xb1' "$(windows_path "$folder")"
cp "$work/err" "$work/check.err"
run 3 set $'\xce\xb1' "$(windows_path "$folder")"
cmp -s "$work/check.err" "$work/err" || fail "--check said $(cat "$work/check.err"), set $(cat "$work/err")"
grep -qF "has no character '"$'\xce\xb1'"' (U+03B1)" "$work/err" || fail "the refusal: $(cat "$work/err")"
chmod 444 "$folder/VELTRANE.VLT"
run 3 set --check 22 "$(windows_path "$folder")"
cp "$work/err" "$work/check.err"
run 3 set 22 "$(windows_path "$folder")"
cmp -s "$work/check.err" "$work/err" || fail "--check said $(cat "$work/check.err"), set $(cat "$work/err")"
grep -qF "veltrane.vlt: the file is read-only." "$work/err" || fail "read-only: $(cat "$work/err")"
printf '[Veltrane]\r\nName=Shop\r\nVATRate= 21 \r\n' | cmp -s - "$folder/VELTRANE.VLT" ||
    fail "the read-only file changed"
run 64 set $'2\n2' "$(windows_path "$folder")"
run 64 set --bogus 22
run 64 set "" "$(windows_path "$folder")"

# run_batch NAME LINES...: a batch file of LINES run by Wine's cmd, which hands each line's
# command line to the program as written, as a startup script does; output in $work/NAME.out.
run_batch() {
    local name="$1"
    shift
    printf '%s\r\n' '@echo off' "$@" >"$work/$name.cmd"
    "$loader" cmd /c "$(windows_path "$work/$name.cmd")" >"$work/$name.out" 2>"$work/$name.err" ||
        fail "cmd /c $name.cmd: exit status $?: $(cat "$work/$name.err")"
}
exe="\"$(windows_path "$(realpath "$program")")\""

# "C:\Program Files (x86)\Veltrane Suite\", quoted and ending in a backslash, as PowerShell
# and many scripts pass a folder: by the C runtime's rules it would arrive as ...Suite".
suite="$work/Veltrane Suite"
mkdir "$suite"
printf '[Veltrane]\r\nVATRate=15\r\n' >"$suite/veltrane.vlt"
run_batch trailing-backslash \
    "$exe get \"$(windows_path "$suite")\\\"" 'echo exit %ERRORLEVEL%' \
    "$exe set 21 \"$(windows_path "$suite")\\\" --json" 'echo exit %ERRORLEVEL%'
mapfile -t lines < <(tr -d '\r' <"$work/trailing-backslash.out")
[[ "${lines[0]:-}/${lines[1]:-}/${lines[3]:-}" == "15/exit 0/exit 0" ]] ||
    fail "a quoted folder ending in a backslash: $(cat "$work/trailing-backslash.out" "$work/trailing-backslash.err")"
[[ "$(jq -r .file <<<"${lines[2]:-}")" == "$(windows_path "$suite")\\veltrane.vlt" ]] ||
    fail "the file in the JSON: ${lines[2]:-}"
printf '[Veltrane]\r\nVATRate=21\r\n' | cmp -s - "$suite/veltrane.vlt" ||
    fail "the file after set through a quoted folder: $(od -c "$suite/veltrane.vlt")"

# The batch files of deploy/windows, beside a copy of the program as on a share, each run
# as a startup script runs it (its status is cmd's; Wine's "call" would lose it): the rate
# checked, set with a JSON line logged, checked and set again, and a folder without a file.
repo="$(cd "$(dirname "$0")/../.." && pwd)"
share="$work/share"
mkdir "$share"
cp "$program" "$share/vat-rate.exe"
cp "$repo/deploy/windows/set-vat-rate.cmd" "$repo/deploy/windows/check-vat-rate.cmd" "$share/"
printf '[Veltrane]\r\nVATRate=17.5\r\n' >"$suite/veltrane.vlt"
# Each run's own temporary folder, to show that nothing is left there.
scratch="$work/scratch"
mkdir "$scratch"
log="$work/vat-rate.log"
# run_script EXPECTED-STATUS EXPECTED-OUTPUT SCRIPT ARGUMENTS: ARGUMENTS as written in a batch file.
run_script() {
    local status=0
    printf '@echo off\r\nset VAT_RATE_LOG=%s\r\nset TEMP=%s\r\nset TMP=%%TEMP%%\r\n"%s" %s\r\n' \
        "$(windows_path "$log")" "$(windows_path "$scratch")" "$(windows_path "$share/$3")" "$4" \
        >"$work/script.cmd"
    "$loader" cmd /c "$(windows_path "$work/script.cmd")" >"$work/script.out" 2>"$work/script.err" ||
        status=$?
    [[ "$status/$(tr -d '\r' <"$work/script.out")" == "$1/$2" ]] ||
        fail "$3 $4: exit status $status, output $(cat "$work/script.out" "$work/script.err")"
}
folder_arg="\"$(windows_path "$suite")\\\""
run_script 1 17.5 check-vat-rate.cmd "20 $folder_arg"
run_script 0 "" set-vat-rate.cmd "20 $folder_arg"
run_script 0 20 check-vat-rate.cmd "20 $folder_arg"
run_script 0 "" set-vat-rate.cmd "20 $folder_arg"
run_script 2 "" check-vat-rate.cmd "20 \"$(windows_path "$work/empty")\""
run_script 2 "" set-vat-rate.cmd "20 \"$(windows_path "$work/empty")\""
[[ "$(tr -d '\r' <"$work/vat-rate.log" | jq -sc 'map([.before, .after, .changed, .exit_status])')" == \
    '[["17.5","20",true,0],["20","20",false,0],[null,null,false,2]]' ]] ||
    fail "the batch file's log: $(cat "$work/vat-rate.log")"

# A Script Parameters field left empty is a usage error for both, never "VATRate=": the
# file stays as it was and the log says why.
run_script 64 "" check-vat-rate.cmd ""
run_script 64 "" set-vat-rate.cmd ""
run_script 64 "" set-vat-rate.cmd "\"\" $folder_arg"
printf '[Veltrane]\r\nVATRate=20\r\n' | cmp -s - "$suite/veltrane.vlt" ||
    fail "a missing rate changed the file: $(od -c "$suite/veltrane.vlt")"
[[ "$(tail -n 2 "$log" | tr -d '\r' | jq -sc 'map(.exit_status)')" == "[64,64]" ]] ||
    fail "the log of a missing rate: $(tail -n 2 "$log")"
# A log that cannot be appended to has a status of its own; 1 means "read back different".
log="$work/no-such-folder/vat-rate.log"
run_script 73 "" set-vat-rate.cmd "21 $folder_arg"
log="$work/vat-rate.log"
[[ -z "$(ls -A "$scratch")" ]] || fail "the batch files left in TEMP: $(ls -A "$scratch")"

# The rate compared is the file's text, whatever the console's code page: "18,5 €" with
# the euro as byte 0x80 of Windows-1252, given as a scheduled task gives it, in Unicode.
# run_direct EXPECTED-STATUS EXPECTED-OUTPUT SCRIPT ARGUMENTS...
run_direct() {
    local status=0
    LC_ALL=C.UTF-8 "$loader" cmd /c "$(windows_path "$share/$3")" "${@:4}" \
        >"$work/script.out" 2>"$work/script.err" || status=$?
    [[ "$status/$(tr -d '\r' <"$work/script.out")" == "$1/$2" ]] ||
        fail "$3 ${*:4}: exit status $status, output $(cat "$work/script.out" "$work/script.err")"
}
mkdir "$work/euro-check"
printf '[Veltrane]\r\nVATRate=18,5 \x80\r\n' >"$work/euro-check/veltrane.vlt"
run_direct 0 "18,5 €" check-vat-rate.cmd "18,5 €" "$(windows_path "$work/euro-check")"
run_direct 1 "18,5 €" check-vat-rate.cmd "18,50 €" "$(windows_path "$work/euro-check")"

# Another program (a running Veltrane) holds the file open without sharing it: every
# command says the file cannot be read, with the system's reason, and writes nothing.
held="$work/held"
mkdir "$held"
printf '[Veltrane]\r\nVATRate=15\r\n' >"$held/veltrane.vlt"
mkfifo "$work/hold.in"
"$loader" "$hold_file" "$(windows_path "$held/veltrane.vlt")" <"$work/hold.in" >"$work/hold.out" &
holder=$!
exec 7>"$work/hold.in"
for _ in $(seq 600); do # Wine can take a while to start under load
    grep -q held "$work/hold.out" 2>/dev/null && break
    sleep 0.1
done
if grep -q held "$work/hold.out"; then
    for arguments in "get" "set 20" "set --check 20" "compare 15"; do
        # shellcheck disable=SC2086 # the cases are lists of words
        run 4 $arguments "$(windows_path "$held")"
        grep -q "^Unable to read $(windows_path "$held" | sed 's/\\/\\\\/g')\\\\veltrane.vlt: ." "$work/err" ||
            fail "vat-rate $arguments on a held file: $(cat "$work/err")"
        [[ ! -s "$work/out" ]] || fail "vat-rate $arguments on a held file printed $(cat "$work/out")"
    done
    run 4 get --json "$(windows_path "$held")"
    [[ "$(json_field exit_status)/$(json_field before)" == "4/null" ]] ||
        fail "get --json of a held file: $(cat "$work/out")"
    run_script 4 "" check-vat-rate.cmd "15 \"$(windows_path "$held")\""
    run_script 4 "" set-vat-rate.cmd "20 \"$(windows_path "$held")\""
    [[ "$(tail -n 1 "$log" | tr -d '\r' | jq -c '[.exit_status, .before]')" == "[4,null]" ]] ||
        fail "the log of a held file: $(tail -n 1 "$log")"
else
    fail "hold-file.exe did not hold the file: $(cat "$work/hold.out")"
fi
exec 7>&-
wait "$holder" || fail "hold-file.exe exited with $?"
printf '[Veltrane]\r\nVATRate=15\r\n' | cmp -s - "$held/veltrane.vlt" ||
    fail "the held file changed: $(od -c "$held/veltrane.vlt")"
run 0 get "$(windows_path "$held")"

run 0 /?
grep -q '^Usage: vat-rate get' "$work/out" || fail "/? printed: $(cat "$work/out")"

# The version and manifest that Explorer, PowerShell and inventories read.
resources="$(strings -el "$program")"
grep -qx "$version.0" <<<"$resources" || fail "no version $version.0 in the version resource"
grep -qx 'vat-rate.exe' <<<"$resources" || fail "no OriginalFilename vat-rate.exe"
[[ "$(strings "$program")" == *'requestedExecutionLevel level="asInvoker"'* ]] ||
    fail "no manifest asking to run as the invoker"

# "€" (byte 0x80 of Windows-1252, the ANSI code page here) on a console whose code page is
# 850, which has no "€": written as Unicode, it shows right on the terminal Wine's console
# draws on; to a pipe it goes as UTF-8.
euro="$work/euro"
mkdir "$euro"
printf '[Veltrane]\r\nVATRate=20 \x80\r\n' >"$euro/veltrane.vlt"
run_batch euro-pipe "chcp 850 >nul" "$exe get $(windows_path "$euro")"
[[ "$(cat "$work/euro-pipe.out")" == $'20 \xe2\x82\xac\r' ]] ||
    fail "get to a pipe: $(od -c "$work/euro-pipe.out")"
if command -v script >/dev/null; then
    printf '@echo off\r\nchcp 850 >nul\r\n%s get %s\r\n' "$exe" "$(windows_path "$euro")" \
        >"$work/euro-console.cmd"
    LC_ALL=C.UTF-8 script -qec "$loader cmd /c '$(windows_path "$work/euro-console.cmd")'" \
        /dev/null </dev/null >"$work/euro-console.out" 2>&1 || true
    grep -q $'^\(\x1b\[[?0-9;]*[a-zA-Z]\)*20 \xe2\x82\xac\r' "$work/euro-console.out" ||
        fail "get on a console with code page 850: $(od -c "$work/euro-console.out" | head -n 5)"
else
    echo "NOT TRIED: the console (script, of util-linux, is missing)"
fi

if [[ $failures -ne 0 ]]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "vat-rate.exe: all checks passed"
