#!/bin/sh
# Builds the image generator and redraws every image and icon file in resources/, and the program
# icon's PNGs that packaging/ installs into the desktop's icon theme.
# default_layout.dat and resources.qrc are not touched.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build="$root/build-draw"
cmake -S "$root" -B "$build" -DKOLVANE_DRAW_RESOURCES=ON >/dev/null
cmake --build "$build" --target draw_resources -j2
"$build/resources/generator/draw_resources" "$root/resources"
"$build/resources/generator/draw_resources" --icons "$root/packaging/icons"
echo "redrawn into $root/resources"
