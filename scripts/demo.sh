#!/usr/bin/env bash
# Installs what building korvalend-cli needs (a compiler and CMake), builds it in build/ and
# runs it; by default the media report of the built-in CD-R demo drive. Any arguments are passed
# to korvalend-cli instead.
set -euo pipefail
cd "$(dirname "$0")/.."

say() { echo "demo: $*" >&2; }

say "checking the compiler and CMake (installed with apt-get when missing)"
scripts/install-deps.sh build
say "configuring build/"
cmake -S . -B build -DKORVALEND_BUILD_TESTS=OFF >/dev/null
say "building korvalend-cli (about a minute and a half on two cores the first time)"
cmake --build build -j"$(nproc)" --target korvalend-cli | grep --line-buffered -E '^\[ *[0-9]+%\]' >&2
if [[ $# -eq 0 ]]; then
    set -- report --demo
    say "build/bin/korvalend-cli report --demo"
fi
exec build/bin/korvalend-cli "$@"
