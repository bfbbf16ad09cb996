#!/usr/bin/env bash
# The Windows stage of the tests: builds both architectures (scripts/build-windows.sh, with the
# x86_64 test programs), then under Wine 64-bit with Xvfb runs the portable unit tests, the
# Windows layer's tests and korvalend-cli.exe itself, whose outputs must equal the Linux
# program's; the i686 executables, which this kernel cannot run, are checked from their headers.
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

passed=0
failed=0
pass() { passed=$((passed + 1)); echo "ok: $1"; }
fail() { failed=$((failed + 1)); echo "FAILED: $1"; }

# The test programs; a stand-in WNASPI32.DLL is loaded only when native libraries are asked for.
# korvalend_win32_gui_tests starts Korvalend.exe in real windows on the display and drives it.
for program in korvalend_tests korvalend_windows_tests korvalend_win32_gui_tests; do
    if WINEDLLOVERRIDES="$WINEDLLOVERRIDES;wnaspi32=n" "$wine" "$bin/$program.exe" \
        >"$work/$program.log" 2>&1; then
        pass "$program ($(grep -a -o '\[  PASSED  \] [0-9]* tests' "$work/$program.log"))"
    else
        grep -a -E '^\[  FAILED  \]|Failure' "$work/$program.log" | head -40 || true
        fail "$program"
    fi
done

# Runs the Windows program; output with CR LF line ends made LF, stderr apart, exit code kept.
win_run() {
    local out=$1
    shift
    set +e
    "$wine" "$@" >"$out.raw" 2>"$out.err"
    local code=$?
    set -e
    tr -d '\r' <"$out.raw" >"$out"
    tr -d '\r' <"$out.err" >"$out.err.txt"
    return $code
}
# Compares a Windows run with the Linux program's run of the same command.
same_as_linux() {
    local name=$1
    shift
    local lin_code=0 win_code=0
    (cd "$work" && XDG_CONFIG_HOME="$work/config" "$linux_cli" "$@" >"$work/$name.linux" 2>/dev/null) ||
        lin_code=$?
    (cd "$work" && win_run "$work/$name.win" "$win_cli" "$@") || win_code=$?
    if [[ $lin_code -eq $win_code ]] && cmp -s "$work/$name.linux" "$work/$name.win"; then
        pass "korvalend-cli.exe $* (exit $win_code, output as on Linux)"
    else
        diff "$work/$name.linux" "$work/$name.win" | head -20 || true
        fail "korvalend-cli.exe $* (exit $win_code, Linux $lin_code)"
    fi
}

same_as_linux report-cd report --demo
same_as_linux report-dvd report --demo dvd+r --json
same_as_linux list-json list --all --json --demo
same_as_linux about about
same_as_linux lookup-cd lookup cd 97:26:66 79:59:74
same_as_linux lookup-dvd lookup dvd+ 5249434F484A504E523031
same_as_linux unknown frobnicate
# Korvalend.exe answers --help and --version in its own words and ends, without a window.
gui_exe=$root/dist/windows/x86_64/Korvalend.exe
"$linux_cli" --version >"$work/version.linux" 2>/dev/null
if (cd "$work" && win_run "$work/gui-help" "$gui_exe" --help) &&
    [[ "$(head -n 1 "$work/gui-help")" == 'Usage: Korvalend.exe [--replay FILE... | --demo [NAME]]' ]] &&
    ! grep -q -i -E 'qt|xcb|usage: korvalend ' "$work/gui-help" &&
    (cd "$work" && win_run "$work/gui-version" "$gui_exe" --version) &&
    cmp -s "$work/gui-version" "$work/version.linux"; then
    pass "Korvalend.exe --help and --version (exit 0, Windows words)"
else
    cat "$work/gui-help" "$work/gui-help.err.txt" "$work/gui-version" 2>/dev/null | head -20
    fail "Korvalend.exe --help and --version (exit 0, Windows words)"
fi

# The example report of the README, exactly.
# (sed stops after the first example: a reader that leaves early would break the pipe.)
sed -n '/^        Drive Type = DVD+R\/+RW$/,/^Korvalend Speed Limit = Wrt(40X),Rd(48X)$/{p;/^Korvalend Speed/q}' \
    README.md >"$work/readme-cd"
if cmp -s "$work/readme-cd" "$work/report-cd.win"; then pass "report --demo prints the README's example"; else fail "report --demo prints the README's example"; fi

# A capture made on Linux replays the same on Windows, and one made on Windows on Linux.
"$linux_cli" capture --demo dvd+r --output "$work/linux.cap" >/dev/null 2>&1
same_as_linux replay report --replay "$work/linux.cap"
(cd "$work" && win_run "$work/wcap" "$win_cli" capture --demo cd-rw --output windows.cap) || true
"$linux_cli" report --demo cd-rw >"$work/cdrw.linux" 2>/dev/null
if "$linux_cli" report --replay "$work/windows.cap" 2>/dev/null | cmp -s - "$work/cdrw.linux"; then
    pass "a capture written on Windows replays on Linux"
else
    fail "a capture written on Windows replays on Linux"
fi

# The builder: the copy starts with the parameter file's texts.
printf '[PROPERTY]\r\nNAME=Wine Build\r\nMAJOR=9\r\n[REMARK]\r\nREMARK=built under Wine\r\n' \
    >"$work/params.txt"
if (cd "$work" && win_run "$work/build" "$win_cli" build params.txt) &&
    (cd "$work" && win_run "$work/built-about" Korvalend.Exe about) &&
    grep -q '^Wine Build v9\.1\.4$' "$work/built-about" && grep -q '^built under Wine$' "$work/built-about"; then
    pass "build writes Korvalend.Exe, whose about shows the new texts"
