#!/bin/bash
# The real window under Wine, as a user meets it: kolvane.exe in a folder of its own with its DLLs and
# plugins, on an Xvfb display, driven by mouse and keys (xdotool). A device on the Linux side
# (tests/windowdevice.cpp) plays COM5 through a pseudo-terminal that Wine maps to it. Checks that the
# window lists COM5 and opens it, that a typed text reaches the device and the device's burst reaches
# the log (read back through the clipboard), that the settings land in the Settings folder beside the
# executable, and that the next start restores the port and a changed baud rate. Leaves screenshots in
# build-windows-qt/e2e/ to look at.
# Usage: e2e-window.sh BUILD DEPS   (BUILD holds kolvane.exe, DEPS the cached Qt and libxml2)
# Runs with the machine's serial ports hidden (hide-serial-ports.sh): Wine maps every /dev/ttyS* to a
# COM port, and the port list probes each port it lists by opening it.
set -euo pipefail
build=$(realpath "$1")
deps=$(realpath "$2")
here=$(cd "$(dirname "$0")/../.." && pwd)

[ "${KOLVANE_SERIAL_HIDDEN:-}" = yes ] || exec bash "$here/scripts/windows/hide-serial-ports.sh" bash "$0" "$@"

start=$(date +%s)
fail() {
    echo "e2e-window.sh: FAIL: $*" >&2
    exit 1
}
step() { echo "e2e-window.sh: $*"; }

