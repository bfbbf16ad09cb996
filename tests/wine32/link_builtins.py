#!/usr/bin/env python3
"""Replaces the files of a new Wine prefix that are copies of Wine's own modules by symbolic
links to those modules, so that the prefix the host keeps is about 13 MB instead of 590 MB.

    link_builtins.py PREFIX MODULE_FOLDER

Wine's first start copies every module of MODULE_FOLDER (for 32-bit Wine
/usr/lib/i386-linux-gnu/wine/i386-windows) into the prefix's system folders. A copy is only
replaced when its name (in any case) and every byte equal the module's; Wine then follows the
link to the same bytes. The host's root file system is the guest's, so the links hold in both;
the prefix is kept per Wine version, so the modules they point to do not change under them.
"""
import filecmp
import os
import sys


def main() -> int:
    if len(sys.argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    prefix, module_folder = sys.argv[1], sys.argv[2]
    modules = {name.lower(): os.path.join(module_folder, name) for name in os.listdir(module_folder)}
    linked = 0
    saved = 0
    for folder, _, files in os.walk(os.path.join(prefix, "drive_c")):
        for name in files:
            path = os.path.join(folder, name)
            module = modules.get(name.lower())
            if module is None or os.path.islink(path):
                continue
            size = os.path.getsize(path)
            if size != os.path.getsize(module) or not filecmp.cmp(path, module, shallow=False):
                continue
            os.unlink(path)
            os.symlink(module, path)
            linked += 1
            saved += size
    print(f"prefix: {linked} copies of Wine's modules made links ({saved // 1048576} MB)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
