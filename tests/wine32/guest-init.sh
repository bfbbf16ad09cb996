#!/bin/busybox sh
# shellcheck shell=dash
# /init of the 32-bit Wine guest. The host's root file system comes in read-only over 9p
# (mount tag "hostroot") and gets a tmpfs overlay for every write, so the guest runs the host's
# own programs (Wine, Xvfb, bash, the builds) under its own kernel, which can run 32-bit
# programs. A second 9p share (tag "results") is writable: the batch puts its verdicts there.
# The batch is a bash script of the host's file system named on the kernel command line
# (korvalend_batch=PATH); it runs chrooted into the overlay, and its exit code is written to
# the results as batch.rc. Then the machine powers off.

/bin/busybox mkdir -p /proc /sys /dev /usr/bin /usr/sbin /sbin /host /rw /newroot
/bin/busybox --install -s
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
exec </dev/console >/dev/console 2>&1
echo 1 >/proc/sys/kernel/printk
uptime() { cut -d' ' -f1 /proc/uptime; }

while read -r module params; do
    [ -n "$module" ] || continue
    # shellcheck disable=SC2086 # params are separate words on purpose
    insmod "/lib/modules/$module" $params || echo "guest-init: insmod $module failed"
done </lib/modules/load-order

stop() {
    echo "guest-init: $1"
    sync
    reboot -f
}

# The host's files are read through QEMU, which reads them as they are; cache=loose keeps what
# was read in the guest's memory, since nothing changes them while the guest runs.
mount -t 9p -o trans=virtio,version=9p2000.L,ro,msize=512000,cache=loose hostroot /host ||
    stop "the host's root file system cannot be mounted"
mount -t tmpfs -o size=75% tmpfs /rw
mkdir -p /rw/upper /rw/work
mount -t overlay -o lowerdir=/host,upperdir=/rw/upper,workdir=/rw/work overlay /newroot ||
    stop "the overlay cannot be mounted"
mount -t proc proc /newroot/proc
mount -t sysfs sysfs /newroot/sys
mount -t devtmpfs devtmpfs /newroot/dev
mkdir -p /newroot/dev/pts /newroot/dev/shm
# /tmp stays the host's below the overlay: the checkout (and the caches under HOME) may be there.
# What udev would add: bash's process substitution needs /dev/fd.
ln -s /proc/self/fd /newroot/dev/fd
ln -s /proc/self/fd/0 /newroot/dev/stdin
ln -s /proc/self/fd/1 /newroot/dev/stdout
ln -s /proc/self/fd/2 /newroot/dev/stderr
mount -t devpts devpts /newroot/dev/pts
mount -t tmpfs tmpfs /newroot/dev/shm
mount -t tmpfs tmpfs /newroot/run
mkdir -p /newroot/run/korvalend-results
mount -t 9p -o trans=virtio,version=9p2000.L,msize=512000 results /newroot/run/korvalend-results ||
    stop "the results folder cannot be mounted"
echo "=====GUEST READY $(uptime)====="

# shellcheck disable=SC2154 # korvalend_batch comes from the kernel command line
chroot /newroot /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    KORVALEND_RESULTS=/run/korvalend-results KORVALEND_GUEST_START="$(uptime)" \
    /bin/bash "$korvalend_batch"
rc=$?
echo "$rc" >/newroot/run/korvalend-results/batch.rc
echo "=====GUEST DONE $rc $(uptime)====="
umount /newroot/run/korvalend-results
stop "powering off"
