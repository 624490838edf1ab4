#!/usr/bin/env python3
"""Fills a mounted volume with many small files and deletes some of them.

    make_many_files.py MOUNT FILES DELETE_EVERY

Writes FILES files in folders of 1000 (one in five of 8 KiB, the rest of
200 bytes, so most live inside their MFT record), then deletes every
DELETE_EVERY-th file. Prints the number of deleted files.
"""
import os
import sys


def main():
    mount, files, every = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    small = os.urandom(200)
    large = os.urandom(8192)
    paths = []
    for i in range(files):
        folder = os.path.join(mount, f"dir{i // 1000:04d}")
        if i % 1000 == 0:
            os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, f"file{i:06d}.dat")
        with open(path, "wb") as out:
            out.write(large if i % 5 == 0 else small)
        paths.append(path)
    os.sync()
    deleted = 0
    for i in range(0, files, every):
        os.unlink(paths[i])
        deleted += 1
    os.sync()
    print(deleted)


if __name__ == "__main__":
    main()
