#!/usr/bin/env python3
"""Checks that a Windows program carries the large-address-aware flag in its
PE file header (IMAGE_FILE_LARGE_ADDRESS_AWARE, 0x0020 of Characteristics).

  pe_flags.py <program.exe>
Exit 0 when the flag is set, 1 when it is not or the file is no PE image.
"""
import struct
import sys

LARGE_ADDRESS_AWARE = 0x0020
MACHINES = {0x014C: "i386", 0x8664: "x86-64"}


def main() -> int:
    path = sys.argv[1]
    with open(path, "rb") as f:
        head = f.read(4096)
    if len(head) < 64 or head[:2] != b"MZ":
        print(f"{path}: not an MZ image")
        return 1
    pe = struct.unpack_from("<I", head, 0x3C)[0]
    if pe + 24 > len(head) or head[pe:pe + 4] != b"PE\0\0":
        print(f"{path}: no PE header")
        return 1
    machine, characteristics = struct.unpack_from("<H", head, pe + 4)[0], struct.unpack_from("<H", head, pe + 22)[0]
    aware = bool(characteristics & LARGE_ADDRESS_AWARE)
    print(f"{path}: {MACHINES.get(machine, hex(machine))}, characteristics {characteristics:#06x}, "
          f"large-address-aware {'yes' if aware else 'NO'}")
    return 0 if aware else 1


sys.exit(main())
