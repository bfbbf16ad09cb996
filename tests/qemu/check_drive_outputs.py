#!/usr/bin/env python3
"""Checks what korvalend-cli printed in the drive-test guests against what QEMU's emulated
drives answer, and replays each guest's capture on the host.

usage: check_drive_outputs.py --cli CLI --outputs DIR --expected DIR [--update-expected] SETUP...

DIR/SETUP holds the sections the guest printed (see drive_outputs.py): list.out (list --all
--json), list-writers.out/.err (list), report.out/.err (report --drive /dev/sr0 --trace),
capture.out/.err (capture --drive /dev/sr0), probe.out (the kernel's view of the drive) and
exit-codes. The expected DIR holds one reference report per setup, SETUP.report.

The setup of several drives (MANY_DRIVES) has instead list-all.out (list --all) and, for N from
0 to one less than the number of drives, capture-N.out/.err (capture --all --drive N: the drive
on line N of the whole list, the report on standard error); its reference outputs are
SETUP.list (the lines of list --all, without a line number in front) and SETUP.report (every
drive's report, in list order).

Prints one line per failed check and closes with "N passed, N failed"; exits 1 on any failure.
"""

import argparse
import json
import os
import re
import subprocess
import sys

# What each setup is, as far as the assertions care. Addresses: the piix IDE controller and
# the q35 AHCI controller register their SCSI hosts first, so a drive on a virtio-scsi or USB
# controller lands on host 2 behind the two piix channels.
SETUPS = {
    "ide-cd": {"medium": "cd", "attach": "ata", "product": "QEMU DVD-ROM", "address": [0, 0, 0, 0]},
    "ide-dvd": {"medium": "dvd", "attach": "ata", "product": "QEMU DVD-ROM", "address": [0, 0, 0, 0]},
    "ide-empty": {"medium": None, "attach": "ata", "product": "QEMU DVD-ROM", "address": [0, 0, 0, 0]},
    "ahci-cd": {"medium": "cd", "attach": "ata", "product": "QEMU DVD-ROM", "address": [0, 0, 0, 0]},
    "virtio-scsi-cd": {"medium": "cd", "attach": "virtio", "product": "QEMU CD-ROM", "address": [2, 0, 0, 0]},
    "virtio-scsi-dvd": {"medium": "dvd", "attach": "virtio", "product": "QEMU CD-ROM", "address": [2, 0, 0, 0]},
    "virtio-scsi-empty": {"medium": None, "attach": "virtio", "product": "QEMU CD-ROM", "address": [2, 0, 0, 0]},
    "usb-cd": {"medium": "cd", "attach": "usb", "product": "QEMU CD-ROM", "address": [2, 0, 0, 0]},
}

# The setup of seventeen drives on every kind of adapter (setups.sh): where the kernel puts each
# drive (H:C:T:L), how it is attached and what it holds. The drives on a virtio-scsi target are
# named in the order QEMU reports its LUNs, newest first, so the kernel's sr numbering is not the
# order of the addresses; USB storage is scanned last, so the seventeenth sr node is the drive
# at 16:0:0:1.
MANY_DRIVES = {
    "many-drives": {
        (0, 0, 0, 0): ("ata", "cd"),
        (0, 0, 1, 0): ("ata", "dvd"),
        (1, 0, 0, 0): ("ata", "cd"),
        (2, 0, 0, 0): ("ata", "dvd"),
        (6, 0, 0, 0): ("ata", "cd"),
        (10, 0, 0, 0): ("ata", "dvd"),
        (14, 0, 0, 0): ("virtio", "dvd"),
        (14, 0, 0, 20): ("virtio", None),
        (14, 0, 1, 0): ("virtio", "cd"),
        (14, 0, 3, 0): ("virtio", None),
        (15, 0, 0, 0): ("virtio", None),
        (15, 0, 0, 1): ("virtio", None),
        (15, 0, 0, 9): ("virtio", None),
        (15, 0, 4, 2): ("virtio", None),
        (15, 0, 4, 7): ("virtio", None),
        (16, 0, 0, 0): ("usb", "cd"),
        (16, 0, 0, 1): ("usb", None),
    },
}
# The reference report of the one-drive setup with the same attachment and disc.
SINGLE_DRIVE_REFERENCE = {
    ("ata", "cd"): "ide-cd.report",
    ("ata", "dvd"): "ide-dvd.report",
    ("virtio", "cd"): "virtio-scsi-cd.report",
    ("virtio", "dvd"): "virtio-scsi-dvd.report",
    ("virtio", None): "virtio-scsi-empty.report",
    ("usb", "cd"): "usb-cd.report",
}
# The program's list holds 16 drives; one discovery pass makes 10 INQUIRY attempts in all.
LIST_SLOTS = 16
IDENTIFY_ATTEMPTS = 10

