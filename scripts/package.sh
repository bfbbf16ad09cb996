#!/usr/bin/env bash
# Builds the Debian package of Korvalend: an optimised build in build/, stripped, with the
# desktop program, korvalend-cli, the manual pages, the desktop entry, the icon and the
# AppStream metadata. Prints the path of the .deb.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh build gui package
options=(-DCMAKE_BUILD_TYPE=Release -DKORVALEND_BUILD_GUI=ON)
# The tests stay as configured when GoogleTest is there to build them, else they are left out.
dpkg-query -W -f='${Status}' libgtest-dev 2>/dev/null | grep -q "install ok installed" ||
    options+=(-DKORVALEND_BUILD_TESTS=OFF)
cmake -S . -B build "${options[@]}" >/dev/null
cmake --build build -j"$(nproc)" | grep --line-buffered -E '^\[ *[0-9]+%\]' >&2
rm -f build/korvalend_*.deb
(cd build && cpack -G DEB) | grep -E '^CPack: (Create package|- package)' >&2
ls "$PWD"/build/korvalend_*.deb
