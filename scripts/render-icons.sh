#!/usr/bin/env bash
# Renders the icon packaging/icons/sobesednik.svg to the PNG sizes of the
# hicolor theme, which are kept in the tree beside it. Run after changing the
# drawing; needs rsvg-convert (librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/../packaging/icons"
for size in 16 22 24 32 48 64 128 256; do
  mkdir -p "hicolor/${size}x${size}/apps"
  rsvg-convert -w "$size" -h "$size" sobesednik.svg -o "hicolor/${size}x${size}/apps/sobesednik.png"
done
