#!/usr/bin/env bash
# The Windows stage of the tests: builds both architectures with their test programs
# (scripts/build-windows.sh --tests), then under Wine 64-bit with Xvfb runs the portable unit tests, the
# Windows layer's tests, the desktop program's tests and korvalend-cli.exe itself, whose outputs
# must equal the Linux program's (scripts/windows-checks.sh, which the 32-bit run in a QEMU guest,
# tests/wine32/run-wine32-tests.sh, shares). Then the shipped executables of both architectures
# from their headers, among them the check that Windows XP (x64) has every function they import.
# Needs the Linux build in build/ (scripts/run-tests.sh); builds its korvalend-cli when missing.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/wine-session.sh
root=$PWD

scripts/install-windows-deps.sh test
scripts/build-windows.sh --tests
if [[ ! -x build/bin/korvalend-cli ]]; then
    cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build build -j"$(nproc)" --target korvalend-cli
fi
linux_cli=$root/build/bin/korvalend-cli
bin=$root/build-windows-x86_64/bin
win_cli=$root/dist/windows/x86_64/korvalend-cli.exe

work=$(mktemp -d /tmp/korvalend-windows-XXXXXX)
cleanup() {
    stop_wine_session
    rm -rf "$work"
}
trap cleanup EXIT
start_wine_session "$work"

# shellcheck source=scripts/windows-checks.sh
source scripts/windows-checks.sh
gui_exe=$root/dist/windows/x86_64/Korvalend.exe
check_test_programs korvalend_tests korvalend_windows_tests korvalend_win32_gui_tests
check_cli_outputs README.md
check_aspi_standin
# Windows 95, 98 and Me, as Wine reports them when set to win98.
"$wine" reg add 'HKCU\Software\Wine' /v Version /t REG_SZ /d win98 /f >/dev/null 2>&1
check_label=win98
check_non_nt README.md
check_label=
"$wine" reg delete 'HKCU\Software\Wine' /v Version /f >/dev/null 2>&1 || true

# The executables as shipped: headers, imports, no manifest, the marker once.
check_exe() {
    local exe=$1 arch=$2 format=$3
    local prefix="$arch-w64-mingw32"
    local headers imports
    headers=$("$prefix-objdump" -p "$exe")
    imports=$(grep -o 'DLL Name: .*' <<<"$headers" | sed 's/DLL Name: //' | tr 'A-Z' 'a-z' | sort -u | tr '\n' ' ')
    local markers
    markers=$(grep -a -o "MOLB'S TOOL" "$exe" | wc -l)
    if grep -q "file format $format" <<<"$headers" &&
        grep -Eq '^Subsystem[[:space:]]+00000003' <<<"$headers" &&
        [[ -z "$(tr ' ' '\n' <<<"$imports" | grep -v -x -E 'kernel32.dll|advapi32.dll|user32.dll|msvcrt.dll|' || true)" ]] &&
        ! "$prefix-objdump" -h "$exe" | grep -q '\.rsrc' &&
        [[ $markers -eq 1 ]]; then
        pass "$exe: $format, console, imports $imports, no manifest, marker once"
    else
        fail "$exe: $format, console subsystem, imports ($imports), no manifest, marker ($markers)"
    fi
}
check_exe dist/windows/i686/korvalend-cli.exe i686 pei-i386
check_exe dist/windows/x86_64/korvalend-cli.exe x86_64 pei-x86-64
# Korvalend.exe: GUI subsystem, Windows' own DLLs, resources with a common-controls manifest that
# requires an administrator, the marker once.
check_gui_exe() {
    local exe=$1 arch=$2 format=$3
    local prefix="$arch-w64-mingw32"
    local headers imports markers
    headers=$("$prefix-objdump" -p "$exe")
    imports=$(grep -o 'DLL Name: .*' <<<"$headers" | sed 's/DLL Name: //' | tr 'A-Z' 'a-z' | sort -u | tr '\n' ' ')
    markers=$(grep -a -o "MOLB'S TOOL" "$exe" | wc -l)
    if grep -q "file format $format" <<<"$headers" &&
        grep -Eq '^Subsystem[[:space:]]+00000002' <<<"$headers" &&
        [[ -z "$(tr ' ' '\n' <<<"$imports" | grep -v -x -E 'kernel32.dll|advapi32.dll|user32.dll|gdi32.dll|comctl32.dll|comdlg32.dll|shell32.dll|msvcrt.dll|' || true)" ]] &&
        grep -a -q 'Microsoft.Windows.Common-Controls' "$exe" &&
        grep -a -q 'requestedExecutionLevel level="requireAdministrator"' "$exe" &&
        [[ $markers -eq 1 ]]; then
        pass "$exe: $format, GUI, imports $imports, manifest requiring an administrator, marker once"
    else
        fail "$exe: $format, GUI subsystem, imports ($imports), manifest, marker ($markers)"
    fi
}
check_gui_exe dist/windows/i686/Korvalend.exe i686 pei-i386
check_gui_exe dist/windows/x86_64/Korvalend.exe x86_64 pei-x86-64
# Windows XP SP3 (NT 5.1) for the 32-bit executables, XP x64 (NT 5.2) for the 64-bit ones: every
# import must be among the functions that system's DLLs export (tests/windows/xp-exports/).
check_xp_loads() {
    local target=$1 system=$2 exe
    shift 2
    for exe in "$@"; do
        if python3 tests/windows/check_xp_imports.py --target "$target" "$exe" >"$work/xp.txt" 2>&1; then
            pass "$exe: $system exports every function it imports"
        else
            cat "$work/xp.txt"
            fail "$exe: $system exports every function it imports"
        fi
    done
}
check_xp_loads 0x501 "Windows XP SP3" dist/windows/i686/korvalend-cli.exe dist/windows/i686/Korvalend.exe
check_xp_loads 0x502 "Windows XP x64" dist/windows/x86_64/korvalend-cli.exe \
    dist/windows/x86_64/Korvalend.exe
# The check itself finds a Vista function in a program of each architecture.
printf '#include <windows.h>\nint main(void) { return (int)GetTickCount64(); }\n' >"$work/vista.c"
for arch in i686 x86_64; do
    "$arch-w64-mingw32-gcc" -D_WIN32_WINNT=0x0600 -o "$work/vista-$arch.exe" "$work/vista.c"
    code=0
    python3 tests/windows/check_xp_imports.py --target 0x502 "$work/vista-$arch.exe" \
        >"$work/vista-$arch.txt" 2>&1 || code=$?
    if [[ $code -eq 1 ]] && grep -q 'missing: KERNEL32.dll!GetTickCount64' "$work/vista-$arch.txt"; then
        pass "the XP import check finds GetTickCount64 in a $arch program"
    else
        cat "$work/vista-$arch.txt"
        fail "the XP import check finds GetTickCount64 in a $arch program"
    fi
done

for arch in i686 x86_64; do
    unzip -l "dist/windows/korvalend-windows-$arch.zip" >"$work/zip-$arch" || true
    if grep -q 'korvalend-cli.exe' "$work/zip-$arch" && grep -q 'Korvalend.exe' "$work/zip-$arch"; then
        pass "dist/windows/korvalend-windows-$arch.zip"
    else
        fail "dist/windows/korvalend-windows-$arch.zip"
    fi
done

echo "windows-tests: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
