#!/usr/bin/env bash
# vat-rate.exe under Wine on temporary folders: a folder name outside the ANSI code page
# (which only a UTF-8 path through the wide calls reaches), the capitals of a name copied
# from Windows, every exit status, the JSON read back with jq, and the bytes kept.
# Usage: run_cli_windows_test.sh VAT-RATE.EXE (under the Wine prefix of scripts/lib/wine.sh)
set -euo pipefail
program="$1"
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
[[ "$(json_field changed)/$(json_field verified)" == "true/true" ]] || fail "set: $(cat "$work/out")"
printf '[Veltrane]\r\nName=Shop\r\nVATRate=20\r\n' | cmp -s - "$folder/VELTRANE.VLT" ||
    fail "the file after set: $(od -c "$folder/VELTRANE.VLT")"
run 0 set 20 "$(windows_path "$folder")" --json
[[ "$(json_field changed)" == "false" ]] || fail "set again changed: $(cat "$work/out")"
run 1 set ' 21 ' "$(windows_path "$folder")"
run 2 set 20 "$(windows_path "$work/empty")"
chmod 444 "$folder/VELTRANE.VLT"
run 3 set --check 22 "$(windows_path "$folder")"
run 3 set 22 "$(windows_path "$folder")"
printf '[Veltrane]\r\nName=Shop\r\nVATRate= 21 \r\n' | cmp -s - "$folder/VELTRANE.VLT" ||
    fail "the read-only file changed"
run 64 set $'2\n2' "$(windows_path "$folder")"
run 64 set --bogus 22

if [[ $failures -ne 0 ]]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "vat-rate.exe: all checks passed"
