#!/usr/bin/env bash
# The batch of the guest boot that tests the i686 build under 32-bit Wine (tests/wine32/
# guest-init.sh runs it). The host writes settings.sh into the results folder:
#   prefix      the Wine prefix the host keeps (read-only below the guest's overlay), or empty:
#               then this boot makes one first (guest-prefix.sh) and leaves it as prefix.tar
#   repo        the source tree; linux_cli, win_cli, bin as scripts/windows-checks.sh wants them
#   plan        one line per Windows version: the version ("default" for Wine's own), then the
#               groups of checks to run under it (units, gui, programs, cli, aspi, nonnt)
# For each version it sets Wine's Windows version, records what Windows then reports, and runs
# the groups. Into the results folder go batch.log (all it printed: "ok: [VERSION] ..." and
# "FAILED: [VERSION] ..." lines, and "group VERSION GROUP done ..." after each group), times.txt
# and, in work-VERSION/, every output and the test programs' logs; the host reads them back and
# decides. The programs the checks copy or build and then run sit in the guest's memory
# (scratch-VERSION/ in /tmp): Wine loads an executable newly written to the 9p results folder
# wrongly, and it crashes at its first instructions.
set -uo pipefail
results=$KORVALEND_RESULTS
exec </dev/null > >(tee "$results/batch.log") 2>&1
# shellcheck source=/dev/null # written by the host for this boot
source "$results/settings.sh"
start=$SECONDS
mark() { echo "$1 $((SECONDS - start))" >>"$results/times.txt"; }
echo "guest-ready ${KORVALEND_GUEST_START%.*}" >>"$results/times.txt"

export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export WINESERVER=/usr/lib/wine/wineserver32
wine=/usr/lib/wine/wine
if [[ -n "$prefix" ]]; then
    export WINEPREFIX=$prefix
else
    export WINEPREFIX=/tmp/prefix
    # shellcheck source=tests/wine32/guest-prefix.sh
    source "$repo/tests/wine32/guest-prefix.sh"
    if ! make_prefix "$results"; then
        echo "FAILED: the Wine prefix could not be made"
        tail -n 20 "$results/wineboot.log"
        exit 1
    fi
    mark prefix
fi

# A display for the desktop program's tests.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>/tmp/display >/dev/null 2>&1 &
for _ in $(seq 300); do [[ -s /tmp/display ]] && break; sleep 0.1; done
export DISPLAY=":$(cat /tmp/display)"
"$WINESERVER" -p
# The first Wine process starts the prefix's services.
"$wine" cmd /c ver >/tmp/first-ver.txt 2>&1
mark first-process

# shellcheck source=scripts/windows-checks.sh
source "$repo/scripts/windows-checks.sh"
gui_exe=$repo/dist/windows/i686/Korvalend.exe
# The desktop program's tests in a desktop of their own, made before they start, with their
# time limits ten times as long: under emulation Korvalend.exe takes 10 to 30 s to show its
# window, not a fraction of a second.
gui_desktop=korvalend,1024x768
# In a desktop window, Wine never tells a control that the mouse left it when the cursor is set
# (SetCursorPos) onto a place that does not track the mouse, so the hover colours are checked by
# the 64-bit stage only, which runs without one.
gui_filter=-KorvalendExeTest.MouseOverTurnsTheQueryMarkAndTheLinkRed
# Under emulation a window now and then answers later than a test waits (one run in four, the
# screenshot test's last dialog): the tests that failed run once more, and pass only if they pass.
gui_second_run=1
export KORVALEND_TEST_TIME_SCALE=10
cd /tmp || exit 1

# What Windows reports once the version is set: cmd's "ver" line.
windows_reports() {
    "$wine" cmd /c ver 2>/dev/null | tr -d '\r' | grep -a -o 'Windows [0-9.]*' | head -n 1
}
declare -A expected_ver=([winxp]="Windows 5.1" [win98]="Windows 4.10" [win2k]="Windows 5.0")

while read -r version groups <&3; do
    [[ -n "$version" ]] || continue
    check_label=$version
    if [[ "$version" == default ]]; then
        "$wine" reg delete 'HKCU\Software\Wine' /v Version /f >/dev/null 2>&1
    else
        "$wine" reg add 'HKCU\Software\Wine' /v Version /d "$version" /f >/dev/null 2>&1
    fi
    reported=$(windows_reports)
    mark "version-$version"
    want=${expected_ver[$version]:-}
    if [[ -n "$reported" && ( -z "$want" || "$reported" == "$want"* ) ]]; then
        pass "Wine set to $version reports $reported"
    else
        fail "Wine set to $version reports '$reported', not ${want:-a version}"
    fi
    # In the results folder, so that the host sees every output and log, also of a boot that
    # had to be stopped.
    work=$results/work-$version
    scratch=/tmp/scratch-$version
    mkdir -p "$work" "$scratch"
    for group in $groups; do
        before_passed=$passed before_failed=$failed
        case "$group" in
            units) check_test_programs korvalend_tests korvalend_windows_tests ;;
            gui) check_test_programs korvalend_win32_gui_tests ;;
            programs) check_test_programs korvalend_tests korvalend_windows_tests korvalend_win32_gui_tests ;;
            cli) check_cli_outputs "$repo/README.md" ;;
            aspi) check_aspi_standin ;;
            nonnt) check_non_nt "$repo/README.md" ;;
            *) fail "unknown group $group" ;;
        esac
        mark "$version-$group"
        echo "group $version $group done $((passed - before_passed)) passed $((failed - before_failed)) failed"
    done
done 3<<<"$plan"

"$WINESERVER" -k >/dev/null 2>&1
mark end
echo "guest: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
