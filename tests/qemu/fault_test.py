#!/usr/bin/env python3
"""Host side of the fault test (run-fault-tests.sh): boots the guest with three drives, runs
korvalend-cli in it again and again, and changes the drives under it through QEMU's monitor at
random moments: trays opened, discs swapped or taken out, a tray held open for seconds while a
disc goes in, USB and virtio-scsi drives unplugged and plugged in again.

The guest (fault-guest.sh) says over the second serial port when a run starts and passes each
line of the program's standard error as it comes; the host fires the fault at a random delay
into the part of the run it aims at (discovery, the report before its first line, between the
drive line and the speed line), the delays taken from a fault-free run of the same drive and
disc. Every run is checked:

  - it ends (within --timeout) and does not crash (no signal, no sanitizer finding);
  - its outcome is the report of a disc that was in the drive when the run began or when it
    ended, the NO MEDIA report, exit code 4 with a message naming the drive and what the system
    said, exit code 5 with the drive's words when the disc changed during the report, or exit
    code 1 when a pulled-out drive was gone before discovery looked at it;
  - the capture it wrote replays on the host to the same report and exit code.

The reports of the discs are the drive test's reference reports (tests/qemu/expected/), which
the fault-free runs at the start must also give. At the end one table per fault kind: runs,
outcomes seen, the longest run, failures.
"""

import argparse
import base64
import collections
import json
import os
import queue
import random
import re
import socket
import subprocess
import sys
import threading
import time

# The drives of the guest by the kind the guest names them (fault-guest.sh), which is also their
# device id in QEMU, and the disc each starts with.
DRIVES = {
    "ata": {"medium": "cd"},
    "virtio": {"medium": "dvd"},
    "usb": {"medium": "cd"},
}
REFERENCE_FILES = {
    ("ata", "cd"): "ide-cd.report",
    ("ata", "dvd"): "ide-dvd.report",
    ("ata", None): "ide-empty.report",
    ("virtio", "cd"): "virtio-scsi-cd.report",
    ("virtio", "dvd"): "virtio-scsi-dvd.report",
    ("virtio", None): "virtio-scsi-empty.report",
    ("usb", "cd"): "usb-cd.report",
    # A USB drive is the same SCSI CD drive behind a USB bridge.
    ("usb", "dvd"): "virtio-scsi-dvd.report",
    ("usb", None): "virtio-scsi-empty.report",
}

# The fault kinds: the drives they act on and the moments they aim at.
KINDS = {
    # The tray opened (eject) and the disc taken out.
    "eject": {"drives": ["ata", "virtio", "usb"], "phases": ["discovery", "report", "lines"]},
    # One disc replaced by the other (CD by DVD, DVD by CD) while the program runs.
    "swap": {"drives": ["ata", "virtio", "usb"], "phases": ["discovery", "report", "lines"]},
    # The disc taken out and the tray closed again, empty, while the program runs.
    "remove": {"drives": ["ata", "virtio"], "phases": ["discovery", "report", "lines"]},
    # A disc swapped (or taken out) between two reports: just before the program starts.
    "swap-between": {"drives": ["ata", "virtio", "usb"], "phases": ["before"]},
    # The tray opened and a disc put in, the tray closed only seconds later: the drive is not
    # ready meanwhile and reports a unit attention once it is.
    "not-ready": {"drives": ["ata", "virtio"], "phases": ["before", "discovery", "report"]},
    # The USB writer and the virtio-scsi drive pulled out; plugged in again after the run.
    "unplug-usb": {"drives": ["usb"], "phases": ["discovery", "report", "lines"]},
    "unplug-virtio": {"drives": ["virtio"], "phases": ["discovery", "report", "lines"]},
    # A drive pulled out while list --all discovers all three.
    "unplug-list": {"drives": ["usb", "virtio"], "phases": ["discovery"]},
}
PHASE_ORDER = ["before", "discovery", "report", "lines", "after", "none", "-"]

DRIVE_LINE = "        Drive Type = "
SPEED_LINE = "Korvalend Speed Limit = "
VENDOR_PROBE = "DF 11 00 00"
NODE = re.compile(r"sr\d+=\d+:\d+:\d+:\d+:(ata|virtio|usb)")
SANITIZER = re.compile(r"AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer|runtime error:")
EXIT_SYSTEM_FAILURE = 4
EXIT_DISC_CHANGED = 5
SIGNALLED = 128


class Failure(Exception):
    pass


# --- QEMU's monitor ---------------------------------------------------------------------------

