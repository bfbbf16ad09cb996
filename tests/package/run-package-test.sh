#!/usr/bin/env bash
# Builds the Debian package, installs it with apt-get, runs the installed programs, checks the
# desktop entry, the AppStream metadata and the manual pages, then removes the package and checks
# that nothing is left. As root (or with sudo) on Debian 12; a minute or two after the build.
set -euo pipefail
cd "$(dirname "$0")/../.."

sudo_cmd=()
[[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive

deb=$(scripts/package.sh | tail -n 1)
echo "package-test: $deb ($(du -k "$deb" | cut -f1) kB)"

# The validators of the desktop entry and the metadata.
scripts/apt-install.sh desktop-file-utils appstream

# A korvalend installed before (scripts/install.sh) is replaced by this package and stays
# installed at the end; the removal is then not tried.
installed_before=false
if dpkg-query -W -f='${Status}' korvalend 2>/dev/null | grep -q "install ok installed"; then
    installed_before=true
fi

passed=0
failed=0
check() {  # check NAME COMMAND...
    local name=$1
    shift
    if "$@" >/tmp/korvalend-package-check.log 2>&1; then
        passed=$((passed + 1))
        echo "package-test: ok   $name"
    else
        failed=$((failed + 1))
        echo "package-test: FAIL $name"
        sed 's/^/    /' /tmp/korvalend-package-check.log
    fi
}

"${sudo_cmd[@]}" apt-get install -y -qq --reinstall "$deb" >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

expected_report='        Drive Type = DVD+R/+RW
         Disc Type = CDR (A+)             
          Material = Phthalocyanine
           Lead In = 97:26:66
          Lead Out = 79:59:74
  Nominal Capacity = 702.83MB (79m 59s 74f/LBA:359849)
Manufacturer Maybe = CMC Magnetics Corporation
Korvalend Speed Limit = Wrt(40X),Rd(48X)'

report_is_the_example() {
    [[ "$(cd "$work" && XDG_CONFIG_HOME="$work/config" korvalend-cli report --demo)" == "$expected_report" ]]
}
version_without_display() {
    [[ "$(env -u DISPLAY -u WAYLAND_DISPLAY korvalend --version)" == "Korvalend Media Check v3.1.4" ]] &&
        [[ "$(env -u DISPLAY -u WAYLAND_DISPLAY korvalend --help)" == Usage:* ]]
}
stripped() {
    for program in korvalend korvalend-builder korvalend-cli; do
        file -L "/usr/bin/$program" | grep -q ", stripped" || return 1
    done
}
builder_differs_in_the_mode_character_alone() {
    [[ $(cmp -l /usr/bin/korvalend /usr/bin/korvalend-builder | wc -l) -eq 1 ]]
}
installed_copy_builds_from_the_example() {
    (cd "$work" && korvalend-cli build /usr/share/doc/korvalend/examples/parameter-file.txt \
        --output "$work/copy") &&
        "$work/copy" report --demo dvd+r | grep -qx "Manufacturer Maybe = Ricoh R01 DVD+R 8x (shop stock)"
}
manual_pages() {
    for page in korvalend-cli korvalend korvalend-builder; do
        [[ -f /usr/share/man/man1/$page.1.gz ]] || return 1
    done
    if command -v man >/dev/null; then
        MANWIDTH=80 man --warnings korvalend-cli 2>&1 >/dev/null | (! grep .) &&
            MANWIDTH=80 man korvalend-builder | grep -q "korvalend-builder"
    fi
}

installed() { dpkg-query -W -f="\${Status}" korvalend | grep -q "install ok installed"; }
check "installed with its dependencies" installed
check "korvalend-cli report --demo gives the example report" report_is_the_example
check "korvalend --version and --help need no display" version_without_display
check "programs are stripped" stripped
check "korvalend-builder differs from korvalend in one byte" builder_differs_in_the_mode_character_alone
check "installed korvalend-cli builds a copy from the shipped example" installed_copy_builds_from_the_example
check "desktop entry is valid" desktop-file-validate /usr/share/applications/korvalend.desktop
check "AppStream metadata is valid" appstreamcli validate --no-net \
    /usr/share/metainfo/org.korvalend.Korvalend.metainfo.xml
check "manual pages" manual_pages

if $installed_before; then
    echo "package-test: korvalend was installed before: left installed, removal not tried"
    echo "package-test: $passed passed, $failed failed"
    [[ $failed -eq 0 ]]
    exit
fi
"${sudo_cmd[@]}" apt-get remove --purge -y -qq korvalend >/dev/null
nothing_left() {
    ! dpkg-query -W -f='${Status}' korvalend 2>/dev/null | grep -q "installed" &&
        [[ ! -e /usr/bin/korvalend-cli && ! -e /usr/bin/korvalend && ! -e /usr/bin/korvalend-builder &&
           ! -e /usr/share/doc/korvalend && ! -e /usr/share/man/man1/korvalend-cli.1.gz &&
           ! -e /usr/share/applications/korvalend.desktop ]]
}
check "removed without a trace" nothing_left

echo "package-test: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
