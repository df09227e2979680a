#!/bin/bash
# Installs the Debian packages the build, the program, its tests and its package checks need, when any
# is missing: Qt 5 for the default build, Qt 6 for the second one.
# The log layout's tests need a monospace font whose leading is positive (Inconsolata) beside DejaVu's,
# whose leading is negative. The remote ports' tests run a real ser2net.
set -euo pipefail
packages=(cmake make g++ pkg-config qtbase5-dev qtbase5-dev-tools qtbase5-private-dev libxml2-dev
          qt6-base-dev qt6-base-dev-tools qt6-base-private-dev
          xvfb xauth x11-utils imagemagick fonts-dejavu-core fonts-inconsolata clang-14 libclang-rt-14-dev
          clang-format doctest-dev ser2net lrzsz
          desktop-file-utils appstream dpkg-dev lintian)
exec bash "$(dirname "$0")/install-missing.sh" "${packages[@]}"
