#!/usr/bin/env bash
# The man page formats without a single warning from groff or man, names the version that
# CMake gives the program, and explains every exit status the program has, as does the
# exit status table administrators read in docs/many-machines.md.
# Usage: check_man_page.sh MAN-PAGE VERSION [EXIT-STATUS-HEADER DOCS-PAGE]
set -euo pipefail
page="$1" version="$2"

warnings="$(groff -man -ww -z "$page" 2>&1)"
[[ -z "$warnings" ]] || { echo "groff warnings:"; echo "$warnings"; exit 1; }

warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)"
[[ -z "$warnings" ]] || { echo "man warnings:"; echo "$warnings"; exit 1; }

grep -q "^\.TH VAT-RATE 1 .*\"VAT Rate Updater $version\"" "$page" ||
    { echo "the man page does not name version $version"; exit 1; }

if [[ $# -ge 4 ]]; then
    header="$3" docs="$4"
    statuses="$(sed -n 's/^inline constexpr int k[A-Za-z]* = \([0-9]*\);.*/\1/p' "$header")"
    [[ -n "$statuses" ]] || { echo "no exit status found in $header"; exit 1; }
    section="$(sed -n '/^\.SH EXIT STATUS/,/^\.SH /p' "$page")"
    for status in $statuses; do
        grep -qx "\.B $status" <<<"$section" ||
            { echo "the man page's EXIT STATUS does not explain $status"; exit 1; }
        grep -q "^| $status | " "$docs" ||
            { echo "$docs has no row for exit status $status"; exit 1; }
    done
fi
echo "man page OK"