DRIVE_LINE = "        Drive Type = DVD-ROM  "
# Disc type names are printed padded to 21 characters.
DISC_LINES = {
    "cd": "         Disc Type = " + "CD-ROM".ljust(21),
    "dvd": "         Disc Type = " + "DVD-ROM".ljust(21),
    None: "         Disc Type = " + "NO MEDIA".ljust(21),
}

# Command blocks as the capture writes them (12 bytes, upper-case hexadecimal, spaced).
INQUIRY = "12 00 00 00 60 00 00 00 00 00 00 00"
MODE_SENSE_2A = "5A 00 2A 00 00 00 00 00 2A 00 00 00"
VENDOR_PROBE = "DF 11 00 00 00 00 00 00 00 00 00 00"
VENDOR_MEDIA_ID = "DF 00 03 01 00 00 00 00 00 00 00 00"
CURRENT_PROFILE = "46 02 00 00 00 00 00 00 CC 00 00 00"
PHYSICAL_FORMAT = "AD 00 00 00 00 00 00 00 00 10 00 00"
ATIP_FOR_TYPE = "43 00 04 00 00 00 00 00 18 00 00 00"
ATIP_FOR_TIMES = "43 02 04 00 00 00 00 01 00 00 00 00"
DISC_INFORMATION = "51 00 00 00 00 00 00 01 00 00 00 00"
FORMAT_CAPACITIES = "23 00 00 00 00 00 00 00 0C 00 00 00"
GET_PERFORMANCE = "AC 00 00 00 00 00 00 00 00 32 03 00"
SET_STREAMING_OPCODE = "B6"
SET_CD_SPEED = "BB 00 FF FF FF FF 00 00 00 00 00 00"


class Results:
    def __init__(self):
        self.passed = 0
        self.failures = []

    def check(self, setup, what, condition, detail=""):
        if condition:
            self.passed += 1
        else:
            self.failures.append(f"{setup}: {what}" + (f" ({detail})" if detail else ""))
        return condition


def exit_codes(text):
    """The guest's exit-codes file: a command's name and its exit code a line."""
    codes = {}
    for line in (text or "").splitlines():
        name, code = line.split()
        codes[name] = int(code)
    return codes


def read(path, binary=False):
    try:
        with open(path, "rb" if binary else "r", encoding=None if binary else "utf-8",
                  errors=None if binary else "replace") as f:
            return f.read()
    except FileNotFoundError:
        return None


# --- Capture files ------------------------------------------------------------------------

class Exchange:
    def __init__(self, command, direction, length):
        self.command, self.direction, self.length = command, direction, length
        self.data = bytearray()
        self.sense = None
        self.failure = False


def parse_capture(text):
    """Header lines and exchanges of a capture file (only what the checks need)."""
    header, exchanges = {}, []
    for raw in text.splitlines():
        line = raw.split("#", 1)[0].strip()
        if not line or line.startswith("korvalend-capture"):
            continue
        word, _, rest = line.partition(" ")
        if word == "command":
            fields = rest.split()
            # 12 bytes (maybe run together), then the direction and the length.
            command_hex = "".join(fields[:-2]).upper()
            command = " ".join(command_hex[i : i + 2] for i in range(0, len(command_hex), 2))
            exchanges.append(Exchange(command, fields[-2], int(fields[-1])))
        elif word == "data" and exchanges:
            exchanges[-1].data += bytes.fromhex(rest.replace(" ", ""))
        elif word == "sense" and exchanges:
            exchanges[-1].sense = tuple(int(v, 16) for v in rest.split())
        elif word == "failure" and exchanges:
            exchanges[-1].failure = True
        elif not exchanges:
            header[word] = rest
    return header, exchanges


def answers_to(exchanges, command):
    return [e for e in exchanges if e.command == command]


def byte_at(data, offset):
    return data[offset] if offset < len(data) else 0


