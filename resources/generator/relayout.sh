#!/bin/sh
# Builds the main window and writes resources/default_layout.dat from it, on an Xvfb display of
# 1920 x 1080 so the stored screen width is that of the layout's design.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build="$root/build-draw"
cmake -S "$root" -B "$build" -DKOLVANE_DRAW_RESOURCES=ON >/dev/null
cmake --build "$build" --target default_layout -j2
xvfb-run -a -s "-screen 0 1920x1080x24" "$build/resources/generator/default_layout" "$root/resources/default_layout.dat"
echo "wrote $root/resources/default_layout.dat"
