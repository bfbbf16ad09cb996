#!/usr/bin/env bash
# The desktop program in real windows: builds korvalend in build/ when needed and runs
# window_checks.sh in a desktop in memory (Xvfb and Openbox, see x11-session.sh). About half a
# minute after the build.
set -euo pipefail
cd "$(dirname "$0")/../.."

scripts/install-deps.sh build gui
cmake -S . -B build -DKORVALEND_BUILD_GUI=ON >/dev/null
cmake --build build -j"$(nproc)" --target korvalend >/dev/null
tests/x11/x11-session.sh tests/x11/window_checks.sh "$PWD/build/bin/korvalend" \
    "$PWD/build/bin/korvalend-builder"
