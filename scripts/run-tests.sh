#!/usr/bin/env bash
# Installs the dependencies, builds Korvalend and runs every unit and GUI test.
#   scripts/run-tests.sh              optimised build in build/ (the one that is installed)
#   scripts/run-tests.sh --sanitize   AddressSanitizer + UndefinedBehaviorSanitizer build in build-sanitize/
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=build
cmake_args=(-DCMAKE_BUILD_TYPE=Release)
if [[ "${1:-}" == "--sanitize" ]]; then
    build_dir=build-sanitize
    cmake_args=(-DCMAKE_BUILD_TYPE=Debug -DKORVALEND_SANITIZE=ON)
fi

scripts/install-deps.sh
# Tests and the desktop program on, whatever an earlier configuration (scripts/demo.sh) chose.
cmake -S . -B "$build_dir" "${cmake_args[@]}" -DKORVALEND_BUILD_TESTS=ON -DKORVALEND_BUILD_GUI=ON
cmake --build "$build_dir" -j"$(nproc)"
ctest --test-dir "$build_dir" --output-on-failure -j"$(nproc)"
