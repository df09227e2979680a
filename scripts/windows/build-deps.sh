#!/bin/bash
# Cross-builds what the program links on Windows, Qt 5's base and libxml2, for x86_64-w64-mingw32 from
# Debian's own source packages, into a cache folder named for their versions and for this recipe. A
# folder already there is reused; a build happens in a temporary folder beside it and is moved into
# place only when complete, so a broken build is never taken for a cached one.
# Prints the folder's path as its last line: Qt is in FOLDER/qt, libxml2 in FOLDER/libxml2.
# The package lists are apt's own, kept in the cache: the system's lists stay as they were. With
# KOLVANE_DEPS_REFRESH=1 they are fetched again, to find newer versions. With --cached it only looks:
# it prints the folder if a build for the versions in the kept lists is there, and fails otherwise,
# installing, fetching and building nothing.
# Usage: bash scripts/windows/build-deps.sh [--cached]   (KOLVANE_JOBS: parallel jobs, 8 by default)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
jobs=${KOLVANE_JOBS:-8}
cached_only=false
[ "${1:-}" = --cached ] && cached_only=true

$cached_only || bash "$root/scripts/install-missing.sh" g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix \
    dpkg-dev xz-utils cmake make g++ perl python3 >&2

cache=${XDG_CACHE_HOME:-$HOME/.cache}/kolvane/windows-deps
aptdir=$cache/apt
mkdir -p "$aptdir/lists/partial" "$aptdir/cache/archives/partial"
# Debian's source packages, from the suites the system's own lists name.
cat >"$aptdir/sources.list" <<'EOF'
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm-updates main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian-security bookworm-security main
EOF
apt_opts=(-o Dir::Etc::SourceList="$aptdir/sources.list" -o Dir::Etc::SourceParts=/dev/null
          -o Dir::State::Lists="$aptdir/lists" -o Dir::Cache="$aptdir/cache" -o APT::Sandbox::User=root)

packages=(qtbase-opensource-src libxml2)
# The version apt-get source would fetch, read from the name of the .dsc it names.
version_of() {
    apt-get "${apt_opts[@]}" source --print-uris "$1" 2>/dev/null |
        awk -v p="$1_" '$2 ~ /\.dsc$/ && index($2, p) == 1 { print substr($2, length(p) + 1, length($2) - length(p) - 4); exit }'
}
# The recipe: this script, the toolchain file and the compiler, so that a change to any builds anew.
recipe=$( (cat "$here/build-deps.sh" "$here/mingw-w64.cmake"; x86_64-w64-mingw32-g++-posix -dumpfullversion) |
          sha256sum | cut -c1-12)
key() {
    local qt xml
    qt=$(version_of qtbase-opensource-src)
    xml=$(version_of libxml2)
    [ -n "$qt" ] && [ -n "$xml" ] || return 1
    echo "qtbase-$qt-libxml2-$xml-$recipe"
}

if [ "${KOLVANE_DEPS_REFRESH:-}" != 1 ] && name=$(key) && [ -d "$cache/$name" ]; then
    echo "$cache/$name"
    exit 0
fi
$cached_only && exit 1
echo "build-deps.sh: fetching the lists of Debian's source packages" >&2
apt-get "${apt_opts[@]}" update -qq >&2
name=$(key) || { echo "build-deps.sh: ${packages[*]} not found in Debian's sources" >&2; exit 1; }
final=$cache/$name
if [ -d "$final" ]; then
    echo "$final"
    exit 0
fi

echo "build-deps.sh: building $name" >&2
work=$(mktemp -d "$cache/.build-XXXXXX")
trap 'rm -rf "$work"' EXIT
stage=$work/stage
log=$work/build.log
# Every step's output goes to the log; a failing step shows its end and keeps the whole log.
run() {
    if ! "$@" >>"$log" 2>&1; then
        tail -n 40 "$log" >&2
        cp "$log" "$cache/failed-build.log"
        echo "build-deps.sh: failed: $* (the whole log: $cache/failed-build.log)" >&2
        exit 1
    fi
}

mkdir -p "$work/src"
(cd "$work/src" && run apt-get "${apt_opts[@]}" source --download-only "${packages[@]}")
run dpkg-source --no-check -x "$work"/src/qtbase-opensource-src_*.dsc "$work/qtbase"
run dpkg-source --no-check -x "$work"/src/libxml2_*.dsc "$work/libxml2"

# Qt's mkspec calls the compilers by CROSS_COMPILE plus a tool's plain name, which may lead to the
# win32 thread model: a folder of links gives it the posix ones.
tools=$work/tools
mkdir -p "$tools"
for tool in /usr/bin/x86_64-w64-mingw32-*; do
    plain=${tool##*/}
    plain=${plain%-posix}
    case $plain in *-win32) continue ;; esac
    if [ -x "/usr/bin/$plain-posix" ]; then
        ln -sf "/usr/bin/$plain-posix" "$tools/$plain"
    else
        ln -sf "$tool" "$tools/$plain"
    fi
done

# Only what the program and its tests take: Core, Gui, Widgets and Test; the windows and offscreen
# platforms, the styles and the ico and png images. The widgets draw without GL. Debian's source has
# no wintab.h, which the windows platform needs for tablet events.
mkdir -p "$work/qtbase-build"
(cd "$work/qtbase-build" && run "$work/qtbase/configure" -xplatform win32-g++ \
    -device-option CROSS_COMPILE="$tools/x86_64-w64-mingw32-" -prefix "$final/qt" \
    -opensource -confirm-license -release -shared -strip -nomake examples -nomake tests \
    -no-opengl -no-direct2d -no-vulkan -no-dbus -no-icu -no-openssl -no-gif -no-libjpeg \
    -qt-zlib -qt-pcre -qt-libpng -qt-freetype -qt-harfbuzz \
    -no-feature-sql -no-feature-network -no-feature-xml -no-feature-concurrent -no-feature-printer \
    -no-feature-tabletevent)
run make -C "$work/qtbase-build" -j"$jobs"
run make -C "$work/qtbase-build" install INSTALL_ROOT="$stage"

run cmake -S "$work/libxml2" -B "$work/libxml2-build" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$here/mingw-w64.cmake" -DCMAKE_INSTALL_PREFIX="$final/libxml2" \
    -DBUILD_SHARED_LIBS=ON -DLIBXML2_WITH_PYTHON=OFF -DLIBXML2_WITH_ICONV=OFF -DLIBXML2_WITH_LZMA=OFF \
    -DLIBXML2_WITH_ZLIB=OFF -DLIBXML2_WITH_TESTS=OFF -DLIBXML2_WITH_PROGRAMS=OFF \
    -DLIBXML2_WITH_FTP=OFF -DLIBXML2_WITH_HTTP=OFF
run cmake --build "$work/libxml2-build" -j"$jobs"
DESTDIR=$stage run cmake --install "$work/libxml2-build" --strip

mv "$log" "$stage$final/build.log"
mv "$stage$final" "$final"
echo "$final"