# --- The checks ---------------------------------------------------------------------------

def check_setup(r, setup, out_dir, cli, expected_dir, update):
    facts = SETUPS[setup]
    medium = facts["medium"]

    def section(name, binary=False):
        return read(os.path.join(out_dir, name), binary)

    codes = exit_codes(section("exit-codes"))
    for name in ("list", "list-writers", "report", "capture"):
        r.check(setup, f"{name} exits with 0", codes.get(name) == 0,
                f"exit code {codes.get(name)}; stderr: {(section(name + '.err') or '').strip()[:300]}")

    # The kernel's view: the drive is sr0 with a sysfs device named H:C:T:L.
    probe = section("probe.out") or ""
    device_path = re.search(r"^sr0 device: (\S+)$", probe, re.M)
    r.check(setup, "the guest has /dev/sr0", device_path is not None, probe[:200])
    sysfs_path = device_path.group(1) if device_path else ""
    sysfs_address = [int(v) for v in os.path.basename(sysfs_path).split(":")] if sysfs_path else None
    r.check(setup, "sysfs names the drive at the expected H:C:T:L",
            sysfs_address == facts["address"], sysfs_path)
    components = sysfs_path.split("/")
    on_usb = any(re.fullmatch(r"usb\d+", c) for c in components)
    on_ata = any(re.fullmatch(r"ata\d+", c) for c in components)
    r.check(setup, "sysfs path shows the attachment (usbN for USB, ataN for ATA)",
            on_usb == (facts["attach"] == "usb") and on_ata == (facts["attach"] == "ata"), sysfs_path)

    # list --all --json: one drive, identified and classified.
    drives = []
    try:
        drives = json.loads(section("list.out") or "")["drives"]
    except (ValueError, KeyError, TypeError) as error:
        r.check(setup, "list --all --json prints a JSON drive list", False, str(error))
    if r.check(setup, "list --all finds exactly one drive", len(drives) == 1, f"{len(drives)} drives"):
        drive = drives[0]
        r.check(setup, "the drive is /dev/sr0", drive.get("device") == "/dev/sr0", drive.get("device"))
        r.check(setup, 'INQUIRY vendor is "QEMU"', drive.get("vendor", "").rstrip() == "QEMU",
                repr(drive.get("vendor")))
        r.check(setup, f'INQUIRY product is "{facts["product"]}"',
                drive.get("product", "").rstrip() == facts["product"], repr(drive.get("product")))
        address = drive.get("address", {})
        listed = [address.get(k) for k in ("host", "channel", "target", "lun")]
        r.check(setup, "the listed address is the sysfs H:C:T:L", listed == sysfs_address,
                f"listed {listed}, sysfs {sysfs_address}")
        want_bus = "usb" if facts["attach"] == "usb" else "other"
        r.check(setup, f"bus kind is {want_bus}", drive.get("bus") == want_bus, drive.get("bus"))
        # JSON values come without the report's padding.
        r.check(setup, 'drive type 2 "DVD-ROM"',
                drive.get("driveType") == 2 and drive.get("driveTypeName") == "DVD-ROM",
                f'{drive.get("driveType")} {drive.get("driveTypeName")!r}')
        r.check(setup, "the drive cannot write CD-R", drive.get("cdrWriter") is False)
        r.check(setup, "the drive is not listed as a writer", drive.get("writer") is False)

    # list without --all shows no writer.
    r.check(setup, "list without --all prints no drive", (section("list-writers.out") or "") == "",
            repr(section("list-writers.out")))

    # The report.
    report = section("report.out", binary=True)
    report_lines = (report or b"").decode("latin-1").split("\n")
    if report_lines and report_lines[-1] == "":
        report_lines.pop()
    r.check(setup, "the report starts with the drive type line",
            report_lines[:1] == [DRIVE_LINE], repr(report_lines[:1]))
    r.check(setup, f"the disc line names {medium or 'no medium'}",
            report_lines[1:2] == [DISC_LINES[medium]], repr(report_lines[1:2]))
    if medium is None:
        r.check(setup, "the empty tray gives a report of two lines", len(report_lines) == 2,
                f"{len(report_lines)} lines")
    elif medium == "cd":
        r.check(setup, "the CD report has the lead-in and lead-out lines",
                any(l.startswith("           Lead In = ") for l in report_lines)
                and any(l.startswith("          Lead Out = ") for l in report_lines))
        r.check(setup, "the CD speed line is in CD multiples",
                re.fullmatch(r"Korvalend Speed Limit = Wrt\(\d+X\),Rd\(\d+X\)", report_lines[-1]) is not None,
                report_lines[-1])
    else:
        r.check(setup, "no identifier is readable: twelve zero bytes",
                "   Manufacturer ID = " + " ".join(["00"] * 12) in report_lines)
        r.check(setup, "READ FORMAT CAPACITIES refused: capacity 0",
                "  Nominal Capacity = 0.00GB (LBA:0)" in report_lines)
        r.check(setup, "no maker found: the unknown-maker line with a sense text",
                any(l.startswith("Manufacturer Maybe = Unknown(") for l in report_lines))
        r.check(setup, "a DVD-ROM drive does not ask for a write speed: Wrt(0.0X)",
                re.fullmatch(r"Korvalend Speed Limit = Wrt\(0\.0X\),Rd\(\d+\.\dX\)", report_lines[-1]) is not None,
                report_lines[-1])

    # The trace of the report run: every command on /dev/sr0, none refused by the system.
    trace = [l for l in (section("report.err") or "").splitlines() if l.startswith("trace: ")]
    r.check(setup, "report --trace traces the commands", len(trace) > 0)
    r.check(setup, "every traced command went to /dev/sr0",
            all(l.startswith("trace: /dev/sr0:") for l in trace))
    r.check(setup, "no command failed in the transport",
            not any("transport failure" in l for l in trace),
            next((l for l in trace if "transport failure" in l), ""))

    # The capture: what the drive answered, command by command.
    capture_text = section("capture.out") or ""
    header, exchanges = parse_capture(capture_text)
    r.check(setup, "the capture is a capture file", capture_text.startswith("korvalend-capture 1\n"))
    r.check(setup, "the capture names /dev/sr0", header.get("device") == "/dev/sr0", header.get("device"))
    r.check(setup, "the capture holds the sysfs address",
            header.get("address", "").split() == [str(v) for v in facts["address"]], header.get("address"))
    r.check(setup, "the capture holds the bus kind",
            header.get("bus") == ("usb" if facts["attach"] == "usb" else "other"), header.get("bus"))

    inquiries = [e for e in answers_to(exchanges, INQUIRY) if e.sense is None and not e.failure]
    r.check(setup, "INQUIRY answers with vendor QEMU",
            any(bytes(e.data[8:16]).rstrip() == b"QEMU" for e in inquiries))
    # ATAPI gives 36 bytes of INQUIRY and SG_IO reports no residue, so the short answer counts
    # as the 96 bytes asked for; QEMU's SCSI drives fill the answer to the length asked.
    # Each trace line names its command before the bytes.
    traced_inquiry = [l for l in trace
                      if re.match(r"trace: /dev/sr0: INQUIRY +" + INQUIRY + " ", l)]
    r.check(setup, "INQUIRY of 96 bytes is traced as 96 bytes moved",
            bool(traced_inquiry) and all("-> ok, 96 bytes" in l for l in traced_inquiry),
            traced_inquiry[0] if traced_inquiry else "not traced")
    want_length = 0x1F if facts["attach"] == "ata" else 0x5B
    r.check(setup, f"INQUIRY additional length 0x{want_length:02X}",
            bool(inquiries) and all(byte_at(e.data, 4) == want_length for e in inquiries),
            " ".join(f"0x{byte_at(e.data, 4):02X}" for e in inquiries))
    pages = [e for e in exchanges if e.command == MODE_SENSE_2A and e.sense is None]
    r.check(setup, "page 2A: DVD-ROM read without CD-R/CD-RW write",
            bool(pages) and all(byte_at(e.data, 10) & 0x08 and not byte_at(e.data, 11) & 0x03 for e in pages))
    probes = answers_to(exchanges, VENDOR_PROBE)
    r.check(setup, "the vendor probe 0xDF is rejected with ILLEGAL REQUEST",
            bool(probes) and all(e.sense and e.sense[0] == 0x05 for e in probes))

    profiles = answers_to(exchanges, CURRENT_PROFILE)
    if medium is None:
        r.check(setup, "no medium: no current profile is asked for", not profiles)
        r.check(setup, "no medium: nothing after the no-medium test but the drive type",
                not answers_to(exchanges, PHYSICAL_FORMAT))
    else:
        want = 0x0008 if medium == "cd" else 0x0010
        got = [(byte_at(e.data, 6) << 8) | byte_at(e.data, 7) for e in profiles if e.sense is None]
        r.check(setup, f"current profile 0x{want:04X}", got and all(p == want for p in got),
                " ".join(f"0x{p:04X}" for p in got) or "not asked")

    if medium == "dvd":
        formats = [e for e in answers_to(exchanges, PHYSICAL_FORMAT) if e.sense is None]
        if r.check(setup, "READ DVD STRUCTURE gives the physical format", bool(formats)):
            data = formats[0].data
            r.check(setup, "physical format: book type 0, byte 9 = 0x00",
                    byte_at(data, 4) >> 4 == 0 and byte_at(data, 9) == 0x00,
                    f"byte 4 0x{byte_at(data, 4):02X}, byte 9 0x{byte_at(data, 9):02X}")
            after = exchanges[exchanges.index(formats[0]) + 1 :]
            r.check(setup, "with byte 9 not 0x03 the ATIP is read next",
                    bool(after) and after[0].command == ATIP_FOR_TYPE,
                    after[0].command if after else "nothing")
        media_ids = answers_to(exchanges, VENDOR_MEDIA_ID)
        r.check(setup, "the vendor media identifier 0xDF is rejected",
                bool(media_ids) and all(e.sense and e.sense[0] == 0x05 for e in media_ids))
    if medium is not None:
        capacities = answers_to(exchanges, FORMAT_CAPACITIES)
        if medium == "dvd":
            r.check(setup, "READ FORMAT CAPACITIES is rejected",
                    bool(capacities) and all(e.sense and e.sense[0] == 0x05 for e in capacities))
            performance = answers_to(exchanges, GET_PERFORMANCE)
            r.check(setup, "GET PERFORMANCE is rejected",
                    bool(performance) and all(e.sense and e.sense[0] == 0x05 for e in performance))
            r.check(setup, "without a performance answer SET STREAMING is not sent",
                    not any(e.command.startswith(SET_STREAMING_OPCODE) for e in exchanges))
        r.check(setup, "SET CD SPEED is sent with the maximum speeds",
                bool(answers_to(exchanges, SET_CD_SPEED)))

    # IDE answers an ATIP request with its TOC (it takes the format from byte 9 bits 7-6).
    if facts["attach"] == "ata" and medium is not None:
        atips = [e for e in answers_to(exchanges, ATIP_FOR_TYPE) if e.sense is None]
        r.check(setup, "ATAPI answers the ATIP request with a TOC (first and last track 1)",
                bool(atips) and all(byte_at(e.data, 2) == 1 and byte_at(e.data, 3) == 1 for e in atips))
    elif medium is not None:
        atips = answers_to(exchanges, ATIP_FOR_TYPE)
        r.check(setup, "the SCSI drive rejects the ATIP request",
                bool(atips) and all(e.sense and e.sense[0] == 0x05 for e in atips))

    # Replays: the capture taken in the guest gives the guest's report byte for byte.
    capture_path = os.path.join(out_dir, "capture.out")
    replay = subprocess.run([cli, "report", "--drive", "/dev/sr0", "--replay", capture_path],
                            capture_output=True, timeout=60)
    r.check(setup, "the replay of the capture runs", replay.returncode == 0,
            replay.stderr.decode(errors="replace").strip()[:300])
    r.check(setup, "the replayed report is byte-identical to the guest's", replay.stdout == report,
            f"guest {report!r} replay {replay.stdout!r}")
    replay_list = subprocess.run([cli, "list", "--all", "--json", "--replay", capture_path],
                                 capture_output=True, timeout=60)
    r.check(setup, "the replayed drive list equals the guest's list --all --json",
            replay_list.returncode == 0 and replay_list.stdout == section("list.out", binary=True),
            replay_list.stdout.decode(errors="replace")[:300])
    # The capture run printed its report on standard error: the drive answered alike twice.
    r.check(setup, "the capture run's report equals the report run's",
            (section("capture.err", binary=True) or b"") == report)

    expected_path = os.path.join(expected_dir, setup + ".report")
    if update:
        os.makedirs(expected_dir, exist_ok=True)
        with open(expected_path, "wb") as f:
            f.write(report or b"")
    else:
        r.check(setup, f"the report equals {os.path.relpath(expected_path)}",
                read(expected_path, binary=True) == report,
                f"expected {read(expected_path, binary=True)!r}, guest {report!r}")


