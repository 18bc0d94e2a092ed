#!/usr/bin/env bash
# Packs the program's icon, drawn in ui/qt/resources/ (make-icons.sh there), into the
# Windows icon file that the executable carries as MAINICON. The .ico is committed; run this
# only after the picture has changed.
set -euo pipefail
cd "$(dirname "$0")"
icons=../../ui/qt/resources
convert "$icons/icon-16.png" "$icons/icon-32.png" "$icons/icon-48.png" "$icons/icon-64.png" \
    vat-rate-updater.ico
