#!/usr/bin/env bash
# End-to-end test of the Linux transport and drive discovery against the CD/DVD drives that
# QEMU emulates. Boots a small Linux guest under software emulation once per drive setup,
# runs korvalend-cli in it, brings the outputs back over the serial console and checks them;
# then replays each capture taken in the guest on the host and compares the reports.
#
#   tests/qemu/run-drive-tests.sh [options]
#     --cli PATH           statically linked korvalend-cli for the guest (and the host replay);
#                          default: build it in build-static/ with -DKORVALEND_STATIC=ON
#     --work DIR           images, initramfs and guest outputs (default: build-qemu/)
#     --setup NAME         boot only this setup (repeatable); default: all nine
#     --probe              boot without the program: print the kernel's view of each drive and
#                          what SG_IO answers below the program (tests/qemu/sg_probe.cpp)
#     --update-expected    write the guest reports (and the list of many-drives) to
#                          tests/qemu/expected/ instead of comparing
#     --expected DIR       reference reports (default: tests/qemu/expected/)
#     --timeout SECONDS    time limit of one boot (default 120)
#
# Needs root on Debian 12 for the package install (skipped when everything is there). The
# kernel package is downloaded once per machine into ${KORVALEND_QEMU_CACHE:-~/.cache/korvalend-qemu}.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)

cli=""
work="$repo/build-qemu"
setups=()
probe_only=0
update_expected=0
expected="$here/expected"
boot_timeout=120
while [[ $# -gt 0 ]]; do
    case "$1" in
        --cli) cli=$(realpath "$2"); shift 2 ;;
        --work) work=$(realpath -m "$2"); shift 2 ;;
        --setup) setups+=("$2"); shift 2 ;;
        --probe) probe_only=1; shift ;;
        --update-expected) update_expected=1; shift ;;
        --expected) expected=$(realpath -m "$2"); shift 2 ;;
        --timeout) boot_timeout=$2; shift 2 ;;
        -h|--help) awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"; exit 0 ;;
        *) echo "run-drive-tests: unknown option $1" >&2; exit 2 ;;
    esac
done

# shellcheck source=tests/qemu/setups.sh
source "$here/setups.sh"
if [[ ${#setups[@]} -eq 0 ]]; then setups=("${all_setups[@]}"); fi
for s in "${setups[@]}"; do
    if ! setup_args "$s" /dev/null /dev/null >/dev/null; then
        echo "run-drive-tests: unknown setup $s (known: ${all_setups[*]})" >&2
        exit 2
    fi
done

mkdir -p "$work"
started=$SECONDS
log() { printf '[drive-tests %3ds] %s\n' $((SECONDS - started)) "$*"; }
# shellcheck source=tests/qemu/common.sh
source "$here/common.sh"

qemu_install_packages
qemu_fetch_kernel

# --- The program ----------------------------------------------------------------------------
if [[ $probe_only -eq 0 && -z "$cli" ]]; then
    log "building the static korvalend-cli"
    # Optimised, as the unit-test build is. The linker warns that getgrgid_r wants glibc's NSS
    # modules at run time; in the guest, without /etc/group, a device's group name is not told.
    if ! { cmake -S "$repo" -B "$repo/build-static" -DCMAKE_BUILD_TYPE=Release \
        -DKORVALEND_STATIC=ON -DKORVALEND_BUILD_TESTS=OFF &&
        cmake --build "$repo/build-static" -j2 --target korvalend-cli; } >"$work/static-build.log" 2>&1; then
        cat "$work/static-build.log" >&2
        echo "run-drive-tests: building the static korvalend-cli failed" >&2
        exit 1
    fi
    cli="$repo/build-static/bin/korvalend-cli"
fi
if [[ $probe_only -eq 0 ]]; then qemu_static_cli "$cli"; fi

qemu_make_images

# --- Initramfs ------------------------------------------------------------------------------
log "building the initramfs"
qemu_initramfs_root "$here/guest-init.sh"
if [[ $probe_only -eq 0 ]]; then
    strip -o "$initramfs_root/usr/bin/korvalend-cli" "$cli"
else
    # The SG_IO probe shows what the drives and the kernel answer below the program.
    g++ -std=c++20 -O1 -static -o "$work/sg_probe" "$here/sg_probe.cpp"
    cp "$work/sg_probe" "$initramfs_root/usr/bin/sg_probe"
fi
qemu_pack_initramfs "$work/initramfs.gz"

# --- Boots ----------------------------------------------------------------------------------
python3 "$here/drive_outputs.py" self-test
boot_failed=0
for s in "${setups[@]}"; do
    out="$work/out/$s"
    rm -rf "$out"
    mkdir -p "$out"
    mapfile -t drive_args < <(setup_args "$s" "$work/cd.iso" "$work/dvd.img")
    log "booting $s"
    rc=0
    mapfile -t guest_args < <(qemu_guest_args 256 "$work/initramfs.gz" \
        "korvalend_drives=$(setup_drive_count "$s")")
    timeout --kill-after=5 "$boot_timeout" qemu-system-x86_64 "${guest_args[@]}" \
        -serial "file:$out/console.log" "${drive_args[@]}" >"$out/qemu.log" 2>&1 || rc=$?
    if [[ $rc -ne 0 ]]; then
        echo "run-drive-tests: $s: QEMU ended with $rc (124: the boot took over ${boot_timeout}s)" >&2
        cat "$out/qemu.log" >&2
        boot_failed=1
        continue
    fi
    if ! python3 "$here/drive_outputs.py" split "$out/console.log" "$out"; then
        echo "run-drive-tests: $s: the end of the serial console:" >&2
        tail -c 3000 "$out/console.log" | tr -d '\r' >&2
        boot_failed=1
    fi
done
log "boots done"
if [[ $boot_failed -ne 0 ]]; then exit 1; fi
if [[ $probe_only -ne 0 ]]; then
    for s in "${setups[@]}"; do
        echo "--- $s"
        cat "$work/out/$s/probe.out" "$work/out/$s/sgprobe.out"
    done
    exit 0
fi

# --- Checks ---------------------------------------------------------------------------------
check_args=(--cli "$cli" --outputs "$work/out" --expected "$expected")
if [[ $update_expected -ne 0 ]]; then check_args+=(--update-expected); fi
python3 "$here/check_drive_outputs.py" "${check_args[@]}" "${setups[@]}"
log "done"
