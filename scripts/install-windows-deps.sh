#!/usr/bin/env bash
# Installs what the Windows build needs on Debian 12 (safe to run again):
#   scripts/install-windows-deps.sh build    the mingw-w64 toolchain and zip
#   scripts/install-windows-deps.sh test     also Wine, Xvfb and GoogleTest's sources
#   scripts/install-windows-deps.sh wine32   also 32-bit Wine (wine32:i386, after adding the i386
#                                            architecture; that upgrades Wine's 64-bit packages
#                                            and their libraries to the archive's versions) and
#                                            QEMU with what its guest needs
set -euo pipefail
cd "$(dirname "$0")/.."

group=${1:-build}
packages=(cmake make g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix zip python3)
if [[ "$group" == test || "$group" == wine32 ]]; then
    packages+=(wine64 wine xvfb xauth googletest unzip)
fi
if [[ "$group" == wine32 ]]; then
    packages+=(wine32:i386 qemu-system-x86 busybox-static cpio binutils)
    # The package lists learn the architecture at apt-install.sh's next refresh.
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
        dpkg --add-architecture i386
    fi
fi

scripts/apt-install.sh "${packages[@]}"
