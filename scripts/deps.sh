#!/bin/bash
# Installs the Debian packages the build, the program and its tests need, when any is missing.
# The log layout's tests need a monospace font whose leading is positive (Inconsolata) beside DejaVu's,
# whose leading is negative.
set -euo pipefail
packages=(cmake make g++ pkg-config qtbase5-dev qtbase5-dev-tools qtbase5-private-dev libxml2-dev
          xvfb xauth x11-utils imagemagick fonts-dejavu-core fonts-inconsolata clang-14 libclang-rt-14-dev)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
