#!/usr/bin/env bash
# Renders the PNG sizes of the program icons from their SVGs (run after
# changing an SVG; the PNGs are kept in the repository so a build needs no
# renderer). Needs rsvg-convert (package librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/../packaging/icons"
for svg in *.svg; do
    name=${svg%.svg}
    for size in 16 24 32 48 64 128 256; do
        mkdir -p "${size}x${size}"
        rsvg-convert -w "$size" -h "$size" "$svg" -o "${size}x${size}/$name.png"
    done
done
