#!/usr/bin/env python3
"""Writes an image for the deep scan's worst case: every sector begins with the
start of one format whose end is searched for, and no end follows.

    make_worst_image.py IMAGE SIZE_MIB {zip,pdf,rtf,flac,ole2,zeros}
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


def crc8(data):
    crc = 0
    for byte in data:
        crc ^= byte
        for _ in range(8):
            crc = ((crc << 1) ^ 0x07) & 0xFF if crc & 0x80 else (crc << 1) & 0xFF
    return crc


def crc16(data):
    crc = 0
    for byte in data:
        crc ^= byte << 8
        for _ in range(8):
            crc = ((crc << 1) ^ 0x8005) & 0xFFFF if crc & 0x8000 else (crc << 1) & 0xFFFF
    return crc


def flac_sector():
    """A FLAC stream of no stated sample count whose one verbatim frame runs on
    to the next sector's frame, its CRCs holding: every start's frame walk
    runs on through the frames of all the sectors after it."""
    sector = bytearray(512)
    sector[0:8] = b"fLaC\x80\x00\x00\x22"
    sector[18:22] = b"\x0A\xC4\x40\x70"  # 44.1 kHz, one channel, 8 bits, no count
    frame = b"\xFF\xF8\x70\x02\x00\x01\xF4"  # 501 samples
    sector[42:49] = frame
    sector[49] = crc8(frame)
    sector[50] = 0x02  # verbatim
    crc = crc16(bytes(sector[42:]) + bytes(sector[:40]))
    sector[40:42] = crc.to_bytes(2, "big")
    return bytes(sector)


def ole2_sector():
    """An OLE2 header whose 109 FAT sectors lie far ahead of it."""
    sector = bytearray(512)
    sector[0:8] = b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"
    sector[0x18:0x22] = b"\x3E\x00\x03\x00\xFE\xFF\x09\x00\x06\x00"
    sector[0x2C:0x30] = (109).to_bytes(4, "little")
    for i in range(109):
        sector[0x4C + 4 * i:0x50 + 4 * i] = (14000 + 1000 * i).to_bytes(4, "little")
    return bytes(sector)


HEADS["flac"] = (flac_sector(), b"")
HEADS["ole2"] = (ole2_sector(), b"")


def rtfbin_sector():
    """An RTF start whose binary data runs on over the next sector's start:
    every start but the first lies inside another's binary data."""
    head = b"{\\rtf1\\bin500 "
    return head + bytes(512 - len(head))


HEADS["rtfbin"] = (rtfbin_sector(), b"")


if __name__ == "__main__":
    main()
