#!/usr/bin/env python3
"""Checks the laid-out executable: the functions of the link order file that it still has sit
in that order, and its unwind table (.pdata) is sorted by address without overlaps, as the
system's unwinder needs for exceptions and crash reports once the functions are reordered.
Usage: link_order_check.py NM PARLENZA_EXE PARLENZA_DEBUG LINK_ORDER_TXT"""
import struct
import subprocess
import sys


def pdata_problems(exe):
    data = open(exe, "rb").read()
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    sections = struct.unpack_from("<H", data, pe + 6)[0]
    optional = struct.unpack_from("<H", data, pe + 20)[0]
    table = pe + 24 + optional
    for i in range(sections):
        name, vsize, _va, _raw_size, raw = struct.unpack_from("<8sIIII", data, table + 40 * i)
        if name.rstrip(b"\0") != b".pdata":
            continue
        problems, prev_end = 0, 0
        for j in range(vsize // 12):
            begin, end, _unwind = struct.unpack_from("<III", data, raw + 12 * j)
            if begin < prev_end or end < begin:
                problems += 1
            prev_end = end
        return vsize // 12, problems
    return 0, 0


def main():
    nm, exe, debug, order_file = sys.argv[1:5]
    entries, problems = pdata_problems(exe)
    ok = True
    if entries == 0 or problems:
        print("unwind table: %d entries, %d out of order or overlapping" % (entries, problems))
        ok = False

    addresses = {}
    for line in subprocess.run([nm, "--defined-only", debug], capture_output=True, text=True, check=True).stdout.split("\n"):
        parts = line.split()
        if len(parts) == 3 and parts[1] in "tT" and parts[2].startswith(".text"):  # the functions' sections
            addresses.setdefault(parts[2], []).append(int(parts[0], 16))
    placed = []
    for line in open(order_file):
        line = line.strip()
        if line.startswith(".text"):
            found = addresses.get(line)
            if found and len(found) == 1:  # a section name used twice cannot be told apart
                placed.append((found[0], line))
    descending = [b for a, b in zip(placed, placed[1:]) if b[0] < a[0]]
    print("%d functions of the order file placed, %d out of order; unwind table: %d entries"
          % (len(placed), len(descending), entries))
    if len(placed) < 100 or descending:
        for _, name in descending[:10]:
            print("out of order:", name)
        ok = False
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
