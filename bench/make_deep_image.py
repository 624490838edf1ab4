#!/usr/bin/env python3
"""Makes a raw image for the deep-scan benchmark.

    make_deep_image.py IMAGE SIZE_MIB BIG_MIB

Random bytes, with one sample file of each carved format (from the test
fixture script) every 64 MiB at sector boundaries, and one WAV file of
BIG_MIB MiB in the middle: the largest file the scan recovers. Prints the
number of files placed.
"""
import os
import random
import struct
import subprocess
import sys
import tempfile

MIB = 1 << 20


def main():
    image, size_mib, big_mib = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    fixtures = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fixtures")
    with tempfile.TemporaryDirectory() as samples_dir:
        subprocess.run([sys.executable, os.path.join(fixtures, "make_deep_files.py"), samples_dir],
                       check=True)
        samples = [open(os.path.join(samples_dir, n), "rb").read()
                   for n in sorted(os.listdir(samples_dir))]
    rng = random.Random(5)
    placed = 0
    big_at = size_mib // 2  # the WAV's samples are the random bytes after its header
    with open(image, "wb") as out:
        for mib in range(size_mib):
            block = bytearray(os.urandom(MIB))
            # No sample inside the big file: it would be part of its content.
            if mib % 64 == 1 and not big_at <= mib < big_at + big_mib:
                at = 4096
                for data in samples:
                    block[at:at + len(data)] = data
                    at = (at + len(data) + 511) // 512 * 512 + 512 * rng.randint(1, 8)
                    placed += 1
            if mib == big_at:
                data_len = big_mib * MIB - 44
                block[0:44] = (b"RIFF" + struct.pack("<I", 36 + data_len) + b"WAVEfmt " +
                               struct.pack("<IHHIIHH", 16, 1, 2, 44100, 176400, 4, 16) +
                               b"data" + struct.pack("<I", data_len))
                placed += 1
            out.write(block)
    print(placed)


if __name__ == "__main__":
    main()
