# shellcheck shell=bash
# The drive setups of the drive test, one guest boot each. Sourced by run-drive-tests.sh.

# shellcheck disable=SC2034 # used by the script that sources this file
all_setups=(ide-cd ide-dvd ide-empty ahci-cd virtio-scsi-cd virtio-scsi-dvd virtio-scsi-empty usb-cd
    many-drives)

# setup_args NAME CD_IMAGE DVD_IMAGE: the QEMU arguments of the setup, one a line; fails for
# an unknown name. The images are read-only media; an empty tray has no file.
setup_args() {
    local name=$1 cd=$2 dvd=$3 medium
    if [[ $name == many-drives ]]; then
        many_drives_args "$cd" "$dvd"
        return
    fi
    case "$name" in
        *-cd) medium="file=$cd," ;;
        *-dvd) medium="file=$dvd," ;;
        *-empty) medium="" ;;
        *) return 1 ;;
    esac
    local drive="if=none,id=cd0,media=cdrom,${medium}format=raw,readonly=on"
    [[ -n "$medium" ]] || drive="if=none,id=cd0,media=cdrom"
    case "$name" in
        ide-*)
            printf '%s\n' -machine pc -drive "$drive" -device ide-cd,drive=cd0,bus=ide.0,unit=0
            ;;
        ahci-*)
            # q35 has its ICH9 AHCI controller built in; its ports are the buses ide.0 to ide.5.
            printf '%s\n' -machine q35 -drive "$drive" -device ide-cd,drive=cd0,bus=ide.0
            ;;
        virtio-scsi-*)
            printf '%s\n' -machine pc -device virtio-scsi-pci,id=scsi0 -drive "$drive" \
                -device scsi-cd,drive=cd0,bus=scsi0.0,channel=0,scsi-id=0,lun=0
            ;;
        usb-*)
            printf '%s\n' -machine pc -device qemu-xhci,id=xhci -drive "$drive" \
                -device usb-bot,id=bot0,bus=xhci.0 -device scsi-cd,drive=cd0,bus=bot0.0
            ;;
        *) return 1 ;;
    esac
}

# setup_drive_count NAME: how many optical drives the guest waits for.
setup_drive_count() {
    if [[ $1 == many-drives ]]; then echo 17; else echo 1; fi
}

# Seventeen drives on every kind of adapter at once, one more than the program's list holds:
#   hosts 0-1    the piix IDE channels: a CD (master) and a DVD (slave) on the first, a CD on
#                the second
#   hosts 2-13   two AHCI controllers of six ports each: DVD, CD and DVD on ports 0, 4 and 2
#                (ATA drives all hold a disc: the kernel takes some 40 ms over every command an
#                ATAPI drive refuses, as an empty tray refuses many)
#   hosts 14-15  two virtio-scsi controllers with several targets and LUNs; LUN 20 is beyond
#                what a key of target * 16 + LUN orders; the kernel names the LUNs of a target
#                in the order the drive reports them, newest first, so target 4's LUN 7 becomes
#                an sr node before LUN 2
#   host 16      a USB mass-storage device with a CD (LUN 0) and an empty tray (LUN 1), scanned
#                last: the seventeenth drive
many_drives_args() {
    local cd="file=$1,format=raw,readonly=on" dvd="file=$2,format=raw,readonly=on"
    local n=0
    # many_drives_add MEDIUM DEVICE: a drive with its medium (cd, dvd or empty).
    many_drives_add() {
        local medium=""
        case "$1" in
            cd) medium=",$cd" ;;
            dvd) medium=",$dvd" ;;
        esac
        printf '%s\n' -drive "if=none,id=d$n,media=cdrom$medium" -device "$2,drive=d$n"
        n=$((n + 1))
    }
    # qboot, QEMU's minimal firmware for booting a kernel, looks for no boot drives: SeaBIOS
    # spends some 20 seconds probing these.
    printf '%s\n' -machine pc -bios qboot.rom
    many_drives_add cd ide-cd,bus=ide.0,unit=0
    many_drives_add dvd ide-cd,bus=ide.0,unit=1
    many_drives_add cd ide-cd,bus=ide.1,unit=0
    printf '%s\n' -device ahci,id=ahci0 -device ahci,id=ahci1
    many_drives_add dvd ide-cd,bus=ahci0.0
    many_drives_add cd ide-cd,bus=ahci0.4
    many_drives_add dvd ide-cd,bus=ahci1.2
    printf '%s\n' -device virtio-scsi-pci,id=vs0 -device virtio-scsi-pci,id=vs1
    many_drives_add empty scsi-cd,bus=vs0.0,scsi-id=0,lun=20
    many_drives_add dvd scsi-cd,bus=vs0.0,scsi-id=0,lun=0
    many_drives_add empty scsi-cd,bus=vs0.0,scsi-id=3,lun=0
    many_drives_add cd scsi-cd,bus=vs0.0,scsi-id=1,lun=0
    many_drives_add empty scsi-cd,bus=vs1.0,scsi-id=0,lun=0
    many_drives_add empty scsi-cd,bus=vs1.0,scsi-id=0,lun=9
    many_drives_add empty scsi-cd,bus=vs1.0,scsi-id=0,lun=1
    many_drives_add empty scsi-cd,bus=vs1.0,scsi-id=4,lun=2
    many_drives_add empty scsi-cd,bus=vs1.0,scsi-id=4,lun=7
    printf '%s\n' -device qemu-xhci,id=xhci -device usb-bot,id=bot0,bus=xhci.0
    many_drives_add cd scsi-cd,bus=bot0.0,lun=0
    many_drives_add empty scsi-cd,bus=bot0.0,lun=1
}
