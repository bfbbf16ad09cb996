# shellcheck shell=bash
# The checks of the Windows programs under Wine, shared by scripts/test-windows.sh (64-bit Wine
# on this machine, the x86_64 build) and tests/wine32/guest-tests.sh (32-bit Wine in a QEMU
# guest, the i686 build). Sourced; the caller sets
#   wine        the Wine loader to start programs with
#   work        the folder of the outputs and logs
#   linux_cli   the Linux korvalend-cli, whose outputs are the reference
#   win_cli     korvalend-cli.exe
#   bin         the folder of the Windows build's test programs (with standin/)
#   gui_exe     Korvalend.exe
# and may set check_label, a word put in front of every verdict (the Windows version), and
# scratch, the folder of the programs the checks copy or build and then run (default: work). In
# the QEMU guest work is on the writable 9p share, whose newly written executables Wine loads
# wrongly (their code reads back garbled: the program crashes at its first instructions), so
# there scratch is on the guest's tmpfs.
# Each check prints "ok: ..." or "FAILED: ..." and counts into passed and failed.

passed=0
failed=0
check_label=${check_label:-}
pass() {
    passed=$((passed + 1))
    echo "ok: ${check_label:+[$check_label] }$1"
}
fail() {
    failed=$((failed + 1))
    echo "FAILED: ${check_label:+[$check_label] }$1"
}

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

