#!/bin/bash
# Installs what is missing, checks that every C++ file is in the committed clang-format style, builds
# Kolvane three times (plain, plain with Qt 6, and with AddressSanitizer and UndefinedBehaviorSanitizer;
# warnings as errors in all) and runs every test in each build. Tests of real window behaviour run on
# an Xvfb display started here. The plain build is then installed, validated and packaged
# (scripts/check-package.sh). Then every fuzz target runs for 50 seconds (tests/fuzz/run.sh), and last
# the serial core is built for Windows and tested under Wine (scripts/test-windows.sh), and the whole
# program with its suites and installer is built for Windows and tested under Wine
# (scripts/windows/test-program.sh) where Qt for Windows is cached or the machine has 8 cores or more;
# elsewhere the program's Windows sources are compiled for syntax against Qt's headers
# (scripts/windows/check-syntax.sh). Nothing here needs root but installing missing packages.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/check-format.sh

if [ -z "${DISPLAY:-}" ]; then
    for n in $(seq 90 140); do
        [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { display=":$n"; break; }
    done
    Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
    export DISPLAY="$display"
    for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
fi

jobs=$(nproc)
cmake -S . -B build -DKOLVANE_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"
bash scripts/check-package.sh build

cmake -S . -B build-qt6 -DKOLVANE_QT_MAJOR=6 -DKOLVANE_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-qt6 -j"$jobs"
ctest --test-dir build-qt6 --output-on-failure -j"$jobs"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cmake -S . -B build-asan -DKOLVANE_WERROR=ON -DKOLVANE_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build-asan -j"$jobs"
ctest --test-dir build-asan --output-on-failure -j"$jobs"

bash tests/fuzz/run.sh 50

bash scripts/test-windows.sh
# The whole program for Windows needs Qt for Windows, built from source the first time: about 7 min on
# 8 cores, far longer on fewer. So it runs where that build is cached or quick; elsewhere the Windows
# sources are at least compiled for syntax.
cores=$(nproc)
if bash scripts/windows/build-deps.sh --cached >/dev/null 2>&1 || [ "$cores" -ge 8 ]; then
    bash scripts/windows/test-program.sh
else
    echo "test.sh: skipped building and testing the program for Windows: Qt for Windows is not cached" \
         "and building it on $cores cores would take too long (scripts/windows/test-program.sh runs it)"
    bash scripts/windows/check-syntax.sh
fi
