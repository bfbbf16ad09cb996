#!/bin/busybox sh
# shellcheck shell=dash
# The fault test's guest side (started by /init when the kernel command line says
# korvalend_mode=faults): runs korvalend-cli as the host asks, over the second serial port, while
# the host changes the drives under it through QEMU's monitor.
#
# The host sends one request a line:
#   NODES                      the optical drives the kernel has now
#   RUN ID LIMIT PROGRAM ARG...  run PROGRAM (korvalend-cli or korvalend-cli-asan) with the
#                              arguments, killed after LIMIT seconds
#   RESEND ID                  the last run's RC line and outputs once more
#   DMESG                      the kernel messages since the last DMESG
#   QUIT                       power off
# and gets, for a run:
#   START ID                   right before the program starts
#   LINE ID TEXT               each line of its standard error as it comes (its trace and, for
#                              capture, its report), for the host to time its fault
#   RC ID CODE SECONDS OUT ERR its exit code, how long it ran and the sizes of its outputs
#   B64 ID NAME / base64 lines / E64 ID NAME   its standard output (out) and error (err), exact
#   DONE ID
# NODES answers "NODES sr0=H:C:T:L:KIND ...", KIND being ata, virtio or usb.

ctl=/dev/ttyS1
stty -F "$ctl" raw -echo -echoe -echok -icrnl -onlcr 115200
exec 3<>"$ctl"

say() { printf '%s\n' "$*" >&3; }

nodes() {
    list=""
    for d in /sys/block/sr*; do
        [ -e "$d" ] || continue
        path=$(readlink -f "$d/device")
        kind=virtio
        case "$path" in
            */usb[0-9]*) kind=usb ;;
            */ata[0-9]*) kind=ata ;;
        esac
        list="$list $(basename "$d")=$(basename "$path"):$kind"
    done
    echo "$list"
}

send_file() {  # send_file ID NAME FILE
    say "B64 $1 $2"
    base64 <"$3" >&3
    say "E64 $1 $2"
}

uptime_now() { cut -d' ' -f1 /proc/uptime; }

# The sanitizer build stops at its first finding with an exit code of its own.
export ASAN_OPTIONS=exitcode=86:detect_leaks=1:abort_on_error=0:handle_abort=1
export UBSAN_OPTIONS=halt_on_error=1:exitcode=87:print_stacktrace=1

run_one() {  # run_one ID LIMIT PROGRAM ARG...
    id=$1
    limit=$2
    shift 2
    rm -f /tmp/out /tmp/err /tmp/rc
    say "START $id"
    start=$(uptime_now)
    # Standard error goes to the host line by line as it comes, and into /tmp/err byte for byte.
    { timeout -s KILL "$limit" "$@" 2>&1 >/tmp/out; echo $? >/tmp/rc; } |
        tee /tmp/err | while IFS= read -r line; do printf 'LINE %s %s\n' "$id" "$line" >&3; done
    end=$(uptime_now)
    # The sizes of the outputs let the host tell a lost transfer from a silent program.
    echo "RC $id $(cat /tmp/rc) $(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", b - a }')" \
        "$(wc -c </tmp/out) $(wc -c </tmp/err)" >/tmp/rcline
    send_outputs "$id"
}

# The outcome of the last run; again when the host asks, as the serial line can drop a byte
# when the host is slow to read.
send_outputs() {  # send_outputs ID
    say "$(cat /tmp/rcline)"
    send_file "$1" out /tmp/out
    send_file "$1" err /tmp/err
    say "DONE $1"
}

cd /tmp || exit 1
# The kernel's messages go to the first serial port, the host's console log, where they tell what
# a drive that goes away did; they never mix with the requests on the second.
echo 7 >/proc/sys/kernel/printk
dmesg -c >/dev/null
say "READY"
while IFS= read -r request <&3; do
    # shellcheck disable=SC2086 # the request's words are separate arguments
    set -- $request
    case "$1" in
        NODES) say "NODES$(nodes)" ;;
        RUN)
            shift
            run_one "$@"
            ;;
        RESEND) send_outputs "$2" ;;
        DMESG)
            dmesg -c >/tmp/dmesg
            send_file 0 dmesg /tmp/dmesg
            say "DONE 0"
            ;;
        QUIT) break ;;
    esac
done
sync
reboot -f
