#!/usr/bin/env python3
"""Checks that Windows XP can load a Windows executable: every function it imports must be
exported by that Windows version's system DLLs.

usage: check_xp_imports.py [--target 0x501|0x502] EXE...

--target is the NT version: 0x501 Windows XP (32-bit), 0x502 Windows XP x64 and Server 2003.
The export lists are xp-exports/DLL.txt beside this script: one exported function a line, then
the NT versions that have it ("all", "0x600+" for Vista and later, "0x501-0x502", or a single
version), then optional words: ordinal=N, arch=LIST (the machines that have it), noname (only
by ordinal), stub. The lists know NT 5.2 as their base: an entry marked 0x502 alone, or not
marked, is present on every earlier version too; so a function only Server 2003 has passes for
XP. A verdict "missing" is therefore certain, "present" means "not known to be missing".

The image's subsystem version must not exceed the target either (the loader refuses it).
Every imported DLL must be one the lists know. Prints each missing import and ends with
"EXE: N imports missing on NT x.y"; exits 0 when nothing is missing in any file, 1 otherwise,
2 when a file is no PE image.
"""
import argparse
import os
import struct
import sys

EXPORTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "xp-exports")
BASE = 0x502  # the lists' base version
MACHINES = {0x14C: "i386", 0x8664: "x86_64"}
ARCH_WORDS = {"i386": {"i386", "win32"}, "x86_64": {"x86_64", "amd64", "win64"}}


class NotPe(Exception):
    pass


class Image:
    """The parts of a PE file the check needs: machine, subsystem version, imports."""

    def __init__(self, data):
        self.data = data
        if len(data) < 0x40 or data[:2] != b"MZ":
            raise NotPe("no MZ header")
        pe = self.u32(0x3C)
        if data[pe : pe + 4] != b"PE\0\0":
            raise NotPe("no PE signature")
        self.machine, sections, _, _, _, optional_size, _ = struct.unpack_from(
            "<HHIIIHH", data, pe + 4
        )
        optional = pe + 24
        magic = self.u16(optional)
        if magic == 0x10B:
            self.wide = False
            directories = optional + 96
        elif magic == 0x20B:
            self.wide = True
            directories = optional + 112
        else:
            raise NotPe("unknown optional header 0x%x" % magic)
        self.image_base = (
            struct.unpack_from("<Q", data, optional + 24)[0]
            if self.wide
            else self.u32(optional + 28)
        )
        major, minor = struct.unpack_from("<HH", data, optional + 48)
        self.subsystem_version = (major << 8) | minor
        count = self.u32(directories - 4)
        self.directories = [
            struct.unpack_from("<II", data, directories + 8 * i) for i in range(min(count, 16))
        ]
        self.sections = []
        first = optional + optional_size
        for i in range(sections):
            size, address, raw_size, raw = struct.unpack_from("<IIII", data, first + 40 * i + 8)
            self.sections.append((address, max(size, raw_size), raw, raw_size))

    def u16(self, offset):
        return struct.unpack_from("<H", self.data, offset)[0]

    def u32(self, offset):
        return struct.unpack_from("<I", self.data, offset)[0]

    def offset(self, rva):
        for address, size, raw, raw_size in self.sections:
            if address <= rva < address + size and rva - address < raw_size:
                return raw + rva - address
        raise NotPe("address 0x%x lies in no section" % rva)

    def text(self, rva):
        start = self.offset(rva)
        return self.data[start : self.data.index(b"\0", start)].decode("latin-1")

    def names(self, rva):
        """The entries of one import name table: a name, or an ordinal as an int."""
        width, form = (8, "<Q") if self.wide else (4, "<I")
        flag = 1 << (width * 8 - 1)
        at = self.offset(rva)
        while True:
            value = struct.unpack_from(form, self.data, at)[0]
            if value == 0:
                return
            yield value & 0xFFFF if value & flag else self.text((value & 0x7FFFFFFF) + 2)
            at += width

    def imports(self):
        """(dll, name or ordinal) for the ordinary and the delay-loaded imports."""
        found = []
        if len(self.directories) > 1 and self.directories[1][0]:
            at = self.offset(self.directories[1][0])
            while True:
                lookup, _, _, name, thunks = struct.unpack_from("<IIIII", self.data, at)
                if not (lookup or name or thunks):
                    break
                dll = self.text(name)
                found += [(dll, entry) for entry in self.names(lookup or thunks)]
                at += 20
        if len(self.directories) > 13 and self.directories[13][0]:
            at = self.offset(self.directories[13][0])
            while True:
                attributes, name, _, _, lookup, = struct.unpack_from("<IIIII", self.data, at)
                if not name:
                    break
                if not attributes & 1:  # addresses, not relative ones
                    name -= self.image_base
                    lookup -= self.image_base
                dll = self.text(name)
                found += [(dll, entry) for entry in self.names(lookup)]
                at += 32
        return found


