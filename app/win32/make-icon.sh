#!/usr/bin/env bash
# Packs the program's icon into the Windows icon file that the executable carries as
# MAINICON, in every size Windows shows: 16 to 64 pixels for title bars, the task bar and
# the Alt+Tab list at display scales of 100 to 200 %, and 256 for Explorer's large and extra
# large icons (stored as PNG, as Windows reads it since Vista). The picture is the one
# ui/qt/resources/make-icons.sh draws, rendered here in the sizes that script leaves out; the
# sizes it commits come out byte for byte as committed. The .ico is committed; run this only
# after the picture has changed. Needs imagemagick, fonts-dejavu-core and icoutils.
set -euo pipefail
cd "$(dirname "$0")"
readonly sizes=(16 20 24 32 40 48 64)
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The drawing script writes beside itself: a copy of it in the scratch folder, asked for
# these sizes, draws them there.
sed "s/^for size in .*; do\$/for size in ${sizes[*]} 256; do/" \
    ../../ui/qt/resources/make-icons.sh >"$work/make-icons.sh"
grep -q "^for size in ${sizes[*]} 256; do\$" "$work/make-icons.sh" ||
    { echo "make-icon.sh: ui/qt/resources/make-icons.sh no longer lists its sizes in one loop" >&2; exit 1; }
bash "$work/make-icons.sh"
pictures=()
for size in "${sizes[@]}"; do pictures+=("$work/icon-$size.png"); done
# 8 bits a channel for the PNG that goes in as it is: the drawing is saved with 16, which
# the icon's directory would then announce as 64 bits a pixel, a depth icons do not have.
convert "$work/icon-256.png" -depth 8 -strip "PNG32:$work/icon-256-8bit.png"
icotool --create --output=vat-rate-updater.ico "${pictures[@]}" --raw="$work/icon-256-8bit.png"
