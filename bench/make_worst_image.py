#!/usr/bin/env python3
"""Writes an image for the deep scan's worst case: every sector begins with the
start of one format whose end is searched for, and no end follows.

    make_worst_image.py IMAGE SIZE_MIB {zip,pdf,rtf,zeros}
"""
import sys

HEADS = {
    "zip": (b"PK\x03\x04\x14\x00" + bytes(24), b"\x00"),
    "pdf": (b"%PDF-1.4\n", b" "),
    "rtf": (b"{\\rtf1\\ansi ", b"a"),
}


def main():
    path, size_mib, kind = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    if kind == "zeros":
        sector = bytes(512)
    else:
        head, fill = HEADS[kind]
        sector = head + fill * (512 - len(head))
    chunk = sector * 2048  # 1 MiB
    with open(path, "wb") as out:
        for _ in range(size_mib):
            out.write(chunk)


if __name__ == "__main__":
    main()
