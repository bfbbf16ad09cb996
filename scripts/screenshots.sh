#!/usr/bin/env bash
# Regenerates the pictures in docs/screenshots/: builds korvalend and lets it photograph its own
# windows from the screen of a desktop in memory (Xvfb with the Openbox window manager, see
# tests/x11/x11-session.sh), with the built-in CD-R demo drive: the main window with a report,
# the about dialog, the builder; then the Windows forms.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build -DKORVALEND_BUILD_GUI=ON >/dev/null
cmake --build build -j"$(nproc)" --target korvalend >/dev/null

# A settings home of its own, so that a size stored by earlier runs does not change the pictures.
settings=$(mktemp -d)
trap 'rm -rf "$settings"' EXIT
mkdir -p docs/screenshots
XDG_CONFIG_HOME="$settings" XDG_RUNTIME_DIR="$settings" QT_QPA_PLATFORM=xcb \
    tests/x11/x11-session.sh build/bin/korvalend --demo cd-r --screenshot docs/screenshots
ls -l docs/screenshots

# The Windows program's forms, in real windows under Wine.
scripts/screenshots-windows.sh
