#!/bin/bash
# Checks what a built tree installs and packages: installs into a scratch DESTDIR and validates the
# menu entry and the AppStream metainfo, then builds the Debian package with CPack and runs lintian.
# Usage: scripts/check-package.sh <build folder>   (a folder that is already built)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

DESTDIR="$stage" cmake --install "$build" --prefix /usr >/dev/null
desktop-file-validate "$stage"/usr/share/applications/*.desktop
appstreamcli validate --no-net "$stage"/usr/share/metainfo/*.metainfo.xml
for size in 16 24 32 48 64 128 256; do
    test -s "$stage/usr/share/icons/hicolor/${size}x${size}/apps/org.kolvane.Kolvane.png"
done
man --warnings -l "$stage/usr/share/man/man1/kolvane.1.gz" >/dev/null

rm -f "$build"/kolvane_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/kolvane_*.deb)
echo "built $deb"
# No errors may remain. Warnings left, and why:
#  - none at present; a new one fails the check until it is fixed or explained here and allowed below.
# lintian refuses root only with a note, which CI (root) prints and ignores.
lintian --fail-on error,warning "$deb"
