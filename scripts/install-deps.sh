#!/usr/bin/env bash
# Installs what building and testing Korvalend needs on Debian 12. Safe to run again.
#   scripts/install-deps.sh            everything for building and testing
#   scripts/install-deps.sh GROUP...   only these groups: build (compiler and CMake), gui (Qt),
#                                      test (GoogleTest), package (dpkg-dev for the .deb)
set -euo pipefail
cd "$(dirname "$0")/.."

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

scripts/apt-install.sh "${packages[@]}"
