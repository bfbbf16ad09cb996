#!/usr/bin/env bash
# Every test: installs what is needed, builds, runs the unit tests, the same tests once more
# under AddressSanitizer and UndefinedBehaviorSanitizer, each fuzz harness once over its corpus,
# the Windows build under Wine (x86_64 here, i686 under 32-bit Wine in a QEMU guest with Windows
# set to Wine's default, XP and 98), the drive test against the CD/DVD drives that QEMU emulates
# and the fault test that changes them under the program, builds the Debian package and installs,
# runs and removes it, and checks the desktop program in real windows under a window manager.
set -euo pipefail
cd "$(dirname "$0")/.."

# Each stage's time, and the whole run's, for the log.
started=$SECONDS
stage() {
    local begun=$SECONDS
    "$@"
    echo "test-all: $* took $((SECONDS - begun)) s (total $((SECONDS - started)) s)"
}
stage scripts/run-tests.sh
stage scripts/run-tests.sh --sanitize
stage scripts/fuzz.sh --regression
stage scripts/test-windows.sh
# The i686 build that scripts/test-windows.sh has just made.
stage tests/wine32/run-wine32-tests.sh --no-build
# The guest's program is linked statically from the unit-test build's objects.
stage cmake --build build -j"$(nproc)" --target korvalend-cli-static
stage tests/qemu/run-drive-tests.sh --cli build/bin/korvalend-cli-static
# The same guest with its drives changed under the program: a short randomised pass of the fault
# test, some runs with the sanitizer build from build-sanitize/ (its seed is printed).
stage tests/qemu/run-fault-tests.sh --cli build/bin/korvalend-cli-static \
    --sanitize-cli build-sanitize/bin/korvalend-cli
stage tests/package/run-package-test.sh
stage tests/x11/run-window-tests.sh
