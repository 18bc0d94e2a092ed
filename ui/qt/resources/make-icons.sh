#!/usr/bin/env bash
# Draws the program's icon with ImageMagick and writes it in the sizes the program ships.
# The PNG files are committed; run this only to change the picture.
set -euo pipefail
cd "$(dirname "$0")"
master="$(mktemp --suffix=.png)"
trap 'rm -f "$master"' EXIT
convert -size 256x256 xc:none \
    -fill '#1f6f8b' -draw 'roundrectangle 8,8 247,247 40,40' \
    -fill '#ffffff' -draw 'roundrectangle 40,150 216,222 14,14' \
    -fill '#1f6f8b' -font DejaVu-Sans-Bold -pointsize 56 -gravity south -annotate +0+40 'VAT' \
    -fill '#ffffff' -font DejaVu-Sans-Bold -pointsize 150 -gravity north -annotate +0-4 '%' \
    "$master"
for size in 16 32 48 64; do
    # 8 bits a channel: a 16-bit PNG costs the program a conversion at every start.
    convert "$master" -resize "${size}x${size}" -strip -depth 8 "PNG32:icon-$size.png"
done
