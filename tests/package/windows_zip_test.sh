#!/usr/bin/env bash
# The Windows release zip as the person at the machine receives it: the two programs, a
# README.txt written for them in plain text with Windows line ends that explains every text
# the window and its error box can show, the licence it names, and the program's icon in
# every size Windows shows, 16 to 256 pixels.
# Usage: tests/package/windows_zip_test.sh PROGRAM.exe   (vat-rate.exe built in build/windows)
set -euo pipefail
shopt -s inherit_errexit
program="$(realpath "$1")"
cd "$(dirname "$0")/../.."

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

zip="$(scripts/package-windows.sh "$program" | tail -n 1)"
work="$(mktemp -d "${TMPDIR:-/tmp}/vru-zip-XXXXXX")"
trap 'rm -rf "$work"' EXIT
(cd "$work" && cmake -E tar xf "$zip")
folder="$work/$(basename "$zip" .zip)"

for file in vat-rate-updater.exe vat-rate.exe README.txt LICENSE.txt; do
    [[ -f "$folder/$file" ]] || fail "the zip lacks $file; it holds: $(ls -A "$folder")"
done

readme="$folder/README.txt"
if grep -nv $'\r$' "$readme" | head -n 3 | grep .; then fail "README.txt has lines without CR LF"; fi
# Plain text that Notepad shows as it is: no Markdown, no line wider than its window.
if grep -nE '\]\(|^#|```|\*\*|<[a-z]+>' "$readme"; then fail "README.txt holds Markdown"; fi
if tr -d '\r' <"$readme" | awk 'length > 80 { print FNR": "$0; bad = 1 } END { exit !bad }'; then
    fail "README.txt has lines wider than 80 characters"
fi
# Each text the window shows, with its line break as in README.txt, and the error box's.
flat="$(tr -d '\r' <"$readme" | tr -s ' \n' '  ')"
for text in "Found Veltrane settings file '...' Ready to update." \
    "No Veltrane ini/vlt found at '...' Please run this application from the directory that contains your Veltrane.ini/Veltrane.vlt, or use the Pick File button above." \
    "VAT Rate updated successfully." \
    "Error updating VAT Rate. Please try again, or update the file manually." \
    'A box titled "vat-rate-updater"' "Unable to write to C:\\...\\veltrane.vlt." \
    "Run as administrator" "%LOCALAPPDATA%\\VirtualStore\\Program Files (x86)" \
    "vat-rate.exe set 20" "see LICENSE.txt" '"Windows protected your PC"' '"More info"' \
    '"Run anyway"' 'Properties, tick "Unblock"'; do
    [[ "$flat" == *"$text"* ]] || fail "README.txt does not say: $text"
done
# Each batch file of the zip named, with what it does, on a line of its own.
for file in set-vat-rate.cmd check-vat-rate.cmd; do
    [[ -f "$folder/$file" ]] || fail "the zip lacks $file"
    grep -qE "^  $file RATE \[FOLDER\] +[a-z]" "$readme" || fail "README.txt has no line for $file"
done
# Explorer's Details tab and PowerShell read the licence's name from each program's
# version information: the name it has in the zip.
for exe in vat-rate-updater.exe vat-rate.exe; do
    strings -el "$folder/$exe" | grep -qx 'MIT licence; see LICENSE.txt' ||
        fail "$exe's version information does not name LICENSE.txt"
done

# The icon as Windows reads it from the executable: the group icon resource and its images.
wrestool --extract --type=14 "$folder/vat-rate-updater.exe" --output="$work/icon.ico"
sizes="$(icotool --list "$work/icon.ico" | sed -n 's/.*--width=\([0-9]*\) .*/\1/p' | tr '\n' ' ')"
[[ "$sizes" == "16 20 24 32 40 48 64 256 " ]] || fail "the icon holds the sizes $sizes"
echo "PASSED: the Windows zip"
