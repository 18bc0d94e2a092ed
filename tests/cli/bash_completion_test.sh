#!/usr/bin/env bash
# vat-rate's bash completion as bash-completion loads it: each command line of the table
# completed as though Tab were pressed at its end, in a folder holding a settings file, a
# folder with a blank in its name and a file that is neither.
# Usage: bash_completion_test.sh COMPLETION-FILE   (skips without bash-completion)
set -uo pipefail
completion="$(realpath "$1")"
loader=/usr/share/bash-completion/bash_completion
[[ -r "$loader" ]] || { echo "SKIPPED: bash-completion is not installed"; exit 77; }
work="$(mktemp -d "${TMPDIR:-/tmp}/vat-rate-completion-XXXXXX")"
trap 'rm -rf "$work"' EXIT
mkdir "$work/Veltrane Suite" "$work/other"
touch "$work/veltrane.vlt" "$work/VELTRANE.INI" "$work/notes.txt" "$work/other/veltrane.ini" \
    "$work/other/readme.txt"
cd "$work" || exit 1

# shellcheck source=/dev/null
source "$loader"
# shellcheck source=/dev/null
source "$completion"

# completes LINE: what Tab offers at the end of LINE, one a line, sorted.
completes() {
    local line="$1"
    read -ra COMP_WORDS <<<"$line"
    [[ "$line" != *" " ]] || COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE="$line"
    COMP_POINT=${#line}
    COMPREPLY=()
    _vat_rate vat-rate "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | LC_ALL=C sort | paste -sd ' '
}

failures=0
while IFS='|' read -r line expected; do
    [[ -n "$line" ]] || continue
    got="$(completes "$line")"
    if [[ "$got" != "$expected" ]]; then
        echo "FAIL: '$line' offers '$got', expected '$expected'"
        failures=$((failures + 1))
    fi
done <<'TABLE'
vat-rate |compare get set
vat-rate s|set
vat-rate --json c|compare
vat-rate --|-- --allow-empty --check --help --json --version
vat-rate get --|--json
vat-rate set --|-- --allow-empty --check --json
vat-rate compare --|-- --allow-empty --json
vat-rate set --check --|-- --allow-empty --check --json
vat-rate set |
vat-rate set 20 |VELTRANE.INI Veltrane Suite other veltrane.vlt
vat-rate set 20 V|VELTRANE.INI Veltrane Suite
vat-rate set -- -5 o|other
vat-rate set -- --|
vat-rate get |VELTRANE.INI Veltrane Suite other veltrane.vlt
vat-rate get other/|other/veltrane.ini
vat-rate compare --allow-empty 20 ot|other
vat-rate get other |
vat-rate set 20 other |
vat-rate put |
TABLE

# Loaded on demand by name, as bash-completion finds a package's file.
if ! complete -p vat-rate | grep -q -- '-F _vat_rate vat-rate$'; then
    echo "FAIL: no completion registered for vat-rate: $(complete -p vat-rate 2>&1)"
    failures=$((failures + 1))
fi
if [[ $failures -ne 0 ]]; then
    echo "$failures case(s) failed"
    exit 1
fi
echo "vat-rate's completion: all cases passed"
