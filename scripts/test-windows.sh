#!/bin/bash
# Builds the serial core and its tests for Windows with mingw-w64 (linked statically) and runs them
# under Wine through ctest, against a COM port that Wine maps to a pseudo-terminal played by a native
# echo device (scripts/wine-com.sh), with the machine's serial ports hidden from Wine
# (scripts/windows/hide-serial-ports.sh). Installs what is missing first: only that step needs root.
# Everything else stays in build-windows/ and a temporary Wine prefix that is removed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

build=$PWD/build-windows
if [ -z "${KOLVANE_WINE_PART:-}" ]; then
    bash scripts/install-missing.sh cmake g++ g++-mingw-w64-x86-64-posix wine wine64 doctest-dev util-linux
    mkdir -p "$build"
    c++ -std=c++17 -O2 -Wall -Wextra -Werror -I. -o "$build/echodevice" tests/core/echodevice.cpp -lutil
    cmake -S scripts/windows -B "$build" -DCMAKE_BUILD_TYPE=Release \
          -DCMAKE_TOOLCHAIN_FILE="$PWD/scripts/windows/mingw-w64.cmake" \
          -DCMAKE_CROSSCOMPILING_EMULATOR="$PWD/scripts/wine-com.sh;$build/echodevice" >/dev/null
    cmake --build "$build" -j"$(nproc)"
    # Everything from here on runs under Wine, with the machine's serial ports hidden from it.
    KOLVANE_WINE_PART=1 exec bash scripts/windows/hide-serial-ports.sh bash "$PWD/scripts/test-windows.sh" "$@"
fi

# A prefix of our own, made once for the whole run (its first start takes a while).
prefix_parent=$(mktemp -d)
export WINEPREFIX=$prefix_parent/prefix
export WINEDEBUG=-all
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
trap '"$wineserver" -k 2>/dev/null || true; rm -rf "$prefix_parent"' EXIT
# No Mono and no Gecko: nothing here needs them, and their installers would ask.
WINEDLLOVERRIDES="mscoree,mshtml=" wineboot -i >/dev/null 2>&1
"$wineserver" -w

# One test at a time: each restarts the prefix's wineserver to map its own COM port.
ctest --test-dir "$build" --output-on-failure -j1