# second_run_passes REPORT COMMAND...: runs again only the tests that failed in gtest's REPORT
# (sets failed_tests to their names); true when they all pass then. For the desktop program's
# tests under emulation, where a window now and then answers later than any limit a test can
# wait: what fails twice is a fault.
second_run_passes() {
    local first=$1
    shift
    failed_tests=$(python3 -c '
import sys, xml.etree.ElementTree as ET
names = [c.get("classname") + "." + c.get("name") for c in ET.parse(sys.argv[1]).iter("testcase")
         if c.find("failure") is not None or c.find("error") is not None]
print(":".join(names))' "$first" 2>/dev/null) || return 1
    [[ -n "$failed_tests" ]] || return 1
    local again="${first%.xml}.again.xml"
    rm -f "$again"
    WINEDLLOVERRIDES="$WINEDLLOVERRIDES;wnaspi32=n" "$@" "--gtest_filter=$failed_tests" \
        "--gtest_output=xml:Z:${again//\//\\}" >"${first%.xml}.again.log" 2>&1
    grep -a -o '<testsuites [^>]*>' "$again" 2>/dev/null | grep -q ' failures="0" disabled="[0-9]*" errors="0"'
}

# The test programs named (korvalend_tests, korvalend_windows_tests, korvalend_win32_gui_tests),
# each one verdict; a stand-in WNASPI32.DLL is loaded only when native
# libraries are asked for. korvalend_win32_gui_tests starts Korvalend.exe in real windows on
# the display and drives it; with gui_desktop set (NAME,WIDTHxHEIGHT) it runs in a desktop of
# its own that Wine's explorer makes first and starts it in: where a program starts as slowly as
# under emulation, the desktop Wine makes on demand may come too late for the first window.
# The verdict is gtest's own report (the exit code is explorer's then). Logs: $work/PROGRAM.log.
check_test_programs() {
    local program start report code failures
    for program in "$@"; do
        start=$SECONDS
        report="$work/$program.xml"
        rm -f "$report"
        local run=("$wine" "$bin/$program.exe")
        if [[ $program == korvalend_win32_gui_tests && -n "${gui_desktop:-}" ]]; then
            run=("$wine" explorer "/desktop=$gui_desktop" "$bin/$program.exe")
            [[ -z "${gui_filter:-}" ]] || run+=("--gtest_filter=$gui_filter")
        fi
        code=0
        # (gtest takes a Windows path: the root of the Unix file system is drive Z:.)
        WINEDLLOVERRIDES="$WINEDLLOVERRIDES;wnaspi32=n" "${run[@]}" \
            "--gtest_output=xml:Z:${report//\//\\}" >"$work/$program.log" 2>&1 || code=$?
        failures=$(grep -a -o '<testsuites [^>]*>' "$report" 2>/dev/null |
            sed -E 's/.* tests="([0-9]+)" failures="([0-9]+)" disabled="[0-9]+" errors="([0-9]+)".*/\1 \2 \3/')
        if [[ $code -eq 0 && "$failures" =~ ^[1-9][0-9]*\ 0\ 0$ ]]; then
            pass "$program (${failures%% *} tests, $((SECONDS - start)) s)"
        elif [[ $program == korvalend_win32_gui_tests && -n "${gui_second_run:-}" ]] &&
            second_run_passes "$report" "${run[@]}"; then
            grep -a -E '^\[  FAILED  \]|Failure' "$work/$program.log" | head -20 || true
            pass "$program (${failures%% *} tests, $((SECONDS - start)) s; failed at first and passed when run again: $failed_tests)"
        else
            grep -a -E '^\[  FAILED  \]|Failure' "$work/$program.log" | head -40 || true
            tail -n 5 "$work/$program.log"
            fail "$program (exit $code, tests failures errors: ${failures:-no report}, $((SECONDS - start)) s)"
        fi
    done
}

# The example report of the README, exactly, from the output of report --demo (in FILE).
check_readme_example() {
    local file=$1 readme=$2
    # (sed stops after the first example: a reader that leaves early would break the pipe.)
    sed -n '/^        Drive Type = DVD+R\/+RW$/,/^Korvalend Speed Limit = Wrt(40X),Rd(48X)$/{p;/^Korvalend Speed/q}' \
        "$readme" >"$work/readme-cd"
    if [[ -s "$work/readme-cd" ]] && cmp -s "$work/readme-cd" "$file"; then
        pass "report --demo prints the README's example"
    else
        diff "$work/readme-cd" "$file" | head -20 || true
        fail "report --demo prints the README's example"
    fi
}

# korvalend-cli.exe against the Linux program: reports, lists, lookups, errors, captures both
# ways, and the builder.
check_cli_outputs() {
    local readme=$1
    local scratch=${scratch:-$work}
    same_as_linux report-cd report --demo
    same_as_linux report-dvd report --demo dvd+r --json
    same_as_linux list-json list --all --json --demo
    same_as_linux about about
    same_as_linux lookup-cd lookup cd 97:26:66 79:59:74
    same_as_linux lookup-dvd lookup dvd+ 5249434F484A504E523031
    same_as_linux unknown frobnicate
    check_readme_example "$work/report-cd.win" "$readme"

    # Korvalend.exe answers --help and --version in its own words and ends, without a window.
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

    # A capture made on Linux replays the same on Windows, and one made on Windows on Linux.
    "$linux_cli" capture --demo dvd+r --output "$work/linux.cap" >/dev/null 2>&1
    same_as_linux replay report --replay "$work/linux.cap"
    rm -f "$work/windows.cap"
    (cd "$work" && win_run "$work/wcap" "$win_cli" capture --demo cd-rw --output windows.cap) || true
    "$linux_cli" report --demo cd-rw >"$work/cdrw.linux" 2>/dev/null
    if "$linux_cli" report --replay "$work/windows.cap" 2>/dev/null | cmp -s - "$work/cdrw.linux"; then
        pass "a capture written on Windows replays on Linux"
    else
        fail "a capture written on Windows replays on Linux"
    fi

    # The builder: the copy starts with the parameter file's texts.
    printf '[PROPERTY]\r\nNAME=Wine Build\r\nMAJOR=9\r\n[REMARK]\r\nREMARK=built under Wine\r\n' \
        >"$scratch/params.txt"
    rm -f "$scratch/Korvalend.Exe"
    if (cd "$scratch" && win_run "$work/build" "$win_cli" build params.txt) &&
        (cd "$scratch" && win_run "$work/built-about" Korvalend.Exe about) &&
        grep -q '^Wine Build v9\.1\.4$' "$work/built-about" && grep -q '^built under Wine$' "$work/built-about"; then
        pass "build writes Korvalend.Exe, whose about shows the new texts"
    else
        cat "$work/build" "$work/build.err.txt" "$work/built-about" 2>/dev/null | head -10
        fail "build writes Korvalend.Exe, whose about shows the new texts"
    fi
}

# Drives through the ASPI manager: the stand-in beside the program answers from a capture;
# discovery lists the capture's drive by its address and the report equals the capture's replay.
# Then without any manager library: "No drive detected !" and nothing of the manager's boxes.
check_aspi_standin() {
    local native="$WINEDLLOVERRIDES;wnaspi32=n"
    local scratch=${scratch:-$work}
    rm -rf "$scratch/aspi"
    mkdir -p "$scratch/aspi"
    cp "$win_cli" "$bin/standin/full/wnaspi32.dll" "$scratch/aspi/"
    "$linux_cli" capture --demo cd-r --output "$work/cd-r.cap" >/dev/null 2>&1
    "$linux_cli" report --replay "$work/cd-r.cap" >"$work/aspi-report.linux" 2>/dev/null
    if (cd "$scratch/aspi" && WINEDLLOVERRIDES=$native KORVALEND_STANDIN_CAPTURES="$work/cd-r.cap" \
        win_run "$work/aspi-list" korvalend-cli.exe list) &&
        (cd "$scratch/aspi" && WINEDLLOVERRIDES=$native KORVALEND_STANDIN_CAPTURES="$work/cd-r.cap" \
            win_run "$work/aspi-report" korvalend-cli.exe report) &&
        cmp -s "$work/aspi-report" "$work/aspi-report.linux" &&
        grep -qx ' 0:  1-0-0-0 VARNOLD DVD+RW DRU-510A  1.0a' "$work/aspi-list"; then
        pass "discovery and a report through the ASPI manager equal the capture's replay"
    else
        cat "$work/aspi-list" "$work/aspi-report" "$work/aspi-report.err.txt" 2>/dev/null | head -20
        fail "discovery and a report through the ASPI manager equal the capture's replay"
    fi

    rm "$scratch/aspi/wnaspi32.dll"
    local code=0
    (cd "$scratch/aspi" && WINEDLLOVERRIDES=$native win_run "$work/no-aspi" korvalend-cli.exe list) ||
        code=$?
    # (The lines after the first say why no drive is there and what to try.)
    if [[ $code -ne 0 && "$(head -n 1 "$work/no-aspi.err.txt")" == "korvalend-cli: No drive detected !" ]] &&
        ! grep -q "Error FS\|GetASPISupportInfo" "$work/no-aspi.err.txt"; then
        pass "without a manager library nothing is shown but the missing drive (exit $code)"
    else
        cat "$work/no-aspi.err.txt"
        fail "without a manager library nothing is shown but the missing drive (exit $code)"
    fi
}

# Windows 95, 98 and Me (the caller has set Wine to win98): no pass-through, so every drive is
# reached through the ASPI manager, simulated ones too; nothing names a drive letter or a Linux
# device.
check_non_nt() {
    local readme=$1
    local scratch=${scratch:-$work}
    local native="$WINEDLLOVERRIDES;wnaspi32=n"
    (cd "$work" && win_run "$work/w98-report" "$win_cli" report --demo) || true
    (cd "$work" && win_run "$work/w98-list" "$win_cli" list --demo) || true
    check_readme_example "$work/w98-report" "$readme"
    if [[ "$(cat "$work/w98-list")" == ' 0:  1-0-0-0 VARNOLD DVD+RW DRU-510A  1.0a' ]]; then
        pass "list --demo: the list line has no device name"
    else
        cat "$work/w98-list" "$work/w98-list.err.txt" 2>/dev/null | head -20
        fail "list --demo: the list line has no device name"
    fi
    rm -rf "$scratch/aspi"
    mkdir -p "$scratch/aspi"
    cp "$win_cli" "$bin/standin/full/wnaspi32.dll" "$scratch/aspi/"
    "$linux_cli" capture --demo cd-r --output "$work/cd-r.cap" >/dev/null 2>&1
    "$linux_cli" report --replay "$work/cd-r.cap" >"$work/aspi-report.linux" 2>/dev/null
    local what
    for what in list report; do
        (cd "$scratch/aspi" && WINEDLLOVERRIDES=$native KORVALEND_STANDIN_CAPTURES="$work/cd-r.cap" \
            win_run "$work/w98-aspi-$what" korvalend-cli.exe $what) || true
        (cd "$scratch/aspi" && WINEDLLOVERRIDES=$native \
            win_run "$work/w98-replay-$what" korvalend-cli.exe $what --replay "$work/cd-r.cap") || true
    done
    if [[ -s "$work/w98-aspi-report" ]] && cmp -s "$work/w98-aspi-report" "$work/w98-replay-report" &&
        cmp -s "$work/w98-aspi-report" "$work/aspi-report.linux" &&
        cmp -s "$work/w98-aspi-list" "$work/w98-replay-list" &&
        grep -qx ' 0:  1-0-0-0 VARNOLD DVD+RW DRU-510A  1.0a' "$work/w98-aspi-list"; then
        pass "discovery through the ASPI manager lists and reports as the capture's replay"
    else
        diff "$work/w98-aspi-list" "$work/w98-replay-list" || true
        cat "$work/w98-aspi-report" "$work/w98-aspi-report.err.txt" 2>/dev/null | head -20
        fail "discovery through the ASPI manager lists and reports as the capture's replay"
    fi
    rm "$scratch/aspi/wnaspi32.dll"
    local code=0
    (cd "$scratch/aspi" && WINEDLLOVERRIDES=$native win_run "$work/w98-none" korvalend-cli.exe report) ||
        code=$?
    if [[ $code -eq 1 && "$(head -n 1 "$work/w98-none.err.txt")" == "korvalend-cli: No drive detected !" ]] &&
        grep -q 'only through an ASPI manager (WNASPI32.DLL)' "$work/w98-none.err.txt" &&
        ! grep -q -E '/dev/|[A-Z]:\\' "$work/w98-none.err.txt"; then
        pass "without a manager no drive, and the explanation names the ASPI manager (exit 1)"
    else
        cat "$work/w98-none.err.txt"
        fail "without a manager no drive, and the explanation names the ASPI manager (exit $code)"
    fi
}