class Qmp:
    """A QMP client on a unix socket; one command at a time, events kept."""

    def __init__(self, path, deadline):
        self.sock = connect_unix(path, deadline)
        self.file = self.sock.makefile("rwb", buffering=0)
        self.events = []
        self.lock = threading.Lock()
        json.loads(self.file.readline())  # the greeting
        self.command("qmp_capabilities")

    def command(self, name, **arguments):
        with self.lock:
            request = {"execute": name}
            if arguments:
                request["arguments"] = arguments
            self.file.write(json.dumps(request).encode() + b"\n")
            while True:
                line = self.file.readline()
                if not line:
                    raise Failure(f"QMP closed during {name}")
                message = json.loads(line)
                if "event" in message:
                    self.events.append(message)
                elif "error" in message:
                    raise Failure(f"QMP {name} {arguments}: {message['error'].get('desc')}")
                elif "return" in message:
                    return message["return"]

    def wait_event(self, name, device, timeout):
        """Waits for an event about a device (by its id); True when it came."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            with self.lock:
                for i, event in enumerate(self.events):
                    data = event.get("data", {})
                    if event["event"] == name and device in (data.get("device"), data.get("id")):
                        del self.events[i]
                        return True
            # Events arrive with the answers to commands: ask for something harmless.
            self.command("query-status")
            time.sleep(0.05)
        return False


def connect_unix(path, deadline):
    while True:
        try:
            sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            sock.connect(path)
            return sock
        except OSError:
            sock.close()
            if time.monotonic() > deadline:
                raise Failure(f"cannot connect to {path}")
            time.sleep(0.1)


# --- The guest --------------------------------------------------------------------------------

class Guest:
    """The guest's request channel: lines in both directions, each received line timed."""

    def __init__(self, path, deadline):
        self.sock = connect_unix(path, deadline)
        self.resent = 0  # runs whose outputs had to be sent again
        self.lines = queue.Queue()
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        pending = b""
        while True:
            try:
                chunk = self.sock.recv(65536)
            except OSError:
                chunk = b""
            if not chunk:
                self.lines.put((time.monotonic(), None))
                return
            pending += chunk
            while b"\n" in pending:
                line, pending = pending.split(b"\n", 1)
                self.lines.put((time.monotonic(), line.decode("latin-1")))

    def send(self, text):
        self.sock.sendall(text.encode() + b"\n")

    def next_line(self, timeout):
        try:
            when, line = self.lines.get(timeout=timeout)
        except queue.Empty:
            raise Failure(f"the guest said nothing for {timeout:.0f} s")
        if line is None:
            raise Failure("the guest's channel closed")
        return when, line

    def wait_for(self, prefix, timeout):
        deadline = time.monotonic() + timeout
        while True:
            _, line = self.next_line(max(0.1, deadline - time.monotonic()))
            if line.startswith(prefix):
                return line

    def nodes(self):
        """{kind: (device path, H:C:T:L)} of the optical drives the guest's kernel has now."""
        for _ in range(4):
            self.send("NODES")
            items = self.wait_for("NODES", 60).split()[1:]
            # A line the serial port damaged is asked for again.
            if all(NODE.fullmatch(item) for item in items):
                found = {}
                for item in items:
                    name, _, rest = item.partition("=")
                    address, _, kind = rest.rpartition(":")
                    found[kind] = ("/dev/" + name, address)
                return found
        raise Failure("the guest's list of drives came damaged four times")

    def run(self, run_id, limit, program, args, on_start=None, on_line=None):
        """Runs a program in the guest; returns a dict with rc, seconds, out, err, start and the
        arrival time of each standard error line. on_start and on_line are told as they come."""
        self.send(" ".join(["RUN", str(run_id), str(limit), program] + args))
        # The start is the request's until the guest says START (a line the port may drop).
        result = {"lines": [], "rc": None, "seconds": None, "out": b"", "err": b"",
                  "start": time.monotonic()}
        blocks = {}
        current = None
        resent = 0
        while True:
            when, line = self.next_line(limit + 60)
            word, _, rest = line.partition(" ")
            if current is not None:
                if word == "E64":
                    try:
                        blocks[current[0]] = base64.b64decode("".join(current[1]))
                    except ValueError:
                        pass  # a byte the line dropped: the sizes will not agree
                    current = None
                else:
                    current[1].append(line.strip())
                continue
            rid, _, rest = rest.partition(" ")
            if rid != str(run_id):
                continue
            if word == "START":
                result["start"] = when
                if on_start:
                    on_start(when)
            elif word == "LINE":
                result["lines"].append((when, rest))
                if on_line:
                    on_line(when, rest)
            elif word == "RC":
                try:
                    code, seconds, out_size, err_size = rest.split()
                    result["rc"] = int(code)
                    result["seconds"] = float(seconds)
                    result["sizes"] = (int(out_size), int(err_size))
                except ValueError:
                    result["rc"] = None  # a damaged line: asked for again at DONE
            elif word == "B64":
                current = (rest, [])
            elif word == "DONE":
                result["end"] = result.get("end", when)
                result["out"] = blocks.get("out", b"")
                result["err"] = blocks.get("err", b"")
                sizes = (len(result["out"]), len(result["err"]))
                if result["rc"] is not None and sizes == result.get("sizes"):
                    return result
                # The serial line dropped a byte on the way: the guest sends it all again.
                resent += 1
                if resent > 3:
                    raise Failure(f"run {run_id}: the guest's outputs came {sizes} bytes long, "
                                  f"not {result.get('sizes')}, four times")
                self.resent += 1
                blocks, current = {}, None
                result["rc"] = None
                self.send(f"RESEND {run_id}")

    def dmesg(self):
        self.send("DMESG")
        current = None
        while True:
            _, line = self.next_line(60)
            if current is not None:
                if line.startswith("E64"):
                    return base64.b64decode("".join(current)).decode(errors="replace")
                current.append(line.strip())
            elif line.startswith("B64 0 dmesg"):
                current = []


