#!/usr/bin/env python3
"""Writes an image for the deep scan's worst case: every sector begins with the
start of one format, and each start's walk runs on through the sectors after
it (a length, chunk, block or frame that ends inside a later sector where the
next one fits) or its end is searched for, and no end follows.

    make_worst_image.py IMAGE SIZE_MIB KIND

KIND is zeros or one of KINDS below.
"""
import struct
import sys
import zlib

SECTOR = 512


def repeat(sector, sectors):
    return bytearray(bytes(sector) * sectors)


def plain(head, fill, sectors):
    """A start and bytes that hold no end."""
    return repeat(head + fill * (SECTOR - len(head)), sectors)


def crc32(data):
    return zlib.crc32(bytes(data)) & 0xFFFFFFFF


def forge_crc(data, at, want):
    """Sets the four bytes at |at| so that the CRC-32 of |data| is |want| (the
    CRC is affine in them: the 32 bits are solved for over GF(2))."""
    data[at:at + 4] = bytes(4)
    base = crc32(data)
    rows = []
    for bit in range(32):
        data[at + bit // 8] = 1 << (bit % 8)
        rows.append((crc32(data) ^ base) | 1 << (32 + bit))
        data[at + bit // 8] = 0
    for out in range(32):
        pivot = next(r for r in range(out, 32) if rows[r] >> out & 1)
        rows[out], rows[pivot] = rows[pivot], rows[out]
        for r in range(32):
            if r != out and rows[r] >> out & 1:
                rows[r] ^= rows[out]
    bits = 0
    need = want ^ base
    for out in range(32):
        if need >> out & 1:
            bits ^= rows[out] >> 32
    data[at:at + 4] = struct.pack("<I", bits)


def crc_msb(data, width, poly, init=0):
    """A CRC of |width| bits, most significant bit first, no final xor."""
    top, mask = 1 << (width - 1), (1 << width) - 1
    crc = init
    for byte in data:
        crc ^= byte << (width - 8)
        for _ in range(8):
            crc = ((crc << 1) ^ poly) & mask if crc & top else (crc << 1) & mask
    return crc


def jpeg(sectors):
    # An APP1 of 65,534 bytes ending where the APP1 128 sectors on begins.
    return plain(b"\xFF\xD8\xFF\xE1\xFF\xFE", b"\0", sectors)


def png(sectors):
    # The chunk after the header ends just past the next sector's header (its
    # CRC made to be that header's).
    s = bytearray(SECTOR)
    s[0:29] = b"\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR\0\0\0\x01\0\0\0\x01\x08\0\0\0\0"
    s[29:33] = struct.pack(">I", crc32(s[12:29]))
    s[33:41] = b"\0\0\x01\xF4tEXt"
    chunk = bytearray(s[37:]) + s[:29]
    forge_crc(chunk, 4, crc32(s[12:29]))
    s[41:45] = chunk[4:8]
    return repeat(s, sectors)


def gif(sectors):
    # A comment's sub-blocks run on to the next sector's first sub-block.
    s = bytearray(SECTOR)
    s[0:15] = b"GIF89a\1\0\1\0\0\0\0\x21\xFE"
    s[15] = 255
    s[271] = 255
    return repeat(s, sectors)


def bmp(sectors):
    # A header whose stated size runs past the volume.
    head = (b"BM" + struct.pack("<IIII", 0xFFFFFFF0, 0, 54, 40) +
            struct.pack("<iiHHI", 1, 1, 1, 24, 0))
    return plain(head, b"\0", sectors)


def tiff(sectors):
    # Strip offsets and byte counts (1,000 each) that lie in the sectors after.
    head = b"II*\0" + struct.pack("<IH", 8, 4)
    for tag, kind, count, value in ((256, 4, 1, 1), (257, 4, 1, 1), (273, 4, 1000, 600),
                                    (279, 4, 1000, 4600)):
        head += struct.pack("<HHII", tag, kind, count, value)
    return plain(head + struct.pack("<I", 0), b"\x01", sectors)


def tiff_arrays(values, sectors):
    # Strip and tile offsets and byte counts: four arrays of |values| longs
    # at the next sector.
    head = b"II*\0" + struct.pack("<IH", 8, 6)
    for tag, kind, count, value in ((256, 3, 1, 1), (257, 3, 1, 1), (273, 4, values, 512),
                                    (279, 4, values, 512), (324, 4, values, 512),
                                    (325, 4, values, 512)):
        head += struct.pack("<HHII", tag, kind, count, value)
    return plain(head + struct.pack("<I", 0), b"\0", sectors)


def riff(form, first, sectors):
    # A chunk that runs on to the next sector's chunk; the form's size ends it
    # a byte short of the volume's end.
    v = bytearray(sectors * SECTOR)
    for k in range(sectors):
        at = k * SECTOR
        size = len(v) - at - 9
        v[at:at + 20] = b"RIFF" + struct.pack("<I", size) + form + first + struct.pack("<I", 504)
    return v


def mp3(sectors):
    # An ID3v2 tag whose size takes it to a frame of one chain of frames (365
    # or 417 bytes, no header touching a tag) running past the volume's end.
    v = bytearray(sectors * SECTOR)
    near_tag = lambda at: at % SECTOR < 10 or at % SECTOR >= 508
    frames = []
    at = 10
    while at < len(v):
        frames.append(at)
        shorter = near_tag(at + 417)
        v[at:at + 4] = bytes([0xFF, 0xFB, 0x80 if shorter else 0x90, 0])
        at += 365 if shorter else 417
    f = 0
    for k in range(sectors):
        while frames[f] < k * SECTOR + 10:
            f += 1
        size = frames[f] - k * SECTOR - 10
        v[k * SECTOR:k * SECTOR + 10] = bytes(
            [0x49, 0x44, 0x33, 3, 0, 0, size >> 21 & 0x7F, size >> 14 & 0x7F, size >> 7 & 0x7F,
             size & 0x7F])
    return v


def flac(sectors):
    # STREAMINFO that states no sample count, then a verbatim frame
    # that runs on to the next sector's first frame, its CRC-16 holding.
    s = bytearray(SECTOR)
    s[0:8] = b"fLaC\x80\0\0\x22"
    s[18:22] = b"\x0A\xC4\x40\x70"  # no total sample count
    s[42:49] = b"\xFF\xF8\x70\x02\x00\x01\xF4"
    s[49] = crc_msb(s[42:49], 8, 0x07)
    s[50] = 0x02
    covered = s[42:] + s[:40]
    s[40:42] = struct.pack(">H", crc_msb(covered, 16, 0x8005))
    return repeat(s, sectors)


def ogg(sectors):
    # An opening page, then a page of its stream running on to just past the
    # next sector's opening page.
    def page(flags, lacing):
        p = bytearray(27)
        p[0:4] = b"OggS"
        p[5] = flags
        p[14] = 7
        p[26] = len(lacing)
        p += bytes(lacing) + bytes(sum(lacing))
        return p

    def seal(p):
        p[22:26] = struct.pack("<I", crc_msb(p, 32, 0x04C11DB7))

    opening = page(0x02, [30])
    seal(opening)
    data = page(0x00, [255, 228])
    data[len(data) - len(opening):] = opening
    seal(data)
    return repeat(opening + data[:len(data) - len(opening)], sectors)


def ole2_early(sectors):
    # Headers listing 109 FAT sectors, the last far ahead and not marked as
    # the FAT's own there: each fails at the first FAT sector it reads.
    h = bytearray(ole2(1))
    for i in range(109):
        struct.pack_into("<I", h, 0x4C + 4 * i, 0x100 + i if i < 108 else 13900)
    return repeat(h, sectors)


def ole2(sectors):
    # A header whose FAT sectors lie far ahead.
    h = bytearray(SECTOR)
    h[0:8] = b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"
    h[0x18:0x22] = struct.pack("<HHHHH", 0x3E, 3, 0xFFFE, 9, 6)
    h[0x2C:0x34] = struct.pack("<II", 109, 0)
    h[0x38:0x44] = struct.pack("<III", 4096, 0xFFFFFFFE, 0)
    h[0x44:0x4C] = struct.pack("<II", 0xFFFFFFFE, 0)
    for i in range(109):
        struct.pack_into("<I", h, 0x4C + 4 * i, 0x4000 + i * 0x100)
    return repeat(h, sectors)


def zip_member(name, data=b""):
    return (b"PK\3\4" + struct.pack("<HHHHHIIIHH", 20, 0, 0, 0, 0, crc32(data), len(data),
                                    len(data), len(name), 0) + name + data)


def mp4(sectors):
    # A file-type box as long as the sector: the boxes run on to the end.
    return plain(b"\0\0\x02\0ftypisom\0\0\0\0", b"\0", sectors)


def mkv(sectors):
    # A segment whose first child (a void element) runs on to the next
    # sector's first child; its size ends it a byte short of the volume's end.
    v = bytearray(sectors * SECTOR)
    for k in range(sectors):
        at = k * SECTOR
        size = len(v) - at - 24 - 1
        v[at:at + 16] = b"\x1A\x45\xDF\xA3\x87\x42\x82\x84webm\x18\x53\x80\x67"
        v[at + 16] = 0x01
        v[at + 17:at + 24] = size.to_bytes(7, "big")
        v[at + 24:at + 27] = b"\xEC\x41\xFD"
    return v


def flv(sectors):
    # A tag whose data runs into the next sector.
    return plain(b"FLV\x01\x05\0\0\0\x09\0\0\0\0" + b"\x08\0\x01\xF1" + bytes(7), b"\0",
                 sectors)


def flv_script(sectors):
    # A metadata tag of 8 MiB (half the volume when smaller) with no
    # "filesize", its previous-tag size holding.
    size = min(8 << 20, sectors * SECTOR // 2) - 28
    s = bytearray(SECTOR)
    s[0:14] = b"FLV\x01\x05\0\0\0\x09\0\0\0\0\x12"
    s[14:17] = size.to_bytes(3, "big")
    s[508:512] = struct.pack(">I", size + 11)
    return repeat(s, sectors)


def rar(sectors):
    # After the main header a block of 501 bytes of data: the walk runs on
    # through the same blocks of all the sectors after it.
    s = bytearray(SECTOR)
    s[0:7] = b"Rar!\x1A\x07\x00"
    s[7:20] = bytes([0, 0, 0x73, 0, 0, 13, 0, 0, 0, 0, 0, 0, 0])
    s[20:31] = bytes([0, 0, 0x7A, 0x00, 0x80, 11, 0, 0xF5, 0x01, 0, 0])
    for at in (7, 20):
        size = s[at + 5]
        s[at:at + 2] = struct.pack("<H", crc32(s[at + 2:at + size]) & 0xFFFF)
    return repeat(s, sectors)


def sevenzip(sectors):
    # A start header naming a next header that runs to the volume's end,
    # whose CRC does not hold.
    v = bytearray(b"\x55" * (sectors * SECTOR))
    for k in range(sectors):
        at = k * SECTOR
        size = len(v) - at - 32
        v[at:at + 8] = b"7z\xBC\xAF\x27\x1C\x00\x04"
        v[at + 12:at + 32] = struct.pack("<QQI", 0, size, 0)
        v[at + 8:at + 12] = struct.pack("<I", crc32(v[at + 12:at + 32]))
    return v


def gzip(sectors):
    # A stored block, not the last, that ends where the next sector's begins.
    head = b"\x1F\x8B\x08\0\0\0\0\0\0\x03" + b"\0" + struct.pack("<HH", 507, 507 ^ 0xFFFF)
    return plain(head, b"\0", sectors)


def gzip_meeting(sectors):
    # The stored blocks chain from sector to sector; all streams meet in the
    # last sector at a final block that copies 258 bytes from 30,000 back.
    v = gzip(sectors)
    bits = [1, 1, 0]  # the last block, fixed codes
    bits += [int(b) for b in format(0xC5, "08b")]  # length 258
    bits += [int(b) for b in format(29, "05b")]  # distance 24,577 and 13 bits
    bits += [(30000 - 24577) >> i & 1 for i in range(13)]
    bits += [0] * 7  # end of block
    block = bytearray((len(bits) + 7) // 8)
    for i, b in enumerate(bits):
        block[i // 8] |= b << (i % 8)
    at = len(v) - SECTOR + 10
    v[at:] = bytes(len(v) - at)
    v[at:at + len(block)] = block
    return v


def box(kind, body):
    return struct.pack(">I", 8 + len(body)) + kind + body


def mp4_shared_tables(sectors, tables):
    # A file-type box at every sector of the first half, each running on to
    # the next; one movie box fills the second half with |tables| chunk
    # tables whose entries all point inside: every start reads them all.
    v = bytearray(sectors * SECTOR)
    half = len(v) // 2
    for k in range(half // SECTOR):
        v[k * SECTOR:k * SECTOR + 16] = b"\0\0\x02\0ftypisom\0\0\0\0"
    room = len(v) - half - 8
    if tables == 1:
        count = (room - 8 * 4 - 16 - 8) // 4
        stco = struct.pack(">I", 16 + 4 * count) + b"stco" + bytes(4) + struct.pack(">I", count)
        inner = box(b"trak", box(b"mdia", box(b"minf", box(b"stbl", stco + bytes(4 * count)))))
    else:
        small = box(b"trak", box(b"stco", bytes(4) + struct.pack(">I", 1) + bytes(4)))
        inner = small * min(tables, (room - 8) // len(small))
    moov = box(b"moov", inner)
    moov += box(b"free", bytes(len(v) - half - len(moov) - 8))
    v[half:] = moov
    return v


def pdf_eofs(sectors):
    # A header, a startxref that names no table and an end in every sector:
    # every start may end at every later end.
    return plain(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\nstartxref\n1\n%%EOF\n", b" ", sectors)


def riff_to_end(form, first, sectors, last=b""):
    # A form at every sector, each reaching the volume's end exactly, its
    # chunks running on from sector to sector; |last| in the last sector.
    v = bytearray(sectors * SECTOR)
    for k in range(sectors):
        at = k * SECTOR
        size = len(v) - at - 8
        v[at:at + 20] = b"RIFF" + struct.pack("<I", size) + form + first + struct.pack("<I", 504)
    if last:
        at = len(v) - SECTOR + 20
        v[at:at + len(last)] = last
    return v


def zip64_overlapping(sectors):
    # A member at every sector of the first half; then one run of central
    # directory entries; then, for each start, a ZIP64 end record, its
    # locator and an end record whose directory begins at that run and ends
    # at the record: every start's directory walk reads the whole run.
    v = plain(zip_member(b"a"), b"\0", sectors)
    half = len(v) // 2
    starts = half // SECTOR
    trio = 56 + 20 + 22
    tail = len(v) - starts * trio
    entry = (b"PK\1\2" + struct.pack("<HHHHHHIIIHHHHHII", 20, 20, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0,
                                        0, 0, 0, 0) + b"a")
    count = (tail - half) // len(entry)
    v[half:half + count * len(entry)] = entry * count
    for k in range(starts):
        start = k * SECTOR
        at = tail + k * trio
        record = (b"PK\6\6" + struct.pack("<QHHIIQQQQ", 44, 45, 45, 0, 0, count + 1000,
                                           count + 1000, at - half, half - start))
        locator = b"PK\6\7" + struct.pack("<IQI", 0, at - start, 1)
        eocd = b"PK\5\6" + struct.pack("<HHHHIIH", 0, 0, 0xFFFF, 0xFFFF, 0xFFFFFFFF,
                                         0xFFFFFFFF, 0)
        v[at:at + trio] = record + locator + eocd
    return v


def gzip_copying_back(sectors):
    # Stored blocks chain from sector to sector; at every block boundary of
    # the inflater a fixed block copies 100 bytes back, then the stored
    # chain goes on: no stream ever ends.
    v = gzip(sectors)
    bits = [0, 1, 0]  # not the last block, fixed codes
    bits += [int(b) for b in format(0b0010100 + 0, "07b")]  # length code 265..: 11-12
    bits += [0]  # extra bit of the length
    bits += [int(b) for b in format(13, "05b")]  # distance 97-128, 5 extra bits
    bits += [3 >> i & 1 for i in range(5)]  # distance 100
    bits += [0] * 7  # end of block
    block = bytearray((len(bits) + 7) // 8 + 5)
    for i, b in enumerate(bits):
        block[i // 8] |= b << (i % 8)
    for at in range(1 << 16, len(v), 1 << 16):
        v[at + 10:at + 10 + len(block)] = block
    return v


KINDS = {
    "jpeg": jpeg,
    "png": png,
    "gif": gif,
    "bmp": bmp,
    "tiff": tiff,
    "tiff64k": lambda n: tiff_arrays(1 << 16, n),
    "tiff1m": lambda n: tiff_arrays(1 << 20, n),
    "webp": lambda n: riff(b"WEBP", b"VP8 ", n),
    "mp3": mp3,
    "wav": lambda n: riff(b"WAVE", b"data", n),
    "flac": flac,
    "ogg": ogg,
    "pdf": lambda n: plain(b"%PDF-1.4\n", b" ", n),
    "ole2": ole2,
    "ole2hdr": ole2_early,
    "ooxml": lambda n: plain(zip_member(b"[Content_Types].xml"), b"\0", n),
    "odf": lambda n: plain(zip_member(b"mimetype", b"application/vnd.oasis.opendocument.text"),
                           b"\0", n),
    "rtf": lambda n: plain(b"{\\rtf1\\ansi ", b"a", n),
    "mp4": mp4,
    "avi": lambda n: riff(b"AVI ", b"JUNK", n),
    "mkv": mkv,
    "flv": flv,
    "flvmeta": flv_script,
    "zip": lambda n: plain(b"PK\x03\x04\x14\x00" + bytes(24), b"\0", n),
    "rar": rar,
    "7z": sevenzip,
    "gzip": gzip,
    "gzmeet": gzip_meeting,
    "rtfbin": lambda n: plain(b"{\\rtf1\\bin500 ", b"\0", n),
    "mp4stco": lambda n: mp4_shared_tables(n, 1),
    "mp4tables": lambda n: mp4_shared_tables(n, 140000),
    "pdfeof": pdf_eofs,
    "webpend": lambda n: riff_to_end(b"WEBP", b"VP8 ", n),
    "wavfmt": lambda n: riff_to_end(b"WAVE", b"data", n, b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, 8000, 16000, 2, 16)),
    "zip64": zip64_overlapping,
    "gzback": gzip_copying_back,
}


def main():
    path, size_mib, kind = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    sectors = size_mib * 2048
    image = bytes(sectors * SECTOR) if kind == "zeros" else KINDS[kind](sectors)
    with open(path, "wb") as out:
        out.write(image)


if __name__ == "__main__":
    main()
