#!/bin/bash
# Builds the Windows installer and zip from a Windows build folder (build-windows-qt/ unless named)
# and tries them under Wine, in a prefix of their own and on an X display of their own: the installer
# runs silently into a known folder, the files and the Start-menu entry must be there, the installed
# program must open its window and stay up, the uninstaller must take it all away again; then the
# program unpacked from the zip must open its window too. No path to Qt's or libxml2's build is
# given, so the program runs on what the packages hold alone. The Wine part runs with the machine's
# serial ports hidden (hide-serial-ports.sh): the program lists every COM port and opens each to probe it.
# Usage: package.sh [BUILD_FOLDER]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath "${1:-build-windows-qt}")

bash scripts/install-missing.sh nsis zip unzip xvfb x11-utils
[ "${KOLVANE_SERIAL_HIDDEN:-}" = yes ] || exec bash scripts/windows/hide-serial-ports.sh bash "$0" "$build"
start=$(date +%s)
rm -rf "$build/packages"
cpack --config "$build/CPackConfig.cmake" -B "$build/packages" >/dev/null
installer=$(echo "$build"/packages/kolvane-*-win64.exe)
zip=$(echo "$build"/packages/kolvane-*-win64.zip)
for package in "$installer" "$zip"; do
    [ -f "$package" ] || { echo "package.sh: no package $package" >&2; exit 1; }
    echo "package.sh: ${package##*/}: $(du -k "$package" | cut -f1) KiB"
done

work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all
unset WINEPATH
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
display_pid=
program=
cleanup() {
    [ -z "$program" ] || kill "$program" 2>/dev/null || true
    "$wineserver" -k 2>/dev/null || true
    [ -z "$display_pid" ] || kill "$display_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "package.sh: $*" >&2
    exit 1
}

# The windows platform, which the packages carry, draws on an X display through Wine: a display of
# our own, on a number the X server picks.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
display_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=:$(cat "$work/display")

# No Mono and no Gecko: nothing here needs them, and their installers would ask.
WINEDLLOVERRIDES="mscoree,mshtml=" wineboot -i >/dev/null 2>&1

# Starts the program, waits for its main window and sees it still up a few seconds later; then
# ends it.
runs() {
    local exe=$1 shown=
    wine "$exe" >/dev/null 2>&1 &
    program=$!
    for _ in $(seq 120); do
        xwininfo -root -tree | grep -q '"Kolvane": ' && shown=1 && break
        kill -0 "$program" 2>/dev/null || break
        sleep 0.5
    done
    [ -n "$shown" ] || fail "$exe showed no window"
    sleep 3
    kill -0 "$program" 2>/dev/null || fail "$exe ended on its own"
    kill "$program"
    wait "$program" 2>/dev/null || true
    program=
    "$wineserver" -w
}

# The installer: /D names the folder, and comes last, unquoted.
wine "$installer" /S '/D=C:\Kolvane' >/dev/null 2>&1 || fail "the installer failed"
"$wineserver" -w
folder=$WINEPREFIX/drive_c/Kolvane
installed=(kolvane.exe qt.conf copyright.txt Qt5Core.dll Qt5Gui.dll Qt5Widgets.dll libxml2.dll
           libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll platforms/qwindows.dll
           styles/qwindowsvistastyle.dll imageformats/qico.dll licenses/Qt.txt licenses/LGPL-3.txt
           licenses/libxml2.txt licenses/mingw-runtime.txt licenses/winpthreads.txt Uninstall.exe)
for file in "${installed[@]}"; do
    [ -f "$folder/$file" ] || fail "the installer left out $file"
done
[ -z "$(find "$folder" -iname 'tst_*')" ] || fail "the installer holds test suites"
[ -d "$folder/Settings" ] || fail "the installer made no settings folder"
# Wine is run as an administrator, so the entry is in every user's Start menu.
menu=$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start\ Menu/Programs/Kolvane
for link in Kolvane.lnk Uninstall.lnk; do
    [ -f "$menu/$link" ] || fail "no Start-menu entry $link"
done

runs 'C:\Kolvane\kolvane.exe'
# Its very first act makes the error log, in the settings folder beside the executable.
[ -f "$folder/Settings/error.log" ] || fail "the installed program wrote nothing in its settings folder"

# The uninstaller copies itself away and runs from there; the server's end is the copy's end.
wine 'C:\Kolvane\Uninstall.exe' /S >/dev/null 2>&1 || fail "the uninstaller failed"
"$wineserver" -w
[ ! -e "$menu" ] || fail "the uninstaller left the Start-menu entry"
# The folder itself goes when the settings folder is empty.
left=$([ ! -d "$folder" ] || find "$folder" -mindepth 1 -not -path "$folder/Settings" -not -path "$folder/Settings/*")
[ -z "$left" ] || fail "the uninstaller left: $left"
echo "package.sh: installed, started and uninstalled; the settings folder stays"

mkdir "$work/unpacked"
unzip -q "$zip" -d "$work/unpacked"
unpacked=$(echo "$work"/unpacked/kolvane-*-win64/kolvane.exe)
runs "Z:${unpacked//\//\\}"
echo "package.sh: the unpacked zip's program started"
echo "package.sh: packages built and tried in $(($(date +%s) - start)) s"