work=$(mktemp -d)
shots=$build/e2e
rm -rf "$shots"
mkdir -p "$shots"
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
xvfb= device= program=
cleanup() {
    [ -z "$program" ] || kill "$program" 2>/dev/null || true
    "$wineserver" -k 2>/dev/null || true
    [ -z "$device" ] || kill "$device" 2>/dev/null || true
    [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# A display of our own: the first free number from 90 on.
display=90
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=:$display
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xdpyinfo >/dev/null 2>&1 || fail "Xvfb did not start on $DISPLAY"

# The program's folder, as a user unpacks it.
app=$work/Kolvane
mkdir -p "$app"
cp "$build/kolvane.exe" "$deps"/qt/bin/Qt5{Core,Gui,Widgets}.dll "$deps/libxml2/bin/libxml2.dll" "$app/"
for dll in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
    cp "$(x86_64-w64-mingw32-g++-posix -print-file-name=$dll)" "$app/"
done
for plugins in platforms styles imageformats; do cp -r "$deps/qt/plugins/$plugins" "$app/"; done

wineboot -i >/dev/null 2>&1

text="hello from the window"
burst_bytes=4096
c++ -std=c++17 -O2 -Wall -Wextra -Werror -I"$here" -o "$work/windowdevice" "$here/tests/windowdevice.cpp" -lutil
"$work/windowdevice" "$work/com5" "$text" "$burst_bytes" >"$work/device.log" &
device=$!
for _ in $(seq 100); do [ -L "$work/com5" ] && break; sleep 0.05; done
[ -L "$work/com5" ] || fail "the device made no link"
wine reg add 'HKLM\Software\Wine\Ports' /v COM5 /d "$work/com5" /f >/dev/null
"$wineserver" -k 2>/dev/null || true
"$wineserver" -w

window_id=
# Clicks at x y from the window's left and top; a negative value counts from its right or bottom.
click() {
    local X Y WIDTH HEIGHT WINDOW SCREEN x=$1 y=$2
    eval "$(xdotool getwindowgeometry --shell "$window_id")"
    [ "$x" -ge 0 ] || x=$((WIDTH + x))
    [ "$y" -ge 0 ] || y=$((HEIGHT + y))
    xdotool mousemove "$((X + x))" "$((Y + y))" click 1
    sleep 0.5
}
shot() { import -window root "$shots/$1.png"; }
start_program() {
    (cd "$app" && exec wine kolvane.exe) >"$work/program.log" 2>&1 &
    program=$!
    window_id=$(timeout 60 xdotool search --sync --onlyvisible --name '^Kolvane$' | head -n1) ||
        fail "no window named Kolvane within 60 s"
    sleep 2
}
stop_program() {
    click -17 17 # the title bar's close button
    for _ in $(seq 100); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$program" 2>/dev/null && fail "the window did not close"
    wait "$program" || true
    program=
}
# The log's text, copied as a user copies it.
log_text() {
    click 250 300
    xdotool key ctrl+a ctrl+c
    sleep 0.5
    xclip -o -selection clipboard 2>/dev/null || true
}
rounds() { grep -c '^round' "$work/device.log" || true; }
# Sends the text, typed into the Send panel, or as the panel holds it already (restored).
send_text() {
    local before
    before=$(rounds)
    if [ "${1:-}" != restored ]; then
        click -336 -105 # the Send panel's ASC: the text goes as typed
        click -150 -40  # its text box
        xdotool type --delay 20 "$text"
    fi
    click -31 -106 # its Send button
    for _ in $(seq 100); do [ "$(rounds)" -gt "$before" ] && break; sleep 0.1; done
    [ "$(rounds)" -gt "$before" ] || fail "the device never received '$text'"
}

step "first start"
start_program
shot 1-start
click 117 16 # the port list's arrow: lists the ports anew
shot 2-port-list
xdotool type --delay 50 "COM5"
xdotool key Return
sleep 0.5
click 191 16 # shows the port's settings
shot 3-settings-bar
click 75 46 # the baud rate
xdotool key ctrl+a
xdotool type --delay 50 "115200"
xdotool key Return
sleep 0.5
# The log shows what came in as hex (the window's first-start choice): read back into bytes.
check_burst() {
    local log got
    log=$(log_text)
    printf '%s' "$log" >"$shots/log-$1.txt"
    got=$(grep -v "$text" <<<"$log" | perl -0777 -ne 's/\s+//g; print pack("H*", $_)' | od -An -c | tr -s ' \n' ' ')
    [ "$(grep -v "$text" <<<"$log" | tr -cd '0-9A-F' | wc -c)" -eq $((2 * burst_bytes)) ] ||
        fail "the log does not show the $burst_bytes bytes the device sent (see $shots/log-$1.txt)"
    grep -q 'l i n e 0 0 0 1' <<<"$got" && grep -q 'E N D O F B U R S T \\r \\n $' <<<"$got" ||
        fail "the log does not show the device's burst from its first line to its last (see $shots/log-$1.txt)"
}
speed_of_round() { sed -n "s/^round $1: text received, speed \([0-9]*\).*/\1/p" "$work/device.log"; }

click 153 17 # the open switch
send_text
sleep 2
shot 4-burst
check_burst 1
[ "$(speed_of_round 1)" = 115200 ] || fail "the port ran at $(speed_of_round 1), not the 115200 chosen"
stop_program
settings=$app/Settings/Kolvane.xml
[ -f "$settings" ] || fail "no settings saved in the Settings folder beside kolvane.exe"
grep -q COM5 "$settings" && grep -q 115200 "$settings" || fail "the saved settings lack the port or the baud rate"
step "settings saved: $(ls "$app/Settings" | tr '\n' ' ')"

step "second start"
start_program
shot 5-restart
click 153 17 # the open switch: the port and its baud rate as they were
send_text restored # the text, the ASC form and the port's settings as they were
sleep 2
shot 6-restart-burst
check_burst 2
[ "$(speed_of_round 2)" = 115200 ] || fail "the restored port ran at $(speed_of_round 2), not 115200"
stop_program
cp -r "$app/Settings" "$shots/"
# The program makes error.log empty at its start; what escaped every handler in either run is in it.
[ ! -s "$app/Settings/error.log" ] || fail "the program logged failures (see $shots/Settings/error.log)"
step "passed in $(($(date +%s) - start)) s; screenshots in $shots"
