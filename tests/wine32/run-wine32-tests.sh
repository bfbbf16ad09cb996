#!/usr/bin/env bash
# The i686 build under 32-bit Wine. This machine's kernel runs no 32-bit programs, so a QEMU
# guest does (software emulation): Debian's own amd64 kernel, which has 32-bit support, with
# this machine's root file system shared read-only over 9p below a tmpfs overlay, running the
# host's wine32:i386 and Xvfb. One boot (which first makes the Wine prefix when none is kept)
# runs, under each Windows version of the plan, the groups of checks the plan names
# (scripts/windows-checks.sh, shared with the 64-bit stage scripts/test-windows.sh):
#   default (Wine's own, Windows 7)  units, gui, cli, aspi
#   winxp                            units, cli, aspi
#   win98                            nonnt
# units: korvalend_tests.exe and korvalend_windows_tests.exe; gui: korvalend_win32_gui_tests.exe
# (programs: all three); cli: korvalend-cli.exe against the Linux program; aspi: discovery and a
# report through the stand-in WNASPI32.DLL, and no drive without it; nonnt: the report of a demo
# drive, and the stand-in manager as the only way to a drive (Windows 95/98/Me have no
# pass-through). The desktop program's tests run once, under the default version: they take
# most of the boot, and the Win32 calls they drive behave alike under every version Wine
# reports; what the version changes (the platform a program sees, the road to the drives) is
# in the other groups. The verdicts come back through a writable 9p folder; any failure, or a
# group that did not finish, fails the script.
#
#   tests/wine32/run-wine32-tests.sh [--work DIR] [--timeout SECONDS] [--plan FILE] [--no-build]
#     --work DIR         initramfs and results (default: build-wine32/)
#     --timeout SECONDS  time limit of the boot (default 1800)
#     --plan FILE        other versions and groups, lines as above ("VERSION GROUP...")
#     --no-build         take the builds as they are (scripts/test-windows.sh has just made them)
#
# Installs what it needs when missing (scripts/install-windows-deps.sh wine32: QEMU, Xvfb and
# wine32:i386, adding the i386 architecture; that also upgrades Wine's 64-bit packages to the
# archive's versions). Builds the i686 test programs (scripts/build-windows.sh --arch i686
# --tests) and the Linux korvalend-cli when missing. Kept once per machine: the guest kernel with its modules in
# ${KORVALEND_QEMU_CACHE:-~/.cache/korvalend-qemu} (as the drive test keeps it), and the Wine
# prefix, which a boot makes when none is kept, in
# ${KORVALEND_WINE32_CACHE:-~/.cache/korvalend-wine32}/prefix-WINE_VERSION/ (13 MB: its copies
# of Wine's modules are links to them).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
work="$repo/build-wine32"
boot_timeout=1800
build=1
plan="default units gui cli aspi
winxp units cli aspi
win98 nonnt"
while [[ $# -gt 0 ]]; do
    case "$1" in
        --work) work=$(realpath -m "$2"); shift 2 ;;
        --timeout) boot_timeout=$2; shift 2 ;;
        --plan) plan=$(cat "$2"); shift 2 ;;
        --no-build) build=0; shift ;;
        -h|--help) awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"; exit 0 ;;
        *) echo "run-wine32-tests: unknown option $1" >&2; exit 2 ;;
    esac
done
started=$SECONDS
log() { printf '[wine32 %4ds] %s\n' $((SECONDS - started)) "$*"; }

# --- Packages -------------------------------------------------------------------------------
"$repo/scripts/install-windows-deps.sh" wine32
wine_version=$(dpkg-query -W -f='${Version}' wine32:i386)

# --- Programs -------------------------------------------------------------------------------
if [[ $build -eq 1 ]]; then
    log "building the i686 executables and test programs"
    "$repo/scripts/build-windows.sh" --arch i686 --tests >"$work.build.log" 2>&1 || {
        cat "$work.build.log" >&2
        exit 1
    }
    rm -f "$work.build.log"
fi
if [[ ! -x "$repo/build/bin/korvalend-cli" ]]; then
    cmake -S "$repo" -B "$repo/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$repo/build" -j"$(nproc)" --target korvalend-cli
fi

# --- Kernel, modules and initramfs ---------------------------------------------------------
# The drive test's cache, kernel and initramfs packing (tests/qemu/common.sh).
# shellcheck source=tests/qemu/common.sh
source "$repo/tests/qemu/common.sh"
log "the guest kernel (fetched and taken apart once per machine)"
prepare_guest_kernel "$qemu_cache" wine32 virtio_pci 9pnet_virtio 9p overlay

rm -rf "$work"
qemu_initramfs_root "$here/guest-init.sh"
qemu_pack_initramfs "$work/initramfs.gz"