def versions(mark):
    if mark == "all":
        return 0, 0xFFFF
    if mark.endswith("+"):
        return int(mark[:-1], 16), 0xFFFF
    if "-" in mark:
        low, high = mark.split("-")
        return int(low, 16), int(high, 16)
    return int(mark, 16), int(mark, 16)


def load_exports(folder):
    """dll -> (by name, by ordinal), each a dict of lists of entries."""
    tables = {}
    for file in sorted(os.listdir(folder)):
        if not file.endswith(".txt"):
            continue
        by_name, by_ordinal = {}, {}
        with open(os.path.join(folder, file)) as lines:
            for line in lines:
                words = line.split()
                if len(words) < 2:
                    continue
                low, high = versions(words[1])
                entry = {"low": 0 if low == BASE else low, "high": high, "arch": None,
                         "noname": "noname" in words[2:]}
                for word in words[2:]:
                    if word.startswith("ordinal="):
                        by_ordinal.setdefault(int(word[8:]), []).append(entry)
                    elif word.startswith("arch="):
                        entry["arch"] = set(word[5:].split(","))
                by_name.setdefault(words[0], []).append(entry)
        tables[file[:-4]] = (by_name, by_ordinal)
    return tables


def present(entries, target, machine):
    return any(
        entry["low"] <= target <= entry["high"]
        and (entry["arch"] is None or entry["arch"] & ARCH_WORDS[machine])
        for entry in entries
    )


def check(path, target, tables):
    """Prints the file's verdict; returns the number of problems."""
    with open(path, "rb") as file:
        image = Image(file.read())
    machine = MACHINES.get(image.machine)
    if machine is None:
        raise NotPe("machine 0x%x is neither i386 nor x86_64" % image.machine)
    problems = []
    if image.subsystem_version > target:
        problems.append("subsystem version %d.%d is above the target"
                        % (image.subsystem_version >> 8, image.subsystem_version & 0xFF))
    for dll, entry in image.imports():
        key = dll.lower().removesuffix(".dll")
        if key not in tables:
            problems.append("%s: a DLL the export lists do not know" % dll)
            continue
        by_name, by_ordinal = tables[key]
        if isinstance(entry, int):
            if not present(by_ordinal.get(entry, []), target, machine):
                problems.append("%s!ordinal %d" % (dll, entry))
        elif not present([e for e in by_name.get(entry, []) if not e["noname"]], target, machine):
            problems.append("%s!%s" % (dll, entry))
    for problem in sorted(set(problems)):
        print("  missing: " + problem)
    print("%s: %d imports missing on NT %d.%d (%s)"
          % (path, len(set(problems)), target >> 8, target & 0xFF, machine))
    return len(set(problems))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("files", nargs="+", metavar="EXE")
    parser.add_argument("--target", default="0x501", type=lambda value: int(value, 16))
    args = parser.parse_args()
    tables = load_exports(EXPORTS)
    missing = 0
    for path in args.files:
        try:
            missing += check(path, args.target, tables)
        except (NotPe, OSError, struct.error, ValueError) as error:
            print("%s: cannot be read as a PE image: %s" % (path, error))
            return 2
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
