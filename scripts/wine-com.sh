#!/bin/bash
# Runs one Windows program under Wine with a COM port played by the echo device: the device makes a
# pseudo-terminal and a link to it, Wine maps COM5 to the link (HKLM\Software\Wine\Ports), and the
# wineserver is restarted so that it reads the mapping. The program finds the port's name in
# KOLVANE_TEST_PORT. Usage: wine-com.sh ECHODEVICE PROGRAM.exe [ARGS...]; WINEPREFIX must be set.
# Every step that fails says so: ctest shows only this script's output.
set -uo pipefail
echodevice=$1
shift
: "${WINEPREFIX:?WINEPREFIX must name the prefix to use}"
export WINEDEBUG=-all
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
[ -x "$wineserver" ] || wineserver=/usr/lib/wine/wineserver64

fail() {
    echo "wine-com.sh: $*" >&2
    exit 1
}

dir=$(mktemp -d)
"$echodevice" "$dir/com" &
device=$!
trap 'kill $device 2>/dev/null || true; wait $device 2>/dev/null || true; rm -rf "$dir"' EXIT
for _ in $(seq 100); do [ -L "$dir/com" ] && break; sleep 0.05; done
[ -L "$dir/com" ] || fail "the echo device made no link at $dir/com"

if ! out=$(wine reg add 'HKLM\Software\Wine\Ports' /v COM5 /d "$dir/com" /f 2>&1); then
    fail "could not map COM5 to $dir/com: $out"
fi
# A Wine process still starting when the server is killed starts a new server of its own (which has
# read the mapping too); ours then finds one running, so kill and try again a few times.
started=
for _ in 1 2 3 4 5; do
    "$wineserver" -k >/dev/null 2>&1
    "$wineserver" -w
    # Started here, away from the test's output: a server killed later prints its objects.
    if "$wineserver" </dev/null >/dev/null 2>&1; then
        started=yes
        break
    fi
    sleep 0.5
done
[ -n "$started" ] || fail "could not start a wineserver of our own"

# Errors stay on: a program that crashes should leave a trace in the test's output.
KOLVANE_TEST_PORT=COM5 WINEDEBUG=fixme-all wine "$@"
status=$?
[ "$status" -eq 0 ] || echo "wine-com.sh: $1 exited with status $status" >&2
exit "$status"
