#!/bin/bash
# Installs the Debian packages the build, the program, its tests and its package checks need, when any
# is missing: Qt 5 for the default build, Qt 6 for the second one. Only that step needs root: a user who
# is not root is asked for sudo then, and only then.
# The log layout's tests need a monospace font whose leading is positive (Inconsolata) beside DejaVu's,
# whose leading is negative.
set -euo pipefail
packages=(cmake make g++ pkg-config qtbase5-dev qtbase5-dev-tools qtbase5-private-dev libxml2-dev
          qt6-base-dev qt6-base-dev-tools qt6-base-private-dev
          xvfb xauth x11-utils imagemagick fonts-dejavu-core fonts-inconsolata clang-14 libclang-rt-14-dev
          clang-format doctest-dev
          desktop-file-utils appstream dpkg-dev lintian)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
as_root=()
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
        echo "These packages are missing and installing them needs root; ask your administrator for:" >&2
        echo "    apt-get install ${missing[*]}" >&2
        exit 1
    fi
    as_root=(sudo)
fi
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
