#!/usr/bin/env bash
# Installs what the Windows build needs on Debian 12 (safe to run again):
#   scripts/install-windows-deps.sh build   the mingw-w64 toolchain and zip
#   scripts/install-windows-deps.sh test    also Wine, Xvfb and GoogleTest's sources
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake make g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix zip python3)
if [[ "${1:-build}" == "test" ]]; then
    packages+=(wine64 wine xvfb xauth googletest unzip)
fi

scripts/apt-install.sh "${packages[@]}"
