#!/usr/bin/env bash
# Renders the window's raster pictures again from their SVG drawings, after a drawing in
# ui/pictures changed: the button pictures as PNGs (16 and 32 pixels), the program's picture
# as program.ico. Both builds show these files; the Windows build has no SVG support. The
# Linux test PictureFiles fails while they are out of date.
#
#   tools/render_pictures.sh [BUILD_DIR]     (a Linux build folder; default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" --target mondrel_render_pictures
"$build/tools/pictures/mondrel_render_pictures" ui/pictures
git status --short ui/pictures