# --- The drives' state, as the host changes it ------------------------------------------------

class Machine:
    def __init__(self, qmp, images):
        self.qmp = qmp
        self.images = images  # medium name -> image path
        self.media = {kind: DRIVES[kind]["medium"] for kind in DRIVES}
        self.tray_open = {kind: False for kind in DRIVES}
        self.plugged = {kind: True for kind in DRIVES}
        self.nodes = {}  # kind -> node name of the medium the host inserted
        self.counter = 0

    def _new_node(self, medium):
        self.counter += 1
        name = f"img{self.counter}"
        self.qmp.command("blockdev-add", **{
            "node-name": name, "driver": "raw", "read-only": True,
            "file": {"driver": "file", "filename": self.images[medium], "read-only": True}})
        return name

    def _drop_node(self, kind):
        name = self.nodes.pop(kind, None)
        if name:
            self.qmp.command("blockdev-del", **{"node-name": name})

    def open_tray(self, kind):
        self.qmp.command("blockdev-open-tray", id=kind, force=True)
        self.tray_open[kind] = True

    def take_out(self, kind):
        self.qmp.command("blockdev-remove-medium", id=kind)
        self._drop_node(kind)
        self.media[kind] = None

    def put_in(self, kind, medium):
        name = self._new_node(medium)
        self.qmp.command("blockdev-insert-medium", id=kind, **{"node-name": name})
        self.nodes[kind] = name
        self.media[kind] = medium

    def close_tray(self, kind):
        self.qmp.command("blockdev-close-tray", id=kind)
        self.tray_open[kind] = False

    def eject(self, kind):
        """The monitor's eject: the tray opens and the disc goes."""
        self.qmp.command("eject", id=kind, force=True)
        self._drop_node(kind)
        self.tray_open[kind] = True
        self.media[kind] = None

    def change_medium(self, kind, medium):
        """The monitor's blockdev-change-medium: one disc for another in one step."""
        self.qmp.command("blockdev-change-medium", id=kind, filename=self.images[medium],
                         format="raw", **{"read-only-mode": "read-only"})
        self._drop_node(kind)
        self.tray_open[kind] = False
        self.media[kind] = medium

    def change(self, kind, medium):
        """Opens the tray, takes the disc out, puts this one in (or none) and closes it."""
        self.open_tray(kind)
        if self.media[kind] is not None:
            self.take_out(kind)
        if medium is not None:
            self.put_in(kind, medium)
        self.close_tray(kind)

    def unplug(self, kind):
        device = "usbbot" if kind == "usb" else kind
        self.qmp.command("device_del", id=device)
        self.plugged[kind] = False

    def replug(self, kind):
        """Plugs the drive in again, empty, then puts a disc in."""
        if not self.qmp.wait_event("DEVICE_DELETED", "usbbot" if kind == "usb" else kind, 30):
            raise Failure(f"QEMU did not remove the {kind} drive")
        self.nodes.pop(kind, None)
        if kind == "usb":
            self.qmp.command("device_add", driver="usb-bot", id="usbbot", bus="xhci.0",
                             attached=False)
            self.qmp.command("device_add", driver="scsi-cd", id="usb", bus="usbbot.0")
            self.qmp.command("qom-set", path="/machine/peripheral/usbbot", property="attached",
                             value=True)
        else:
            self.qmp.command("device_add", driver="scsi-cd", id=kind, bus="vs.0", **{
                "scsi-id": 0, "lun": 0})
        self.plugged[kind] = True
        self.media[kind] = None
        self.tray_open[kind] = False
        self.change(kind, DRIVES[kind]["medium"])