# --- Several drives at once -----------------------------------------------------------------

def attachment_of(sysfs_path):
    components = sysfs_path.split("/")
    for kind in ("usb", "ata", "virtio"):
        if any(re.fullmatch(kind + r"\d+", c) for c in components):
            return kind
    return None


def kernel_drives(probe):
    """{sr number: (H:C:T:L tuple, attachment)} as the guest's sysfs shows them."""
    drives = {}
    for match in re.finditer(r"^sr(\d+) device: (\S+)$", probe, re.M):
        fields = os.path.basename(match.group(2)).split(":")
        address = tuple(int(v) for v in fields) if all(v.isdigit() for v in fields) else None
        drives[int(match.group(1))] = (address, attachment_of(match.group(2)))
    return drives


def address_key(address):
    """The single-number key adapter * 4096 + path * 256 + target * 16 + LUN."""
    host, channel, target, lun = address
    return host * 4096 + channel * 256 + target * 16 + lun


def listed_address(drive):
    address = drive.get("address", {})
    return tuple(address.get(k) for k in ("host", "channel", "target", "lun"))


def check_many_drives(r, setup, out_dir, cli, expected_dir, update):
    layout = MANY_DRIVES[setup]

    def section(name, binary=False):
        return read(os.path.join(out_dir, name), binary)

    codes = exit_codes(section("exit-codes"))
    for name in ("list", "list-writers", "list-all"):
        r.check(setup, f"{name} exits with 0", codes.get(name) == 0,
                f"exit code {codes.get(name)}; stderr: {(section(name + '.err') or '').strip()[:300]}")

    # The kernel's view: every drive of the layout, each where the layout puts it.
    kernel = kernel_drives(section("probe.out") or "")
    numbers = sorted(kernel)
    r.check(setup, f"the guest has {len(layout)} sr nodes, sr0 to sr{len(layout) - 1}",
            numbers == list(range(len(layout))), " ".join(f"sr{n}" for n in numbers))
    r.check(setup, "sysfs names the drives at the addresses of the layout",
            sorted(a for a, _ in kernel.values() if a) == sorted(layout),
            " ".join(f"sr{n}={a}" for n, (a, _) in sorted(kernel.items())))
    wrong_attachment = [f"sr{n} {a} {k}" for n, (a, k) in kernel.items()
                        if a in layout and layout[a][0] != k]
    r.check(setup, "the sysfs paths show each drive's attachment (ataN, virtioN, usbN)",
            not wrong_attachment, ", ".join(wrong_attachment))
    r.check(setup, "a drive sits on SCSI host 16 or above",
            any(a and a[0] >= 16 for a, _ in kernel.values()))
    in_number_order = [kernel[n][0] for n in numbers]
    r.check(setup, "the kernel's sr numbering is not the order of the addresses",
            in_number_order != sorted(in_number_order, key=lambda a: a or ()))

    # list --all --json: the first 16 sr nodes, sorted by address field by field.
    drives = []
    try:
        drives = json.loads(section("list.out") or "")["drives"]
    except (ValueError, KeyError, TypeError) as error:
        r.check(setup, "list --all --json prints a JSON drive list", False, str(error))
    slotted = numbers[:LIST_SLOTS]
    r.check(setup, f"list --all holds {LIST_SLOTS} drives, the first {LIST_SLOTS} sr nodes",
            sorted(d.get("device", "") for d in drives) == sorted(f"/dev/sr{n}" for n in slotted),
            " ".join(d.get("device", "?") for d in drives))
    left_out = [f"/dev/sr{n}" for n in numbers[LIST_SLOTS:]]
    r.check(setup, f"the drive beyond {LIST_SLOTS} ({' '.join(left_out)}) is not listed",
            bool(left_out) and not any(d.get("device") in left_out for d in drives))
    by_device = {f"/dev/sr{n}": kernel[n] for n in numbers}
    wrong_address = [f"{d.get('device')} listed {listed_address(d)}"
                     for d in drives if by_device.get(d.get("device"), (None,))[0] != listed_address(d)]
    r.check(setup, "every listed address is the drive's sysfs H:C:T:L", not wrong_address,
            ", ".join(wrong_address))
    listed = [listed_address(d) for d in drives]
    r.check(setup, "the list is in address order: host, channel, target, LUN",
            listed == sorted(kernel[n][0] for n in slotted), " ".join(map(str, listed)))
    r.check(setup, "a target-and-LUN key would order the list otherwise (LUN 20 before target 1)",
            [address_key(a) for a in listed] != sorted(address_key(a) for a in listed))
    wrong_bus = [f"{d.get('device')} {d.get('bus')}" for d in drives
                 if d.get("bus") != ("usb" if layout.get(listed_address(d), ("",))[0] == "usb" else "other")]
    r.check(setup, "every drive has its bus kind (usb for USB storage, else other)", not wrong_bus,
            ", ".join(wrong_bus))
    r.check(setup, 'every drive is classified: drive type 2 "DVD-ROM", no writer',
            all(d.get("driveType") == 2 and d.get("driveTypeName", "").rstrip() == "DVD-ROM"
                and d.get("cdrWriter") is False and d.get("writer") is False for d in drives))
    identified = drives[:IDENTIFY_ATTEMPTS]
    r.check(setup, f"the first {IDENTIFY_ATTEMPTS} drives in the list are identified",
            all(d.get("vendor", "").rstrip() == "QEMU" and d.get("product", "").rstrip() ==
                ("QEMU DVD-ROM" if layout.get(listed_address(d), ("",))[0] == "ata" else "QEMU CD-ROM")
                for d in identified),
            " ".join(repr(d.get("product")) for d in identified))
    unidentified = drives[IDENTIFY_ATTEMPTS:]
    r.check(setup, f"after {IDENTIFY_ATTEMPTS} INQUIRY attempts the later drives keep empty names",
            bool(unidentified) and all(d.get("vendor") == d.get("product") == d.get("revision") == ""
                                       for d in unidentified),
            " ".join(repr(d.get("vendor")) for d in unidentified))

    # list --all as text: the same drives in the same order, as the JSON's lines.
    text_lines = (section("list-all.out", binary=True) or b"").decode("latin-1").split("\n")
    if text_lines and text_lines[-1] == "":
        text_lines.pop()
    # A number in front of each line, the one --drive takes, is the front end's own.
    numbered = [re.match(r" *(\d+): (.*)$", line) for line in text_lines]
    if text_lines and all(numbered):
        r.check(setup, "the numbers in front of the list --all lines count from 0",
                [int(m.group(1)) for m in numbered] == list(range(len(text_lines))))
        text_lines = [m.group(2) for m in numbered]
    list_all = "".join(line + "\n" for line in text_lines).encode("latin-1")
    r.check(setup, "list --all prints the JSON list's lines in its order",
            text_lines == [d.get("line") for d in drives], repr(text_lines[:3]))
    r.check(setup, "every list --all line starts with the address and the device name",
            len(text_lines) == len(drives) and all(
                re.match(r"\s*%d-%d-%d-%d %s\b" % (listed_address(d) + (d.get("device", "")[5:],)), line)
                for line, d in zip(text_lines, drives)))
    # The listing rule: without --all only writers, and QEMU's drives write nothing.
    r.check(setup, "list without --all prints no drive", (section("list-writers.out") or "") == "",
            repr(section("list-writers.out")))

    # Each drive's capture and report, by its line in the list; there is no line for the
    # seventeenth.
    for index in range(len(drives), len(layout)):
        name = f"capture-{index}"
        r.check(setup, f"capture --all --drive {index} is refused: the list has {len(drives)} lines",
                codes.get(name) not in (None, 0) and not section(name + ".out"),
                f"exit code {codes.get(name)}")
    captures, reports = {}, {}
    for index, drive in enumerate(drives):
        device = drive.get("device", "")
        name = f"capture-{index}"
        address = listed_address(drive)
        medium = layout.get(address, (None, None))[1]
        label = f"{device} ({':'.join(map(str, address))})"
        r.check(setup, f"{label}: capture exits with 0", codes.get(name) == 0,
                f"exit code {codes.get(name)}; stderr: {(section(name + '.err') or '').strip()[:300]}")
        capture_text = section(name + ".out") or ""
        header, exchanges = parse_capture(capture_text)
        r.check(setup, f"{label}: the capture names the drive, its address and bus kind",
                header.get("device") == device
                and header.get("address", "").split() == [str(v) for v in address]
                and header.get("bus") == drive.get("bus"),
                f"{header.get('device')} {header.get('address')} {header.get('bus')}")
        r.check(setup, f"{label}: no command failed in the transport",
                bool(exchanges) and not any(e.failure for e in exchanges)
                and "\ntimeout" not in capture_text)
        inquiries = len(answers_to(exchanges, INQUIRY))
        want = 1 if index < IDENTIFY_ATTEMPTS else 0
        r.check(setup, f"{label}: {want} INQUIRY sent (the pass's attempts go to the first drives)",
                inquiries == want, f"{inquiries} sent")
        report = section(name + ".err", binary=True) or b""
        reports[index] = report
        lines = report.decode("latin-1").split("\n")
        r.check(setup, f"{label}: the report names a DVD-ROM drive and {medium or 'no medium'}",
                lines[:2] == [DRIVE_LINE, DISC_LINES[medium]], repr(lines[:2]))
        alone = SINGLE_DRIVE_REFERENCE.get(layout.get(address))
        if alone:
            reference = read(os.path.join(expected_dir, alone), binary=True)
            r.check(setup, f"{label}: the report equals {alone}, the same drive alone in a guest",
                    report == reference, f"{report!r} {reference!r}")
        number = device[len("/dev/sr"):]
        captures[int(number) if number.isdigit() else -1] = os.path.join(out_dir, name + ".out")

    # Replays: the captures give the guest's list, whatever order they are given in, and each
    # drive's report byte for byte.
    in_sr_order = [captures[n] for n in sorted(captures)]
    for order, paths in (("in sr order", in_sr_order), ("in reverse sr order", in_sr_order[::-1])):
        replay = subprocess.run([cli, "list", "--all", "--json", "--replay", *paths],
                                capture_output=True, timeout=60)
        r.check(setup, f"the captures replayed {order} give the guest's list --all --json",
                bool(paths) and replay.returncode == 0 and replay.stdout == section("list.out", binary=True),
                replay.stdout.decode(errors="replace")[:300] + replay.stderr.decode(errors="replace")[:300])
    replay = subprocess.run([cli, "list", "--all", "--replay", *in_sr_order], capture_output=True,
                            timeout=60)
    r.check(setup, "the replayed list --all equals the guest's",
            replay.returncode == 0 and replay.stdout == section("list-all.out", binary=True),
            replay.stdout.decode(errors="replace")[:300])
    different = []
    for index, report in reports.items():
        replay = subprocess.run([cli, "report", "--all", "--drive", str(index), "--replay", *in_sr_order],
                                capture_output=True, timeout=60)
        if replay.returncode != 0 or replay.stdout != report:
            different.append(str(index))
    r.check(setup, "every drive's replayed report is byte-identical to the guest's",
            bool(reports) and not different, " ".join(different))

    all_reports = b"".join(f"{d.get('device')} {':'.join(map(str, listed_address(d)))}\n".encode()
                           + reports.get(i, b"") for i, d in enumerate(drives))
    for suffix, data in ((".list", list_all), (".report", all_reports)):
        expected_path = os.path.join(expected_dir, setup + suffix)
        if update:
            os.makedirs(expected_dir, exist_ok=True)
            with open(expected_path, "wb") as f:
                f.write(data)
        else:
            r.check(setup, f"the outputs equal {os.path.relpath(expected_path)}",
                    read(expected_path, binary=True) == data,
                    f"expected {read(expected_path, binary=True)!r}, guest {data!r}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--outputs", required=True)
    parser.add_argument("--expected", required=True)
    parser.add_argument("--update-expected", action="store_true")
    parser.add_argument("setups", nargs="+")
    args = parser.parse_args()

    results = Results()
    for setup in args.setups:
        check = check_many_drives if setup in MANY_DRIVES else check_setup
        check(results, setup, os.path.join(args.outputs, setup), args.cli, args.expected,
              args.update_expected)
    for failure in results.failures:
        print("FAILED " + failure)
    print(f"drive-tests: {results.passed} passed, {len(results.failures)} failed")
    sys.exit(1 if results.failures else 0)


if __name__ == "__main__":
    main()
