#!/usr/bin/env bash
# Installs what building and testing Korvalend needs on Debian 12. Safe to run again.
#   scripts/install-deps.sh            everything for building and testing
#   scripts/install-deps.sh GROUP...   only these groups: build (compiler and CMake), gui (Qt),
#                                      test (GoogleTest), package (dpkg-dev for the .deb)
set -euo pipefail

groups=("$@")
[[ ${#groups[@]} -eq 0 ]] && groups=(build gui test)
packages=()
for group in "${groups[@]}"; do
    case "$group" in
        build) packages+=(g++ cmake make pkg-config) ;;
        gui) packages+=(qt6-base-dev libgl-dev fonts-dejavu-core) ;;
        test) packages+=(libgtest-dev libgmock-dev googletest python3) ;;
        package) packages+=(dpkg-dev file) ;;
        *) echo "install-deps: unknown group '$group' (build, gui, test, package)" >&2; exit 2 ;;
    esac
done

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [[ ${#missing[@]} -eq 0 ]]; then
    exit 0
fi
echo "install-deps: installing ${missing[*]}" >&2

sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then
    if command -v sudo >/dev/null; then
        sudo_cmd=(sudo)
    else
        echo "install-deps: missing packages ${missing[*]}; run this script as root" >&2
        exit 1
    fi
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