def qemu_drive_args(cd, dvd):
    images = {"cd": cd, "dvd": dvd}
    args = ["-machine", "pc"]

    def drive(kind):
        return f"if=none,id=d-{kind},media=cdrom,file={images[DRIVES[kind]['medium']]},format=raw,readonly=on"

    args += ["-drive", drive("ata"), "-device", "ide-cd,id=ata,drive=d-ata,bus=ide.0,unit=0"]
    args += ["-device", "virtio-scsi-pci,id=vs", "-drive", drive("virtio"),
             "-device", "scsi-cd,id=virtio,drive=d-virtio,bus=vs.0,scsi-id=0,lun=0"]
    args += ["-device", "qemu-xhci,id=xhci", "-device", "usb-bot,id=usbbot,bus=xhci.0",
             "-drive", drive("usb"), "-device", "scsi-cd,id=usb,drive=d-usb,bus=usbbot.0"]
    return args


# --- Reading a run ----------------------------------------------------------------------------

def report_lines(text):
    """The report lines among a capture run's standard error (the rest is trace and notes)."""
    return [l for l in text.split("\n")
            if l and not l.startswith("trace: ") and not l.startswith("korvalend-cli: ")]


def notes(text):
    return [l[len("korvalend-cli: "):] for l in text.split("\n") if l.startswith("korvalend-cli: ")]


# The line of a run's standard error that begins each part aimed at: discovery begins with the
# run; the report's commands come after discovery's vendor probe; the report's lines begin with
# the drive line.
TRIGGERS = {
    "report": lambda line: VENDOR_PROBE in line,
    "lines": lambda line: line.startswith(DRIVE_LINE),
}


def phase_windows(lines, start):
    """The moments of a fault-free run, in seconds after its start: discovery ends with the
    vendor probe, the report's lines run from the drive line to the speed line."""
    probe = next((t for t, l in lines if VENDOR_PROBE in l), None)
    drive = next((t for t, l in lines if l.startswith(DRIVE_LINE)), None)
    speed = next((t for t, l in lines if l.startswith(SPEED_LINE)), None)
    last = lines[-1][0] if lines else start
    probe = (probe or start) - start
    drive = (drive or last) - start
    speed = (speed or last) - start
    return {"discovery": (0.0, max(probe, 0.05)), "report": (probe, max(drive, probe + 0.05)),
            "lines": (drive, max(speed, drive + 0.05)), "before": (-0.6, 0.0)}


def phase_reached(lines, fired):
    """Which part of the run the fault landed in, from the lines that came before it."""
    seen = [l for t, l in lines if t <= fired]
    if any(l.startswith(SPEED_LINE) for l in seen):
        return "after"
    if any(l.startswith(DRIVE_LINE) for l in seen):
        return "lines"
    if any(VENDOR_PROBE in l for l in seen):
        return "report"
    return "discovery"


# --- The test ---------------------------------------------------------------------------------

