#!/bin/sh
# Builds the window and takes the README's picture of it receiving data, on an Xvfb display.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build="$root/build-draw"
cmake -S "$root" -B "$build" -DKOLVANE_DRAW_RESOURCES=ON >/dev/null
cmake --build "$build" --target readme_shot -j2
mkdir -p "$root/docs"
xvfb-run -a -s "-screen 0 1920x1080x24" "$build/resources/generator/readme_shot" "$root/docs/screenshot.png"
echo "wrote $root/docs/screenshot.png"
