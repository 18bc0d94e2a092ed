#!/usr/bin/env bash
# The man page formats without a single warning from groff or man, and names the version
# that CMake gives the program.
# Usage: check_man_page.sh MAN-PAGE VERSION
set -euo pipefail
page="$1" version="$2"

warnings="$(groff -man -ww -z "$page" 2>&1)"
[[ -z "$warnings" ]] || { echo "groff warnings:"; echo "$warnings"; exit 1; }

warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)"
[[ -z "$warnings" ]] || { echo "man warnings:"; echo "$warnings"; exit 1; }

grep -q "^\.TH VAT-RATE 1 .*\"VAT Rate Updater $version\"" "$page" ||
    { echo "the man page does not name version $version"; exit 1; }
echo "man page OK"
