#!/bin/bash
# Runs one Windows program under Wine with a COM port played by the echo device: the device makes a
# pseudo-terminal and a link to it, Wine maps COM5 to the link (HKLM\Software\Wine\Ports), and the
# wineserver is restarted so that it reads the mapping. The program finds the port's name in
# KOLVANE_TEST_PORT. Usage: wine-com.sh ECHODEVICE PROGRAM.exe [ARGS...]; WINEPREFIX must be set.
set -euo pipefail
echodevice=$1
shift
: "${WINEPREFIX:?WINEPREFIX must name the prefix to use}"
export WINEDEBUG=-all
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
[ -x "$wineserver" ] || wineserver=/usr/lib/wine/wineserver64

dir=$(mktemp -d)
"$echodevice" "$dir/com" &
device=$!
trap 'kill $device 2>/dev/null || true; wait $device 2>/dev/null || true; rm -rf "$dir"' EXIT
for _ in $(seq 100); do [ -L "$dir/com" ] && break; sleep 0.05; done

wine reg add 'HKLM\Software\Wine\Ports' /v COM5 /d "$dir/com" /f >/dev/null 2>&1
"$wineserver" -k >/dev/null 2>&1 || true
"$wineserver" -w
# Started here, away from the test's output: a server killed later prints its objects.
"$wineserver" </dev/null >/dev/null 2>&1
KOLVANE_TEST_PORT=COM5 wine "$@"