else
    cat "$work/build" "$work/build.err.txt" "$work/built-about" 2>/dev/null | head -10
    fail "build writes Korvalend.Exe, whose about shows the new texts"
fi

# Drives through the ASPI manager: the stand-in beside the program answers from a capture.
mkdir -p "$work/aspi"
cp "$win_cli" "$bin/standin/full/wnaspi32.dll" "$work/aspi/"
"$linux_cli" capture --demo cd-r --output "$work/cd-r.cap" >/dev/null 2>&1
"$linux_cli" report --replay "$work/cd-r.cap" >"$work/aspi-report.linux" 2>/dev/null
export_native="$WINEDLLOVERRIDES;wnaspi32=n"
if (cd "$work/aspi" && WINEDLLOVERRIDES=$export_native KORVALEND_STANDIN_CAPTURES="$work/cd-r.cap" \
    win_run "$work/aspi-list" korvalend-cli.exe list) &&
    (cd "$work/aspi" && WINEDLLOVERRIDES=$export_native KORVALEND_STANDIN_CAPTURES="$work/cd-r.cap" \
        win_run "$work/aspi-report" korvalend-cli.exe report) &&
    cmp -s "$work/aspi-report" "$work/aspi-report.linux" &&
    grep -qx ' 0:  1-0-0-0 VARNOLD DVD+RW DRU-510A  1.0a' "$work/aspi-list"; then
    pass "discovery and a report through the ASPI manager equal the capture's replay"
else
    cat "$work/aspi-list" "$work/aspi-report" "$work/aspi-report.err.txt" 2>/dev/null | head -20
    fail "discovery and a report through the ASPI manager equal the capture's replay"
fi
# No manager library at all: silent, and no drive in this prefix.
rm "$work/aspi/wnaspi32.dll"
(cd "$work/aspi" && WINEDLLOVERRIDES=$export_native win_run "$work/no-aspi" korvalend-cli.exe list) || true
# (The lines after the first say why no drive is there and what to try.)
if [[ "$(head -n 1 "$work/no-aspi.err.txt")" == "korvalend-cli: No drive detected !" ]] &&
    ! grep -q "Error FS\|GetASPISupportInfo" "$work/no-aspi.err.txt"; then
    pass "without a manager library nothing is shown but the missing drive"
else
    cat "$work/no-aspi.err.txt"
    fail "without a manager library nothing is shown but the missing drive"
fi

# Windows 95, 98 and Me: Wine reports that platform, and every drive is reached through the
# ASPI manager, simulated ones too; nothing names a drive letter's or a Linux device.
"$wine" reg add 'HKCU\Software\Wine' /v Version /t REG_SZ /d win98 /f >/dev/null 2>&1
(cd "$work" && win_run "$work/w98-report" "$win_cli" report --demo) || true
(cd "$work" && win_run "$work/w98-list" "$win_cli" list --demo) || true
if cmp -s "$work/w98-report" "$work/readme-cd" &&
    [[ "$(cat "$work/w98-list")" == ' 0:  1-0-0-0 VARNOLD DVD+RW DRU-510A  1.0a' ]]; then
    pass "win98: report --demo prints the README's example, the list line has no device name"
else
    cat "$work/w98-list" "$work/w98-report" "$work/w98-report.err.txt" 2>/dev/null | head -20
    fail "win98: report --demo prints the README's example, the list line has no device name"
fi
cp "$bin/standin/full/wnaspi32.dll" "$work/aspi/"
for what in list report; do
    (cd "$work/aspi" && WINEDLLOVERRIDES=$export_native KORVALEND_STANDIN_CAPTURES="$work/cd-r.cap" \
        win_run "$work/w98-aspi-$what" korvalend-cli.exe $what) || true
    (cd "$work/aspi" && WINEDLLOVERRIDES=$export_native \
        win_run "$work/w98-replay-$what" korvalend-cli.exe $what --replay "$work/cd-r.cap") || true
done
if [[ -s "$work/w98-aspi-report" ]] && cmp -s "$work/w98-aspi-report" "$work/w98-replay-report" &&
    cmp -s "$work/w98-aspi-report" "$work/aspi-report.linux" &&
    cmp -s "$work/w98-aspi-list" "$work/w98-replay-list" &&
    grep -qx ' 0:  1-0-0-0 VARNOLD DVD+RW DRU-510A  1.0a' "$work/w98-aspi-list"; then
    pass "win98: discovery through the ASPI manager lists and reports as the capture's replay"
else
    diff "$work/w98-aspi-list" "$work/w98-replay-list" || true
    cat "$work/w98-aspi-report" "$work/w98-aspi-report.err.txt" 2>/dev/null | head -20
    fail "win98: discovery through the ASPI manager lists and reports as the capture's replay"
fi
rm "$work/aspi/wnaspi32.dll"
code=0
(cd "$work/aspi" && WINEDLLOVERRIDES=$export_native win_run "$work/w98-none" korvalend-cli.exe report) ||
    code=$?
if [[ $code -eq 1 && "$(head -n 1 "$work/w98-none.err.txt")" == "korvalend-cli: No drive detected !" ]] &&
    grep -q 'only through an ASPI manager (WNASPI32.DLL)' "$work/w98-none.err.txt" &&
    ! grep -q -E '/dev/|[A-Z]:\\' "$work/w98-none.err.txt"; then
    pass "win98: without a manager no drive, and the explanation names the ASPI manager (exit 1)"
else
    cat "$work/w98-none.err.txt"
    fail "win98: without a manager no drive, and the explanation names the ASPI manager (exit $code)"
fi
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
