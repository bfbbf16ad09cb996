# shellcheck shell=bash
# shellcheck disable=SC2154 # here, repo and work come from the script that sources this file
# What the drive test (run-drive-tests.sh) and the fault test (run-fault-tests.sh) share: the
# packages, the guest kernel and its modules, the media images, the guest's initramfs and the
# way a guest is booted. Sourced; expects `here` (this folder), `repo` and `work` to be set and a
# function `log` that prints a progress line.

# shellcheck disable=SC2034 # used by the scripts that source this file
qemu_cache="${KORVALEND_QEMU_CACHE:-${XDG_CACHE_HOME:-${HOME:-/tmp}/.cache}/korvalend-qemu}"

# qemu_install_packages: QEMU, busybox and the image tools, when missing.
qemu_install_packages() {
    "$repo/scripts/apt-install.sh" qemu-system-x86 busybox-static cpio xorriso binutils python3
}

# qemu_fetch_kernel: sets kernel_dir to a folder with vmlinuz, the drive modules in modules/ and
# their load order in load-order. The kernel that linux-image-amd64 depends on is taken apart
# without installing it, once per machine.
qemu_fetch_kernel() {
    local kernel_package module_dir deb
    kernel_package=$(apt-cache depends linux-image-amd64 2>/dev/null |
        awk '/Depends: linux-image-[0-9]/ { print $2; exit }')
    if [[ -z "$kernel_package" ]]; then
        echo "qemu: cannot tell which kernel linux-image-amd64 depends on" >&2
        return 1
    fi
    kernel_dir="$qemu_cache/$kernel_package"
    local module_roots=(sr_mod sg ata_piix ahci virtio_pci virtio_scsi xhci_pci usb_storage)
    download_kernel() {
        rm -rf "$kernel_dir/download"
        mkdir -p "$kernel_dir/download"
        (cd "$kernel_dir/download" && apt-get download -q "$kernel_package" >"$kernel_dir/download.log" 2>&1)
    }
    # The cache is good for this kernel and this set of modules.
    if [[ "$(cat "$kernel_dir/ready" 2>/dev/null)" == "${module_roots[*]}" ]]; then return 0; fi
    log "fetching $kernel_package"
    rm -rf "$kernel_dir"
    mkdir -p "$kernel_dir"
    # Stale package lists name a kernel the mirror no longer has: refresh them once.
    if ! download_kernel; then
        apt-get update -qq
        if ! download_kernel; then
            cat "$kernel_dir/download.log" >&2
            echo "qemu: apt-get download $kernel_package failed" >&2
            return 1
        fi
    fi
    deb=$(ls "$kernel_dir"/download/*.deb)
    dpkg -x "$deb" "$kernel_dir/tree"
    module_dir=$(ls -d "$kernel_dir"/tree/lib/modules/*/)
    python3 "$here/module_order.py" "$module_dir" "${module_roots[@]}" \
        --param usb_storage=delay_use=0 >"$kernel_dir/load-order"
    mkdir -p "$kernel_dir/modules"
    local path
    while read -r path _; do
        cp "$module_dir/$path" "$kernel_dir/modules/"
    done <"$kernel_dir/load-order"
    # The guest loads them by file name from one folder.
    sed -i 's|^[^ ]*/||' "$kernel_dir/load-order"
    cp "$kernel_dir"/tree/boot/vmlinuz-* "$kernel_dir/vmlinuz"
    rm -rf "$kernel_dir/tree" "$kernel_dir/download"
    echo "${module_roots[*]}" >"$kernel_dir/ready"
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

# qemu_initramfs_root: a fresh initramfs tree in $work/initramfs with busybox, the guest's init
# and the drive modules; the caller adds its programs to it and packs it with qemu_pack_initramfs.
qemu_initramfs_root() {
    initramfs_root="$work/initramfs"
    rm -rf "$initramfs_root"
    mkdir -p "$initramfs_root/bin" "$initramfs_root/usr/bin" "$initramfs_root/lib/modules"
    cp /bin/busybox "$initramfs_root/bin/busybox"
    cp "$here/guest-init.sh" "$initramfs_root/init"
    chmod 755 "$initramfs_root/init"
    cp "$kernel_dir"/modules/*.ko "$kernel_dir/load-order" "$initramfs_root/lib/modules/"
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
        -kernel "$kernel_dir/vmlinuz" -initrd "$initrd" \
        -append "console=ttyS0 loglevel=1 panic=-1 rdinit=/init $*"
}
