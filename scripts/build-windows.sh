#!/usr/bin/env bash
# Cross-builds the Windows executables with mingw-w64 and packs them:
#   dist/windows/i686/     32-bit (the system's own target)
#   dist/windows/x86_64/   64-bit
#   dist/windows/korvalend-windows-i686.zip, dist/windows/korvalend-windows-x86_64.zip
# Installs the toolchain with apt-get when it is missing. Build folders: build-windows-ARCH/.
#   scripts/build-windows.sh [--arch i686|x86_64]... [--tests]
# --tests also builds the test programs of each architecture: scripts/test-windows.sh runs the
# x86_64 ones under Wine here, tests/wine32/run-wine32-tests.sh the i686 ones under 32-bit Wine
# in a QEMU guest.
set -euo pipefail
cd "$(dirname "$0")/.."

arches=()
tests=OFF
while [[ $# -gt 0 ]]; do
    case "$1" in
        --arch) arches+=("$2"); shift 2 ;;
        --tests) tests=ON; shift ;;
        *) echo "build-windows: unknown argument '$1'" >&2; exit 2 ;;
    esac
done
[[ ${#arches[@]} -eq 0 ]] && arches=(i686 x86_64)

scripts/install-windows-deps.sh build

# The executables each architecture ships, CMake targets each written as bin/TARGET.exe: the
# command-line tool and the desktop program Korvalend.exe.
targets=(korvalend-cli Korvalend)

for arch in "${arches[@]}"; do
    build_dir="build-windows-$arch"
    build_targets=("${targets[@]}")
    arch_tests=OFF
    if [[ "$tests" == ON ]]; then
        arch_tests=ON
        build_targets+=(korvalend_tests korvalend_windows_tests korvalend_win32_gui_tests)
    fi
    cmake -S . -B "$build_dir" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchains/mingw-w64-$arch.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DKORVALEND_BUILD_TESTS="$arch_tests" \
        -DKORVALEND_BUILD_GUI=OFF >/dev/null
    cmake --build "$build_dir" -j"$(nproc)" --target "${build_targets[@]}"

    out="dist/windows/$arch"
    rm -rf "$out"
    mkdir -p "$out"
    for t in "${targets[@]}"; do
        "$arch-w64-mingw32-strip" -o "$out/$t.exe" "$build_dir/bin/$t.exe"
    done
    cp README.md "$out/README.txt"
    zip_file="dist/windows/korvalend-windows-$arch.zip"
    rm -f "$zip_file"
    (cd "$out" && zip -q -X -r "../korvalend-windows-$arch.zip" .)
    echo "build-windows: $out/ and $zip_file"
done
