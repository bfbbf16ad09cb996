#!/usr/bin/env bash
# The fault test: the drive test's guest (same kernel, same boot, same images) with three drives
# (IDE, virtio-scsi and USB), in which korvalend-cli runs again and again while the host, through
# QEMU's monitor (QMP), opens trays, swaps discs, holds a tray open for seconds and unplugs and
# replugs drives at random moments of each run. Every run must end within the waits the program
# allows, never crash (some runs use the AddressSanitizer/UBSan build), and end with the report
# of a disc that was in the drive, the NO MEDIA report, or an error that names the drive and a
# non-zero exit code; each capture taken must replay on the host to the same report and exit
# code. Prints a table per fault kind at the end.
#
#   tests/qemu/run-fault-tests.sh [options]
#     --cli PATH           statically linked korvalend-cli (default: built in build/ as the
#                          target korvalend-cli-static)
#     --sanitize-cli PATH  korvalend-cli built with -DKORVALEND_SANITIZE=ON (dynamically linked;
#                          its libraries go into the guest); default build-sanitize/bin/korvalend-cli
#                          when it exists; "none" runs without it
#     --runs N             fault runs (default 64, a few minutes)
#     --seed S             random seed (default: from the clock; printed, to replay a run)
#     --only KIND          only this fault kind (repeatable; --list-kinds names them)
#     --list-kinds         print the fault kinds and exit
#     --work DIR           images, initramfs and outputs (default: build-qemu/)
#     --timeout SECONDS    time limit of one run before it counts as a hang (default 300)
#
# Needs root on Debian 12 for the package install (skipped when everything is there).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)

cli=""
sanitize_cli=""
work="$repo/build-qemu"
driver_args=()
while [[ $# -gt 0 ]]; do
    case "$1" in
        --cli) cli=$(realpath "$2"); shift 2 ;;
        --sanitize-cli) sanitize_cli=$2; shift 2 ;;
        --work) work=$(realpath -m "$2"); shift 2 ;;
        --runs|--seed|--only|--timeout) driver_args+=("$1" "$2"); shift 2 ;;
        --list-kinds) exec python3 "$here/fault_test.py" --list-kinds ;;
        -h|--help) awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"; exit 0 ;;
        *) echo "run-fault-tests: unknown option $1" >&2; exit 2 ;;
    esac
done

mkdir -p "$work"
started=$SECONDS
log() { printf '[fault-tests %3ds] %s\n' $((SECONDS - started)) "$*"; }
# shellcheck source=tests/qemu/common.sh
source "$here/common.sh"

qemu_install_packages
qemu_fetch_kernel

# --- The programs ---------------------------------------------------------------------------
if [[ -z "$cli" ]]; then
    log "building the static korvalend-cli"
    if ! { cmake -S "$repo" -B "$repo/build" -DCMAKE_BUILD_TYPE=Release &&
        cmake --build "$repo/build" -j2 --target korvalend-cli-static; } >"$work/static-build.log" 2>&1; then
        cat "$work/static-build.log" >&2
        echo "run-fault-tests: building the static korvalend-cli failed" >&2
        exit 1
    fi
    cli="$repo/build/bin/korvalend-cli-static"
fi
qemu_static_cli "$cli"
if [[ -z "$sanitize_cli" && -x "$repo/build-sanitize/bin/korvalend-cli" ]]; then
    sanitize_cli="$repo/build-sanitize/bin/korvalend-cli"
fi
[[ "$sanitize_cli" != none ]] || sanitize_cli=""

qemu_make_images

# --- Initramfs ------------------------------------------------------------------------------
log "building the initramfs"
qemu_initramfs_root "$here/guest-init.sh"
strip -o "$initramfs_root/usr/bin/korvalend-cli" "$cli"
cp "$here/fault-guest.sh" "$initramfs_root/usr/bin/fault-guest.sh"
if [[ -n "$sanitize_cli" ]]; then
    # The sanitizer build is linked dynamically: its loader and libraries go where it looks.
    cp "$sanitize_cli" "$initramfs_root/usr/bin/korvalend-cli-asan"
    ldd "$sanitize_cli" | awk '$2 == "=>" && $3 ~ /^\// { print $3 } $1 ~ /^\/.*ld-linux/ { print $1 }' |
        while read -r library; do
            mkdir -p "$initramfs_root$(dirname "$library")"
            cp -L "$library" "$initramfs_root$library"
        done
    driver_args+=(--sanitize)
fi
qemu_pack_initramfs "$work/initramfs-faults.gz"

# --- The runs -------------------------------------------------------------------------------
# The guest's memory leaves room for the sanitizer's shadow and the tmpfs of the outputs.
qemu_guest_args 512 "$work/initramfs-faults.gz" "korvalend_drives=3 korvalend_mode=faults" \
    >"$work/fault-guest-args"
python3 "$here/fault_test.py" --qemu-args "$work/fault-guest-args" --work "$work/faults" \
    --cli "$cli" --cd "$work/cd.iso" --dvd "$work/dvd.img" --expected "$here/expected" \
    "${driver_args[@]}"
log "done"