# boot NAME BATCH TIMEOUT: boots the guest with the batch; its results land in $work/NAME/.
boot() {
    local name=$1 batch=$2 limit=$3
    local results="$work/$name"
    mkdir -p "$results"
    local rc=0
    # The host CPU offers no virtualisation: TCG. QEMU 7.2's TCG needs SMAP off, or every 32-bit
    # Wine process dies at its first return to 32-bit code.
    timeout --kill-after=10 "$limit" qemu-system-x86_64 \
        -accel tcg -cpu max,smap=off -m 3072 -smp 2 \
        -nodefaults -no-user-config -display none -no-reboot \
        -serial "file:$work/$name-console.log" \
        -kernel "$guest_kernel_image" -initrd "$work/initramfs.gz" \
        -append "console=ttyS0 loglevel=1 panic=-1 rdinit=/init korvalend_batch=$batch" \
        -virtfs local,path=/,mount_tag=hostroot,security_model=none,readonly=on,multidevs=remap \
        -virtfs "local,path=$results,mount_tag=results,security_model=none,multidevs=remap" \
        >"$work/$name-qemu.log" 2>&1 || rc=$?
    if [[ $rc -ne 0 ]]; then
        echo "run-wine32-tests: the $name boot: QEMU ended with $rc (124: it took over ${limit}s)" >&2
        cat "$work/$name-qemu.log" >&2
        tail -c 3000 "$work/$name-console.log" | tr -d '\r' >&2
        return 1
    fi
    if [[ ! -f "$results/batch.rc" ]]; then
        echo "run-wine32-tests: the $name boot ended before its batch did; the console's end:" >&2
        tail -c 3000 "$work/$name-console.log" | tr -d '\r' >&2
        return 1
    fi
}

# --- The boot -------------------------------------------------------------------------------
wine_cache="${KORVALEND_WINE32_CACHE:-${XDG_CACHE_HOME:-${HOME:-/tmp}/.cache}/korvalend-wine32}"
prefix="$wine_cache/prefix-$wine_version"
kept_prefix=$prefix
if [[ ! -f "$prefix/.korvalend-ready" ]]; then
    kept_prefix=
    log "no Wine prefix kept for Wine $wine_version: the boot makes one first"
fi
mkdir -p "$work/tests"
{
    printf 'prefix=%q\n' "$kept_prefix"
    printf 'repo=%q\n' "$repo"
    printf 'linux_cli=%q\n' "$repo/build/bin/korvalend-cli"
    printf 'win_cli=%q\n' "$repo/dist/windows/i686/korvalend-cli.exe"
    printf 'bin=%q\n' "$repo/build-windows-i686/bin"
    printf 'plan=%q\n' "$plan"
} >"$work/tests/settings.sh"
log "booting the test guest (plan: $(tr '\n' ';' <<<"$plan"))"
boot_ok=1
boot tests "$here/guest-tests.sh" "$boot_timeout" || boot_ok=0
log "the test guest is done"
results="$work/tests"

# The prefix the boot made, kept for the next runs, whatever the tests found.
if [[ -z "$kept_prefix" && -f "$results/prefix.tar" ]]; then
    rm -rf "$prefix" "$prefix.part"
    mkdir -p "$prefix.part"
    tar -C "$prefix.part" --strip-components=1 -xf "$results/prefix.tar"
    rm "$results/prefix.tar"
    touch "$prefix.part/.korvalend-ready"
    mv "$prefix.part" "$prefix"
    log "the Wine prefix is kept in $prefix"
fi
[[ $boot_ok -eq 1 ]] || exit 1

# --- Verdicts -------------------------------------------------------------------------------
if [[ ! -f "$results/batch.log" ]]; then
    # The batch never started (it writes its log first): the console says why.
    echo "run-wine32-tests: the batch did not start (exit $(cat "$results/batch.rc")); the console's end:" >&2
    tail -c 3000 "$work/tests-console.log" | tr -d '\r' >&2
    exit 1
fi
tr -d '\r' <"$results/batch.log" >"$results/batch.txt"
grep -a -E '^(ok|FAILED): ' "$results/batch.txt" || true
failed_lines=$(grep -a -c '^FAILED: ' "$results/batch.txt" || true)
passed_lines=$(grep -a -c '^ok: ' "$results/batch.txt" || true)
missing=0
while read -r version groups; do
    [[ -n "$version" ]] || continue
    for group in $groups; do
        if ! grep -a -q "^group $version $group done " "$results/batch.txt"; then
            echo "FAILED: [$version] the group $group did not finish"
            missing=$((missing + 1))
        fi
    done
done <<<"$plan"
if [[ $failed_lines -gt 0 ]]; then
    # What the failures printed, and the logs of the test programs.
    grep -a -v -E '^(ok): ' "$results/batch.txt" | tail -n 80
fi
echo "Times in the guest (seconds since the batch started):"
sed 's/^/  /' "$results/times.txt" 2>/dev/null || true
failed_total=$((failed_lines + missing))
echo "wine32-tests: $passed_lines passed, $failed_total failed"
log "done"
[[ $failed_total -eq 0 && "$(cat "$results/batch.rc")" == 0 ]]
