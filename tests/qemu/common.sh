# shellcheck shell=bash
# shellcheck disable=SC2154 # repo and work come from the script that sources this file
# What the drive test (run-drive-tests.sh) and the fault test (run-fault-tests.sh) share: the
# packages, the guest kernel and its modules, the media images, the guest's initramfs and the
# way a guest is booted; the 32-bit Wine stage (tests/wine32/) takes its cache, kernel and
# initramfs packing from here too. Sourced; expects `repo` and `work` to be set and a function
# `log` that prints a progress line.

qemu_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tests/qemu/guest-kernel.sh
source "$qemu_here/guest-kernel.sh"

# shellcheck disable=SC2034 # used by the scripts that source this file
qemu_cache="${KORVALEND_QEMU_CACHE:-${XDG_CACHE_HOME:-${HOME:-/tmp}/.cache}/korvalend-qemu}"

# qemu_install_packages: QEMU, busybox and the image tools, when missing.
qemu_install_packages() {
    "$repo/scripts/apt-install.sh" qemu-system-x86 busybox-static cpio xorriso binutils python3
}

# qemu_fetch_kernel: the guest kernel and the drive modules (tests/qemu/guest-kernel.sh), taken
# apart once per machine; sets guest_kernel_image and guest_modules_dir.
qemu_fetch_kernel() {
    log "the guest kernel (fetched and taken apart once per machine)"
    prepare_guest_kernel "$qemu_cache" drives sr_mod sg ata_piix ahci virtio_pci virtio_scsi \
        xhci_pci usb_storage --param usb_storage=delay_use=0
}

# qemu_static_cli PATH: fails, saying why, unless PATH is a statically linked program (the
# guest has no shared libraries; ldd fails on a static executable).
qemu_static_cli() {
    if [[ ! -x "$1" ]]; then
        echo "qemu: $1 is no program" >&2
        return 1
    fi
    if ldd "$1" >/dev/null 2>&1; then
        echo "qemu: $1 is not statically linked" >&2
        return 1
    fi
}

# qemu_make_images: a small data CD ($work/cd.iso) and a DVD-sized image ($work/dvd.img); QEMU
# presents media above the CD size as a DVD.
qemu_make_images() {
    if [[ ! -f "$work/cd.iso" ]]; then
        log "making the CD image"
        rm -rf "$work/cd-files"
        mkdir -p "$work/cd-files"
        echo "Korvalend drive test disc" >"$work/cd-files/README.TXT"
        head -c 4194304 /dev/zero >"$work/cd-files/FILL.BIN"
        # A fixed date keeps the image the same on every machine.
        SOURCE_DATE_EPOCH=1700000000 xorriso -as mkisofs -quiet -V KORVALEND_CD \
            -o "$work/cd.iso.tmp" "$work/cd-files" 2>/dev/null
        mv "$work/cd.iso.tmp" "$work/cd.iso"
        rm -rf "$work/cd-files"
    fi
    if [[ ! -f "$work/dvd.img" ]]; then
        truncate -s 1G "$work/dvd.img"
    fi
}

# qemu_initramfs_root INIT: a fresh initramfs tree in $work/initramfs with busybox, the guest's
# init (the script INIT) and the modules prepare_guest_kernel last prepared; the caller adds its
# programs to it and packs it with qemu_pack_initramfs.
qemu_initramfs_root() {
    local init=$1
    initramfs_root="$work/initramfs"
    rm -rf "$initramfs_root"
    mkdir -p "$initramfs_root/bin" "$initramfs_root/usr/bin" "$initramfs_root/lib/modules"
    cp /bin/busybox "$initramfs_root/bin/busybox"
    cp "$init" "$initramfs_root/init"
    chmod 755 "$initramfs_root/init"
    cp "$guest_modules_dir"/*.ko "$guest_modules_dir/load-order" "$initramfs_root/lib/modules/"
}

# qemu_pack_initramfs OUTPUT: packs the tree into a gzipped cpio archive.
qemu_pack_initramfs() {
    (cd "$initramfs_root" && find . | LC_ALL=C sort | cpio -o -H newc --quiet) | gzip -1 >"$1"
}

# qemu_guest_args MEGABYTES INITRAMFS KERNEL_ARGS...: the arguments every guest boots with
# (software emulation, no default devices, the kernel and initramfs, the first serial port as the
# kernel's console), one a line; the caller adds its serial ports and drives.
qemu_guest_args() {
    local memory=$1 initrd=$2
    shift 2
    printf '%s\n' -accel tcg -m "$memory" -smp 1 -nodefaults -no-user-config -display none -no-reboot \
        -kernel "$guest_kernel_image" -initrd "$initrd" \
        -append "console=ttyS0 loglevel=1 panic=-1 rdinit=/init $*"
}
