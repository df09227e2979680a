#!/bin/bash
# Compiles every source of the Qt program that a Windows build takes, for syntax and types only, with
# mingw-w64 against the host's Qt 5 headers: no Qt is built for mingw here, so nothing is linked or
# run. The serial core and the other Qt-free Windows parts are built and run by scripts/test-windows.sh.
# Usage: bash scripts/windows/check-syntax.sh [FILE.cpp...]   (default: the Windows build's sources)
set -euo pipefail
cd "$(dirname "$0")/../.."

bash scripts/install-missing.sh cmake g++-mingw-w64-x86-64-posix qtbase5-dev libxml2-dev

qt=$(qmake -qt=qt5 -query QT_INSTALL_HEADERS 2>/dev/null || echo /usr/include/x86_64-linux-gnu/qt5)
uic=$(qmake -qt=qt5 -query QT_INSTALL_BINS 2>/dev/null || echo /usr/lib/qt5/bin)/uic
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$uic" app/mainwindow.ui -o "$work/ui_mainwindow.h"
# The host's libxml2 headers name the host's converters (iconv, ICU); a Windows libxml2 brings its own.
mkdir -p "$work/unicode"
echo 'typedef void *iconv_t;' >"$work/iconv.h"
echo 'typedef struct UConverter UConverter; typedef char UChar;' >"$work/unicode/ucnv.h"

if [ $# -eq 0 ]; then
    # The sources of the program's Windows build, as cmake/sources.cmake lists them.
    mapfile -t files < <(cmake -P cmake/sources.cmake)
else
    files=("$@")
fi

failed=0
for file in "${files[@]}"; do
    if ! x86_64-w64-mingw32-g++-posix -std=c++17 -fsyntax-only -Wall -Wextra -Werror \
        -DQT_NO_VERSION_TAGGING -DKOLVANE_VERSION='"0"' -DWIN32_LEAN_AND_MEAN -DNOMINMAX -DUNICODE -D_UNICODE \
        -I. -isystem "$qt" -isystem "$qt/QtCore" -isystem "$qt/QtGui" -isystem "$qt/QtWidgets" \
        -isystem /usr/include/libxml2 -isystem "$work" "$file"; then
        echo "check-syntax.sh: $file does not compile for Windows" >&2
        failed=1
    fi
done
[ "$failed" -eq 0 ] && echo "check-syntax.sh: ${#files[@]} files compile for Windows"
exit "$failed"
