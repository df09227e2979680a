#!/bin/bash
# Builds the program and its Qt Test suites for Windows, with warnings as errors, against Qt and
# libxml2 cross-built from Debian's sources (scripts/windows/build-deps.sh, cached after the first
# run), and runs the suites under Wine through ctest on the offscreen platform. The suites that play a
# device open COM5 and play it through COM6, which a null-modem relay on this side joins to COM5
# (tests/nullmodem.cpp); Wine maps both to its pseudo-terminals. Installs what is missing first: only
# that step needs root. The build stays in build-windows-qt/; the Wine prefix is temporary and removed
# at the end. Then runs the real window end to end (scripts/windows/e2e-window.sh). Wine runs with the
# machine's serial ports hidden (scripts/windows/hide-serial-ports.sh): a window built in a suite lists
# the ports and opens each one. Extra arguments go to ctest (e.g. -R tst_csv), and then the window's
# check is left out.
set -euo pipefail
cd "$(dirname "$0")/../.."

build=$PWD/build-windows-qt
if [ -z "${KOLVANE_WINE_PART_DEPS:-}" ]; then
    bash scripts/install-missing.sh cmake make g++ g++-mingw-w64-x86-64-posix wine wine64 fonts-dejavu-core \
        xvfb xdotool xclip imagemagick x11-utils util-linux
    deps=$(bash scripts/windows/build-deps.sh | tail -n1)
    [ -d "$deps/qt" ] && [ -d "$deps/libxml2" ] || { echo "test-program.sh: no dependencies in '$deps'" >&2; exit 1; }

    start=$(date +%s)
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOLVANE_WERROR=ON \
          -DCMAKE_TOOLCHAIN_FILE="$PWD/scripts/windows/mingw-w64.cmake" \
          -DCMAKE_PREFIX_PATH="$deps/qt;$deps/libxml2" -DCMAKE_CROSSCOMPILING_EMULATOR="$PWD/scripts/windows/wine-test.sh" >/dev/null
    cmake --build "$build" -j"${KOLVANE_JOBS:-8}"
    c++ -std=c++17 -O2 -Wall -Wextra -Werror -I. -o "$build/nullmodem" tests/nullmodem.cpp -lutil
    echo "test-program.sh: program and suites built in $(($(date +%s) - start)) s"
    # Everything from here on runs under Wine, with the machine's serial ports hidden from it.
    KOLVANE_WINE_PART_DEPS=$deps exec bash scripts/windows/hide-serial-ports.sh \
        bash "$PWD/scripts/windows/test-program.sh" "$@"
fi
deps=$KOLVANE_WINE_PART_DEPS

# A Windows path of a folder of this machine: Wine shows the root as drive Z:.
windows_path() { local p=${1//\//\\}; echo "Z:$p"; }
# The DLLs: Qt's, libxml2's and the compiler's runtime (the posix thread model's).
gcc_runtime=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
pthread_runtime=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libwinpthread-1.dll)")
export WINEPATH="$(windows_path "$deps/qt/bin");$(windows_path "$deps/libxml2/bin");$(windows_path "$gcc_runtime");$(windows_path "$pthread_runtime")"

# A prefix of our own, made once for the whole run (its first start takes a while).
prefix_parent=$(mktemp -d)
export WINEPREFIX=$prefix_parent/prefix
export WINEDEBUG=-all
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
relay=
trap '"$wineserver" -k 2>/dev/null || true; [ -z "$relay" ] || kill "$relay" 2>/dev/null || true; rm -rf "$prefix_parent"' EXIT
# No Mono and no Gecko: nothing here needs them, and their installers would ask.
WINEDLLOVERRIDES="mscoree,mshtml=" wineboot -i >/dev/null 2>&1

"$build/nullmodem" "$prefix_parent/port" "$prefix_parent/device" &
relay=$!
for _ in $(seq 100); do [ -L "$prefix_parent/device" ] && break; sleep 0.05; done
wine reg add 'HKLM\Software\Wine\Ports' /v COM5 /d "$prefix_parent/port" /f >/dev/null
wine reg add 'HKLM\Software\Wine\Ports' /v COM6 /d "$prefix_parent/device" /f >/dev/null
export KOLVANE_TEST_PORT=COM5 KOLVANE_TEST_DEVICE=COM6
# Wine passes no QT_ variable on to its programs (ctest's QT_QPA_PLATFORM among them): these go in
# the prefix's own environment. The offscreen platform reads its fonts from a folder: the machine's.
wine reg add 'HKCU\Environment' /v QT_QPA_PLATFORM /d offscreen /f >/dev/null
wine reg add 'HKCU\Environment' /v QT_PLUGIN_PATH /d "$(windows_path "$deps/qt/plugins")" /f >/dev/null
wine reg add 'HKCU\Environment' /v QT_QPA_FONTDIR /d "$(windows_path /usr/share/fonts/truetype/dejavu)" /f >/dev/null
# Wine reads the mapping when its server starts: one server, started now, for the whole run.
"$wineserver" -k || true
"$wineserver" -w
"$wineserver" -p
# Wine's own services start with the first program: started here, away from the suites' output.
wine cmd /c exit </dev/null >/dev/null 2>&1
# Each suite starts without stored settings, as on a first start.
rm -rf "$build"/tests/*/Settings

start=$(date +%s)
status=0
ctest --test-dir "$build" --output-on-failure -j"${KOLVANE_JOBS:-8}" "$@" || status=$?
echo "test-program.sh: suites ran in $(($(date +%s) - start)) s"
# The real window, with a prefix, a display and a device of its own; not when ctest was narrowed.
if [ $# -eq 0 ]; then
    bash scripts/windows/e2e-window.sh "$build" "$deps" || status=1
fi
# The installer and the zip, tried in a Wine prefix of their own.
bash scripts/windows/package.sh "$build" || status=$?
exit "$status"
