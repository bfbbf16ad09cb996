#!/usr/bin/env bash
# Every test: installs what is needed, builds, runs the unit tests, the same tests once more
# under AddressSanitizer and UndefinedBehaviorSanitizer, the Windows build under Wine, the drive
# test against the CD/DVD drives that QEMU emulates, builds the Debian package and installs, runs
# and removes it, and checks the desktop program in real windows under a window manager.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/run-tests.sh
scripts/run-tests.sh --sanitize
scripts/test-windows.sh
tests/qemu/run-drive-tests.sh
tests/package/run-package-test.sh
tests/x11/run-window-tests.sh
