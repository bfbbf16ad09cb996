#!/usr/bin/env bash
# Installs what the Windows build needs on Debian 12 (safe to run again):
#   scripts/install-windows-deps.sh build   the mingw-w64 toolchain and zip
#   scripts/install-windows-deps.sh test    also Wine, Xvfb and GoogleTest's sources
set -euo pipefail

packages=(cmake make g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix zip python3)
if [[ "${1:-build}" == "test" ]]; then
    packages+=(wine64 wine xvfb xauth googletest unzip)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then
    if command -v sudo >/dev/null; then
        sudo_cmd=(sudo)
    else
        echo "install-windows-deps: missing packages ${missing[*]}; run this script as root" >&2
        exit 1
    fi
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