class FaultTest:
    def __init__(self, args):
        self.args = args
        self.random = random.Random(args.seed)
        self.expected = {key: open(os.path.join(args.expected, name), "rb").read().decode("latin-1")
                         for key, name in REFERENCE_FILES.items()}
        self.windows = {}
        self.pending = []  # faults still under way (a tray to close)
        self.rows = []
        self.failures = []
        self.run_id = 0

    def log(self, text):
        print(f"[fault-tests] {text}", flush=True)

    def reference(self, kind, medium):
        return self.expected[(kind, medium)].rstrip("\n").split("\n")

    # --- One run of the program, checked ------------------------------------------------------

    def program(self):
        if self.args.sanitize and self.random.random() < 0.3:
            return "korvalend-cli-asan"
        return "korvalend-cli"

    def run_program(self, command, kind, fault=None, delay=0.0, program="korvalend-cli",
                    trigger=None):
        """Runs command (list, capture or report) on the drive of this kind. fault() is fired
        delay seconds after the start, or after the first line that starts the part of the run
        named by trigger (TRIGGERS); a negative delay fires it that long before the start.
        Returns the result with where the fault landed."""
        self.run_id += 1
        run_id = self.run_id
        nodes = self.guest.nodes()
        device = nodes.get(kind, ("/dev/sr9", ""))[0]
        if command == "list":
            args = ["list", "--all", "--json"]
        elif command == "report":
            args = ["report", "--json", "--trace", "--drive", device]
        else:
            args = ["capture", "--trace", "--drive", device]
        fired = {}
        timers = []

        def fire():
            try:
                fired["time"] = time.monotonic()
                fault()
            except Failure as error:
                fired["error"] = str(error)

        def arm(when):
            if fault is None or timers:
                return
            timer = threading.Timer(max(0.0, delay - (time.monotonic() - when)), fire)
            timers.append(timer)
            timer.start()

        def on_start(when):
            if trigger is None:
                arm(when)

        def on_line(when, line):
            if trigger is not None and TRIGGERS[trigger](line):
                arm(when)

        if fault is not None and delay < 0:
            # Between two runs: the fault, then the run a moment later.
            fire()
            time.sleep(-delay)
            fault = None
        started = time.monotonic()
        result = self.guest.run(run_id, self.args.timeout, program, args, on_start, on_line)
        for timer in timers:
            timer.join()
        result["wall"] = time.monotonic() - started
        result["device"] = device
        result["command"] = command
        result["program"] = program
        result["fired"] = fired
        if "error" in fired:
            raise Failure(fired["error"])
        if fault is None and delay >= 0:
            result["landed"] = "-"
        elif "time" not in fired:
            # The part it aimed at never came (the run ended first): no fault in this run.
            result["landed"] = "none"
        elif fired["time"] < result["start"]:
            result["landed"] = "before"
        else:
            result["landed"] = phase_reached(result["lines"], fired["time"])
        return result

    def judge(self, result, kind, allowed_media, gone_possible):
        """The outcome of a run and what is wrong with it (empty when nothing)."""
        rc = result["rc"]
        err = result["err"].decode("latin-1")
        out = result["out"].decode("latin-1")
        problems = []
        if rc is None or rc == 137 or result["seconds"] >= self.args.timeout:
            return "hang", [f"did not end within {self.args.timeout} s"]
        if rc >= SIGNALLED or rc in (86, 87) or SANITIZER.search(err):
            return "crash", [f"exit code {rc}: " + "; ".join(err.strip().split("\n")[-5:])]
        said = notes(err)
        device = result["device"]
        if result["command"] == "list":
            return self.judge_list(result, out, said, rc)
        if result["command"] == "report":
            try:
                document = json.loads(out)
            except ValueError:
                return "unexpected", [f"exit code {rc} without a JSON document: {said}"]
            lines = document.get("lines") or []
            system_error = document.get("systemError")
        else:
            lines = report_lines(err)
            system_error = None
        outcome = None
        for medium in sorted(allowed_media, key=lambda m: m or ""):
            if lines == self.reference(kind, medium):
                outcome = "report:" + (medium or "none")
        if rc == 0:
            if outcome is None:
                outcome = "wrong-report"
                problems.append("exit code 0 with a report of no disc that was in the drive: " +
                                repr(lines[:3]) + " ... " + repr(lines[-1:]))
        elif rc == EXIT_SYSTEM_FAILURE:
            named = [s for s in said if device in s and (
                "failed to carry" in s or "has gone away" in s)]
            if not named:
                problems.append(f"exit code 4 without a message naming {device}: {said}")
            if result["command"] == "report" and (not system_error or system_error.get("device") != device):
                problems.append(f"exit code 4 with systemError {system_error!r}")
            outcome = "system-error" + (":gone" if any("has gone away" in s for s in named) else "")
        elif rc == EXIT_DISC_CHANGED:
            outcome = "disc-changed"
            if not any(device in s and "was changed or taken out" in s for s in said):
                problems.append(f"exit code 5 without a message naming {device}: {said}")
            if result["command"] == "report" and not (document.get("discChange") or {}).get("why"):
                problems.append(f"exit code 5 without discChange: {document.get('discChange')!r}")
            if gone_possible:
                problems.append("exit code 5 for a drive pulled out")
        elif rc == 1:
            outcome = "no-drive"
            if not gone_possible:
                problems.append(f"exit code 1: {said}")
            elif lines:
                problems.append(f"exit code 1 after report lines {lines[:2]}")
        else:
            outcome = f"exit-{rc}"
            problems.append(f"exit code {rc}: {said}")
        if result["command"] == "report" and rc == 0 and system_error is not None:
            problems.append(f"exit code 0 with systemError {system_error!r}")
        if result["command"] == "capture" and rc in (0, EXIT_SYSTEM_FAILURE, EXIT_DISC_CHANGED):
            problems += self.check_replay(result, device, lines, rc)
        return outcome, problems

    def judge_list(self, result, out, said, rc):
        problems = []
        try:
            drives = json.loads(out).get("drives", [])
        except ValueError:
            return "unexpected", [f"exit code {rc} without a JSON document: {said}"]
        failed = {s.split()[2] for s in said if s.startswith("The drive ") or "failed to carry" in s}
        failed_devices = [d["device"] for d in drives if any(d["device"] in s for s in said)]
        bad = [d["device"] for d in drives
               if (d.get("driveTypeName") != "DVD-ROM" or d.get("vendor") != "QEMU")
               and d["device"] not in failed_devices]
        if bad:
            problems.append(f"drives listed wrongly without a message: {bad}")
        if rc == 0:
            outcome = f"list:{len(drives)}"
            if failed or failed_devices:
                problems.append(f"exit code 0 with {said}")
        elif rc == EXIT_SYSTEM_FAILURE:
            outcome = f"list:{len(drives)}+system-error"
            if not failed_devices:
                problems.append(f"exit code 4 without naming a listed drive: {said}")
        else:
            outcome = f"exit-{rc}"
            problems.append(f"exit code {rc}: {said}")
        return outcome, problems

    def check_replay(self, result, device, lines, rc):
        path = os.path.join(self.args.work, f"run{result['id']}.cap")
        with open(path, "wb") as f:
            f.write(result["out"])
        replay = subprocess.run([self.args.cli, "report", "--drive", device, "--replay", path],
                                capture_output=True, timeout=120)
        problems = []
        replayed = replay.stdout.decode("latin-1").rstrip("\n").split("\n") if replay.stdout else []
        if replay.returncode != rc:
            problems.append(f"the capture replays with exit code {replay.returncode}, not {rc}: "
                            f"{replay.stderr.decode(errors='replace').strip()[:300]}")
        if replayed != lines:
            problems.append(f"the capture replays to another report: {replayed} against {lines}")
        return problems

    def record(self, kind_name, result, outcome, problems, extra=""):
        result_row = {"kind": kind_name, "phase": result.get("landed", "-"), "outcome": outcome,
                      "seconds": result["seconds"] or 0.0, "problems": problems,
                      "program": result["program"]}
        self.rows.append(result_row)
        status = "ok" if not problems else "FAILED"
        self.log(f"run {result['id']:3d} {kind_name:14s} {result['command']:7s} {result['device']:9s} "
                 f"{result.get('landed', '-'):9s} {extra:24s} -> {outcome:18s} "
                 f"exit {result['rc']} {result['seconds']:.1f} s {result['program'][13:] or ''} {status}")
        if result["rc"] not in (0, None):
            # What the program said, for the reader of the log.
            for note in notes(result["err"].decode("latin-1"))[:2]:
                self.log(f"    says: {note}")
        for problem in problems:
            self.failures.append(f"run {result['id']} ({kind_name}, seed {self.args.seed}): {problem}")
            self.log(f"    {problem}")
        if problems or result["rc"] not in (0, None):
            dump = os.path.join(self.args.work, f"run{result['id']}")
            for name in ("out", "err"):
                with open(f"{dump}.{name}", "wb") as f:
                    f.write(result[name])

    # --- The plan -----------------------------------------------------------------------------

    def baselines(self):
        """A fault-free run of each drive with each disc: the timing of its parts, and the
        reference report it must give."""
        for kind in DRIVES:
            for medium in ("cd", "dvd", None):
                self.machine.change(kind, medium)
                result = self.run_program("capture", kind)
                result["id"] = self.run_id
                outcome, problems = self.judge(result, kind, {medium}, False)
                self.record("fault-free", result, outcome, problems, f"{kind} {medium or 'none'}")
                if outcome != "report:" + (medium or "none"):
                    self.failures.append(f"the fault-free {kind} {medium} run gave {outcome}")
                self.windows[(kind, medium)] = phase_windows(result["lines"], result["start"])
            self.machine.change(kind, DRIVES[kind]["medium"])
        result = self.run_program("list", "ata")
        result["id"] = self.run_id
        outcome, problems = self.judge(result, "ata", set(), False)
        self.record("fault-free", result, outcome, problems, "list --all")
        self.list_seconds = result["end"] - result["start"]
        if self.args.sanitize:
            # The sanitizer build runs in the guest (its loader and libraries are there).
            result = self.run_program("capture", "ata", program="korvalend-cli-asan")
            result["id"] = self.run_id
            outcome, problems = self.judge(result, "ata", {self.machine.media["ata"]}, False)
            self.record("fault-free", result, outcome, problems, "sanitizer build")
            if problems:
                raise Failure("the sanitizer build does not run in the guest")

    def plan(self):
        kinds = self.args.only or list(KINDS)
        plan = []
        for i in range(self.args.runs):
            name = kinds[i % len(kinds)]
            kind = self.random.choice(KINDS[name]["drives"])
            phase = self.random.choice(KINDS[name]["phases"])
            plan.append((name, kind, phase))
        self.random.shuffle(plan)
        return plan

    def delay_in(self, kind, medium, phase, command):
        """A random moment in a part of a run: (seconds after its first line, that line)."""
        windows = self.windows[(kind, medium)]
        low, high = windows[phase]
        if phase == "lines" and command == "report":
            # report --json prints its lines at the end: timed from the report's first command.
            start = windows["report"][0]
            return self.random.uniform(low - start, high - start), "report"
        trigger = None if phase == "discovery" else phase
        return self.random.uniform(0.0, high - low), trigger

    def one_fault(self, name, kind, phase):
        m = self.machine
        # A tray held open from the run before closes first.
        while self.pending:
            self.pending.pop().join()
        # Every fault starts from a disc in a closed tray (the drive test's disc of the drive).
        if not m.plugged[kind]:
            self.wait_for_node(kind, present=False)
            m.replug(kind)
            self.wait_for_node(kind)
        if m.media[kind] is None or m.tray_open[kind]:
            m.change(kind, self.random.choice(["cd", "dvd"]))
        before = m.media[kind]
        other = "dvd" if before == "cd" else "cd"
        program = self.program()
        command = "report" if self.random.random() < 0.25 else "capture"
        if name == "eject":
            fault, after, detail = (lambda: m.eject(kind)), None, f"eject {kind}"
        elif name == "swap":
            fault, after, detail = (lambda: m.change_medium(kind, other)), other, f"{before}->{other}"
        elif name == "remove":
            fault, after, detail = (lambda: m.change(kind, None)), None, f"{before}->none"
        elif name == "swap-between":
            after = self.random.choice([other, None])
            fault, detail = (lambda: m.change(kind, after)), f"{before}->{after or 'none'} before"
        elif name == "not-ready":
            # Long enough to outlast a run, or short enough to close while it waits.
            hold = round(self.random.choice([self.random.uniform(0.1, 1.5),
                                             self.random.uniform(1.5, 6.0)]), 1)

            def fault():
                m.open_tray(kind)
                m.take_out(kind)
                m.put_in(kind, other)
                closing = threading.Timer(hold, lambda: m.close_tray(kind))
                self.pending.append(closing)
                closing.start()
            after, detail = other, f"tray open {hold} s"
        elif name in ("unplug-usb", "unplug-virtio", "unplug-list"):
            fault, after, detail = (lambda: m.unplug(kind)), None, f"unplug {kind}"
            if name == "unplug-list":
                command = "list"
        else:
            raise Failure(f"unknown fault kind {name}")
        trigger = None
        if phase == "before":
            delay = -self.random.uniform(0.0, 0.6)
        elif command == "list":
            delay = self.random.uniform(0, self.list_seconds)
        else:
            delay, trigger = self.delay_in(kind, before, phase, command)
        result = self.run_program(command, kind, fault, delay, program, trigger)
        result["id"] = self.run_id
        gone = name.startswith("unplug")
        # A drive pulled out gives the report of its disc only when the report was done first.
        allowed = {before} if gone else {before, after, None}
        outcome, problems = self.judge(result, kind, allowed, gone)
        at = f"{delay:+.2f}s" + (f" after {trigger}" if trigger else "")
        self.record(name, result, outcome, problems, f"{detail} {at}")
        if gone and not m.plugged[kind]:
            # Gone for the guest too, then plugged in again: the drive works as before.
            self.wait_for_node(kind, present=False)
            m.replug(kind)
            self.wait_for_node(kind)
            check = self.run_program("capture", kind, program=program)
            check["id"] = self.run_id
            check["landed"] = "after"
            outcome, problems = self.judge(check, kind, {m.media[kind]}, False)
            if outcome != "report:" + m.media[kind]:
                problems.append(f"the drive plugged in again gave {outcome}")
            self.record("replug", check, outcome, problems, f"{kind} plugged in again")


    def wait_for_node(self, kind, present=True):
        """Waits until the guest's kernel has (or no longer has) the drive of this kind."""
        deadline = time.monotonic() + 60
        while (kind in self.guest.nodes()) != present:
            if time.monotonic() > deadline:
                raise Failure(f"the guest's kernel did not {'find' if present else 'drop'} "
                              f"the {kind} drive")
            time.sleep(0.2)

    def summary(self):
        print()
        print(f"Fault test, seed {self.args.seed}: {len(self.rows)} runs")
        header = f"{'fault kind':14s} {'runs':>4s}  {'longest':>7s}  {'failed':>6s}  outcomes (by where the fault landed)"
        print(header)
        print("-" * len(header))
        by_kind = collections.OrderedDict()
        for row in self.rows:
            by_kind.setdefault(row["kind"], []).append(row)
        for name, rows in by_kind.items():
            outcomes = collections.Counter(r["outcome"] for r in rows)
            phases = collections.Counter(r["phase"] for r in rows)
            longest = max(r["seconds"] for r in rows)
            failed = sum(1 for r in rows if r["problems"])
            text = ", ".join(f"{o} {n}" for o, n in sorted(outcomes.items()))
            where = ", ".join(f"{p} {phases[p]}" for p in PHASE_ORDER if phases[p])
            print(f"{name:14s} {len(rows):4d}  {longest:6.1f}s  {failed:6d}  {text} ({where})")
        sanitized = sum(1 for r in self.rows if r["program"].endswith("asan"))
        print(f"{sanitized} of the runs used the sanitizer build; the outputs of "
              f"{getattr(getattr(self, 'guest', None), 'resent', 0)} had to be sent again "
              "(a byte the serial line dropped)")

    def main(self):
        os.makedirs(self.args.work, exist_ok=True)
        qmp_path = os.path.join(self.args.work, "qmp.sock")
        ctl_path = os.path.join(self.args.work, "guest.sock")
        for path in (qmp_path, ctl_path):
            if os.path.exists(path):
                os.unlink(path)
        with open(self.args.qemu_args) as f:
            base = [l.rstrip("\n") for l in f if l.strip()]
        command = ["qemu-system-x86_64"] + base + [
            "-serial", "file:" + os.path.join(self.args.work, "console.log"),
            "-chardev", f"socket,id=ctl,path={ctl_path},server=on,wait=off",
            "-serial", "chardev:ctl",
            "-qmp", f"unix:{qmp_path},server=on,wait=off",
        ] + qemu_drive_args(self.args.cd, self.args.dvd)
        self.log(f"seed {self.args.seed}; booting the guest")
        qemu = subprocess.Popen(command, stdout=open(os.path.join(self.args.work, "qemu.log"), "wb"),
                                stderr=subprocess.STDOUT)
        begun = time.monotonic()
        try:
            deadline = time.monotonic() + 30
            self.qmp = Qmp(qmp_path, deadline)
            self.guest = Guest(ctl_path, deadline)
            self.guest.wait_for("READY", 180)
            self.log(f"guest ready after {time.monotonic() - begun:.0f} s: {self.guest.nodes()}")
            self.machine = Machine(self.qmp, {"cd": self.args.cd, "dvd": self.args.dvd})
            self.baselines()
            for name, kind, phase in self.plan():
                self.one_fault(name, kind, phase)
            self.log(f"dmesg of the guest: {self.guest.dmesg().count(chr(10))} lines")
            self.guest.send("QUIT")
        except Failure as error:
            self.failures.append(f"the test stopped (seed {self.args.seed}): {error}")
            self.log(str(error))
            tail = open(os.path.join(self.args.work, "console.log"), "rb").read()[-2000:]
            self.log("end of the guest console:\n" + tail.decode(errors="replace"))
        finally:
            try:
                qemu.wait(timeout=30)
            except subprocess.TimeoutExpired:
                qemu.kill()
        self.summary()
        for failure in self.failures:
            print("FAILED " + failure)
        print(f"fault-tests: {len(self.rows)} runs in {time.monotonic() - begun:.0f} s, "
              f"{len(self.failures)} failed (seed {self.args.seed})")
        return 1 if self.failures else 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--qemu-args")
    parser.add_argument("--work")
    parser.add_argument("--cli")
    parser.add_argument("--cd")
    parser.add_argument("--dvd")
    parser.add_argument("--expected")
    parser.add_argument("--sanitize", action="store_true")
    parser.add_argument("--runs", type=int, default=64)
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--only", action="append", choices=list(KINDS))
    parser.add_argument("--timeout", type=int, default=300)
    parser.add_argument("--list-kinds", action="store_true")
    args = parser.parse_args()
    if args.list_kinds:
        for name, facts in KINDS.items():
            print(f"{name:14s} drives {', '.join(facts['drives'])}; moments {', '.join(facts['phases'])}")
        return 0
    if args.seed is None:
        args.seed = int(time.time()) % 1000000
    return FaultTest(args).main()


if __name__ == "__main__":
    sys.exit(main())
