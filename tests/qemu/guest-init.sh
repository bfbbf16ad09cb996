#!/bin/busybox sh
# shellcheck shell=dash
# /init of the drive-test guest. Loads the drive modules, waits for the optical drive, runs
# the probes and the program, prints every output on the serial console between markers and
# powers the machine off. The host side (run-drive-tests.sh) reads the console log.
#
# A section is printed as
#   =====BEGIN name=====
#   <the bytes of the output, exactly>
#   =====END name=====
# where the newline before END is always added by this script and is not part of the output,
# so outputs without a final newline come back byte for byte.

/bin/busybox mkdir -p /proc /sys /dev /tmp /usr/bin /usr/sbin /sbin
/bin/busybox --install -s
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
mount -t tmpfs tmpfs /tmp
# The kernel found no /dev/console in the initramfs; take the console now that devtmpfs has it.
exec </dev/console >/dev/console 2>&1
# Kernel messages must not land inside a section.
echo 1 >/proc/sys/kernel/printk

section() {  # section NAME FILE
    echo "=====BEGIN $1====="
    cat "$2"
    echo
    echo "=====END $1====="
}

# run NAME COMMAND...: stdout, stderr and exit code of one command, each as its own section.
run() {
    name=$1
    shift
    "$@" >/tmp/out 2>/tmp/err
    rc=$?
    section "$name.out" /tmp/out
    section "$name.err" /tmp/err
    echo "=====RC $name $rc====="
    echo "=====UPTIME $name $(cut -d' ' -f1 /proc/uptime)====="
}

# The module list holds file names in load order, each after the modules it depends on.
while read -r module params; do
    [ -n "$module" ] || continue
    # shellcheck disable=SC2086 # params are separate words on purpose
    insmod "/lib/modules/$module" $params 2>>/tmp/insmod.err || true
done </lib/modules/load-order

# How many optical drives the setup has: the host passes korvalend_drives=N on the kernel
# command line, which the kernel hands to init as an environment variable.
drives=${korvalend_drives:-1}
count() {  # count PATTERN: how many paths the pattern matches
    # shellcheck disable=SC2048,SC2086 # the pattern is expanded here on purpose
    set -- $*
    [ -e "$1" ] && echo $# || echo 0
}
# The drives show up once their host adapters have scanned them (USB storage does that in a
# worker).
i=0
while [ "$(count '/sys/block/sr*')" -lt "$drives" ] && [ $i -lt 300 ]; do
    sleep 0.1
    i=$((i + 1))
done
# Give the sg nodes and the udev-less device nodes a moment to follow.
i=0
while [ "$(count '/dev/sr*')" -lt "$(count '/sys/block/sr*')" ] && [ $i -lt 50 ]; do
    sleep 0.1
    i=$((i + 1))
done

echo "=====GUEST READY====="
echo "=====UPTIME ready $(cut -d' ' -f1 /proc/uptime)====="
# The fault test drives the guest from the host instead (fault-guest.sh).
if [ "${korvalend_mode:-}" = faults ]; then exec /bin/busybox sh /usr/bin/fault-guest.sh; fi
section insmod.err /tmp/insmod.err

# Facts of the drive as the kernel sees them.
probe() {
    echo "block:" /sys/block/*
    echo "dev:" /dev/sr* /dev/sg*
    for d in /sys/block/sr*; do
        [ -e "$d" ] || continue
        echo "$(basename "$d") device: $(readlink -f "$d/device")"
        echo "$(basename "$d") vendor: [$(cat "$d/device/vendor")]"
        echo "$(basename "$d") model: [$(cat "$d/device/model")]"
        echo "$(basename "$d") rev: [$(cat "$d/device/rev")]"
        echo "$(basename "$d") type: $(cat "$d/device/type")"
        echo "$(basename "$d") generic: $(ls "$d/device/scsi_generic" 2>/dev/null)"
        echo "$(basename "$d") size: $(cat "$d/size")"
    done
    lsmod | sed 's/ .*//' | sort | tr '\n' ' '
    echo
}
run probe probe
if [ -x /usr/bin/sg_probe ]; then
    run sgprobe sg_probe /dev/sr0 /dev/sg0
fi

if [ -x /usr/bin/korvalend-cli ]; then
    cd /tmp || exit 1
    run list korvalend-cli list --all --json
    run list-writers korvalend-cli list
    if [ "$drives" -eq 1 ]; then
        run report korvalend-cli report --drive /dev/sr0 --trace
        run capture korvalend-cli capture --drive /dev/sr0
    else
        run list-all korvalend-cli list --all
        # The capture of every line of the whole list, with its report on standard error; the
        # list may hold fewer lines than there are drives.
        i=0
        while [ $i -lt "$drives" ]; do
            run "capture-$i" korvalend-cli capture --all --drive "$i"
            i=$((i + 1))
        done
    fi
fi

echo "=====GUEST DONE====="
sync
# The host starts QEMU with -no-reboot, so a reboot ends it.
reboot -f
