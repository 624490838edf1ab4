#!/usr/bin/env python3
"""Writes the seed corpus of every fuzz target to fuzz/corpus/<name>/.

The seeds are small, hand-made inputs: a few well-formed ones that reach deep
into each parser and a few broken ones (short headers, lengths of 0xFFFFFFFF).
Run it again after changing it; the files are kept in the repository.
"""
import os
import struct

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def write(target, name, data):
    folder = os.path.join(ROOT, target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("utf-8")
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def u16(v): return struct.pack("<H", v & 0xFFFF)
def u32(v): return struct.pack("<I", v & 0xFFFFFFFF)
def u64(v): return struct.pack("<Q", v & 0xFFFFFFFFFFFFFFFF)


def put(buf, at, raw):
    buf[at:at + len(raw)] = raw


# ---- container files ---------------------------------------------------------

def container(payload, key=0x5A, total=None, offset=80, length=None, method=1):
    header = bytearray(80)
    put(header, 0, b"VKQD")
    put(header, 4, u32(80))
    put(header, 24, u32(80 + len(payload) if total is None else total))
    put(header, 36, u32(offset))
    put(header, 40, u32(len(payload) if length is None else length))
    put(header, 44, u32(method))
    put(header, 48, u32(key))
    return bytes(header) + bytes(b ^ key for b in payload)


EXT_XML = (b'<?xml version="1.0" encoding="utf-8"?>\n<Format><Image><Ext>jpg</Ext>'
           b'<Ext>PNG</Ext></Image><Video><Ext>mp4</Ext></Video><Audio><Ext>mp3</Ext>'
           b'</Audio><Archiver><Ext>zip</Ext></Archiver><Document><Ext>doc</Ext>'
           b'<Ext>jpg</Ext></Document></Format>')


def datlib_seeds():
    write("datlib", "extension_table.dat", container(EXT_XML))
    write("datlib", "empty_payload.dat", container(b""))
    write("datlib", "text_with_nul.dat", container(b"abc\x00def", key=0))
    write("datlib", "length_ffffffff.dat", container(b"xyz", length=0xFFFFFFFF))
    write("datlib", "offset_ffffffff.dat", container(b"xyz", offset=0xFFFFFFFF))
    write("datlib", "total_ffffffff.dat", container(b"xyz", total=0xFFFFFFFF))
    write("datlib", "offset_past_end.dat", container(b"xyz", offset=82, length=2))
    write("datlib", "payload_is_header.dat", container(b"", total=80, offset=0, length=80))
    write("datlib", "payload_in_header_zeros.dat", container(b"xyz", offset=52, length=31))
    write("datlib", "unknown_method.dat", container(b"xyz", method=2))
    write("datlib", "broken_xml.dat", container(b"<Format><Image><Ext>jpg</Image>"))


# ---- text and INI files --------------------------------------------------------

INI = ("[General]\r\nLanguage = 2052\r\nPath=C:\\Users\\x ## not a comment\r\n"
       "# a comment\r\n\r\n[Window] trailing\r\nWidth=800\r\nKEY=Value=with=equals\r\n"
       "novalue\r\n[]\r\nafter=empty section\r\n")


def text_seeds():
    write("text", "plain.ini", INI)
    write("text", "utf8_bom.ini", b"\xef\xbb\xbf" + "[节]\n键=值\n".encode("utf-8"))
    write("text", "utf16le_bom.ini", b"\xff\xfe" + INI.encode("utf-16-le"))
    write("text", "utf16be_bom.ini", b"\xfe\xff" + INI.encode("utf-16-be"))
    write("text", "utf16le_no_bom.ini", "[a]\nb=c\n".encode("utf-16-le"))
    write("text", "lone_cr_and_lf.ini", "\r\r\n\n[s]\rk=v\n\r=\r[x\n")
    write("text", "binary.bin", bytes(range(256)))
    write("text", "half_bom.txt", b"\xef\xbbabc\n")
    write("text", "odd_utf16.ini", b"\xff\xfe[\x00a\x00]")


# ---- XML lists --------------------------------------------------------------

def xml_seeds():
    write("xml", "index.xml",
          '<?xml version="1.0" encoding="utf-8"?>\n<Languager>\n'
          '<Item><Discription>Chinese</Discription><Display>简体中文</Display>'
          '<File>zh-CN.xml</File><LangId> 2052 </LangId></Item>\n'
          '<Item><Display>English</Display><File>en.xml</File><LangId>1033x</LangId></Item>\n'
          '<!-- comment --><Other/></Languager>\n')
    write("xml", "translations.xml",
          '<Languager><Item><File>x</File><LangId>7</LangId></Item>'
          '<Translation id="1">One</Translation><Translation id="1">Again</Translation>'
          '<Translation>no id</Translation><Translation id="&amp;">&lt;&#x4E2D;</Translation>'
          '</Languager>')
    write("xml", "extension_table.xml", EXT_XML)
    write("xml", "unclosed.xml", "<Languager><Item><LangId>1</LangId>")
    write("xml", "nested.xml", "<Format>" + "<Image>" * 40 + "<Ext>a</Ext>" + "</Image>" * 40 +
          "</Format>")
    write("xml", "cdata.xml", "<Format><Image><Ext><![CDATA[jpg]]></Ext></Image></Format>")


# ---- NTFS records and volumes ------------------------------------------------

class Record:
    """An MFT record with its attributes; build() applies the update sequence."""

    def __init__(self, size=1024, flags=0):
        self.b = bytearray(size)
        put(self.b, 0, b"FILE")
        put(self.b, 4, u16(0x30))
        put(self.b, 6, u16(1 + size // 512))
        put(self.b, 0x10, u16(1))
        put(self.b, 0x14, u16(0x38))
        put(self.b, 0x16, u16(flags))
        put(self.b, 0x1C, u32(size))
        self.at = 0x38
        self.next_id = 0

    def _begin(self, type_, length, nonresident, name, name_offset, id_):
        a = self.at
        put(self.b, a, u32(type_))
        put(self.b, a + 4, u32(length))
        self.b[a + 8] = 1 if nonresident else 0
        self.b[a + 9] = len(name)
        put(self.b, a + 0x0A, u16(name_offset if name else 0))
        put(self.b, a + 0x0E, u16(id_))
        put(self.b, a + name_offset, name.encode("utf-16-le"))
        self.at += length
        return a

    def resident(self, type_, value, name="", id_=None):
        value_offset = (0x18 + 2 * len(name) + 7) & ~7
        length = (value_offset + len(value) + 7) & ~7
        id_ = self.next_id if id_ is None else id_
        self.next_id += 1
        a = self._begin(type_, length, False, name, 0x18, id_)
        put(self.b, a + 0x10, u32(len(value)))
        put(self.b, a + 0x14, u16(value_offset))
        put(self.b, a + value_offset, value)
        return self

    def nonresident(self, type_, runs, size, name="", id_=None):
        run_offset = (0x40 + 2 * len(name) + 7) & ~7
        length = (run_offset + len(runs) + 7) & ~7
        id_ = self.next_id if id_ is None else id_
        self.next_id += 1
        a = self._begin(type_, length, True, name, 0x40, id_)
        put(self.b, a + 0x20, u16(run_offset))
        put(self.b, a + 0x28, u64(size))
        put(self.b, a + 0x30, u64(size))
        put(self.b, a + 0x38, u64(size))
        put(self.b, a + run_offset, runs)
        return self

    def std_info(self):
        return self.resident(0x10, u64(0x01D0000000000000) + u64(0x01D0000000000001) + bytes(32))

    def file_name(self, name, parent, namespace=1):
        v = bytearray(0x42) + name.encode("utf-16-le")
        put(v, 0, u64(parent | (1 << 48)))
        v[0x40] = len(name)
        v[0x41] = namespace
        return self.resident(0x30, bytes(v))

    def build(self):
        put(self.b, self.at, u32(0xFFFFFFFF))
        put(self.b, 0x18, u32(self.at + 8))
        out = bytearray(self.b)
        count = struct.unpack_from("<H", out, 6)[0]
        array = struct.unpack_from("<H", out, 4)[0]
        put(out, array, u16(0x4D4D))
        for i in range(1, count):
            pos = 510 + (i - 1) * 512
            if pos + 2 > len(out):
                break
            put(out, array + 2 * i, out[pos:pos + 2])
            put(out, pos, u16(0x4D4D))
        return bytes(out)


def runs(pairs, offset_size=2):
    out = bytearray()
    last = 0
    for lcn, length in pairs:
        if lcn is None:
            out += bytes([0x01, length])
            continue
        delta = lcn - last
        last = lcn
        out += bytes([(offset_size << 4) | 1, length]) + delta.to_bytes(offset_size, "little",
                                                                         signed=True)
    return bytes(out) + b"\x00"


SECTOR, CLUSTER, RECORD = 512, 512, 1024
MFT_CLUSTER, RECORDS = 4, 24
DATA_CLUSTER = MFT_CLUSTER + RECORDS * RECORD // CLUSTER  # 52
CLUSTERS = 64


def ntfs_volume(mft_size=RECORDS * RECORD, extra=None):
    image = bytearray(CLUSTERS * CLUSTER)
    put(image, 3, b"NTFS    ")
    put(image, 0x0B, u16(SECTOR))
    image[0x0D] = CLUSTER // SECTOR
    put(image, 0x28, u64(CLUSTERS * CLUSTER // SECTOR))
    put(image, 0x30, u64(MFT_CLUSTER))
    put(image, 0x40, u32(0xF6))  # 2^10-byte records

    def set_record(n, data):
        put(image, MFT_CLUSTER * CLUSTER + n * RECORD, data)

    set_record(0, Record(flags=1).std_info().file_name("$MFT", 5)
               .nonresident(0x80, runs([(MFT_CLUSTER, RECORDS * RECORD // CLUSTER)]), mft_size)
               .nonresident(0xB0, runs([(2, 1)]), 8).build())
    set_record(5, Record(flags=3).std_info().file_name(".", 5).build())
    # Deleted files: resident data, data in clusters, a sparse run, a named stream.
    set_record(16, Record(flags=0).std_info().file_name("small.txt", 5)
               .resident(0x80, b"hello, resident world\n").build())
    set_record(17, Record(flags=0).std_info().file_name("LONGNA~1.BIN", 5, namespace=2)
               .file_name("long name.bin", 5)
               .nonresident(0x80, runs([(DATA_CLUSTER, 2), (None, 1), (DATA_CLUSTER + 4, 1)]),
                            3 * CLUSTER + 100)
               .nonresident(0x80, runs([(DATA_CLUSTER + 6, 1)]), 10, name="ads").build())
    # A deleted folder holding a deleted file.
    set_record(18, Record(flags=0).std_info().file_name("folder", 5).build())
    set_record(19, Record(flags=0).std_info().file_name("inner.dat", 18)
               .nonresident(0x80, runs([(DATA_CLUSTER + 8, 1)]), 300).build())
    # A file whose data lies in an extension record named by its attribute list.
    entry = bytearray(0x20)
    put(entry, 0, u32(0x80))
    put(entry, 4, u16(0x20))
    put(entry, 0x10, u32(21))
    put(entry, 0x18, u16(3))
    set_record(20, Record(flags=0).std_info().file_name("listed.bin", 5)
               .resident(0x20, bytes(entry)).build())
    set_record(21, Record(flags=1)
               .nonresident(0x80, runs([(DATA_CLUSTER + 10, 2)]), 2 * CLUSTER, id_=3).build())
    # A folder loop: 22 and 23 name each other as parent.
    set_record(22, Record(flags=0).std_info().file_name("loop.a", 23)
               .resident(0x80, b"a").build())
    set_record(23, Record(flags=0).std_info().file_name("loop.b", 22).build())
    for c in range(DATA_CLUSTER, CLUSTERS):
        put(image, c * CLUSTER, bytes([(c * 7 + i) & 0xFF for i in range(CLUSTER)]))
    if extra:
        extra(image)
    return bytes(image)


def ntfs_seeds():
    record = Record().std_info().file_name("name.txt", 5).resident(0x80, b"data")
    write("ntfs_record", "resident.rec", record.build())
    write("ntfs_record", "runs.rec", Record().file_name("x", 5)
          .nonresident(0x80, runs([(100, 4), (None, 2), (50, 1)]), 7 * 4096)
          .nonresident(0x80, runs([(9, 1)], offset_size=8), 10, name="s").build())
    write("ntfs_record", "runs_only.bin", runs([(0x7FFFFFFF, 255), (5, 1), (None, 9)], offset_size=4))
    bad = bytearray(record.build())
    put(bad, 6, u16(0xFFFF))
    write("ntfs_record", "usa_count_ffff.rec", bytes(bad))
    bad = bytearray(record.build())
    put(bad, 0x38 + 4, u32(0xFFFFFFFF))
    write("ntfs_record", "attr_length_ffffffff.rec", bytes(bad))
    bad = bytearray(record.build())
    put(bad, 0x18, u32(0xFFFFFFFF))
    put(bad, 0x14, u16(0xFFFF))
    write("ntfs_record", "offsets_ffff.rec", bytes(bad))
    write("ntfs_record", "record_512.rec", Record(size=512).file_name("s", 5).build())

    write("ntfs_volume", "volume.img", ntfs_volume())
    write("ntfs_volume", "mft_size_ffffffff.img", ntfs_volume(mft_size=0xFFFFFFFF))

    def bad_boot(image):
        put(image, 0x40, u32(0xFFFFFFFF))
        put(image, 0x30, u64(0xFFFFFFFFFFFFFFFF))
    write("ntfs_volume", "bad_boot.img", ntfs_volume(extra=bad_boot))

    def huge_file(image):
        # Record 16 claims 4 GiB in one run that lies past the volume.
        put(image, MFT_CLUSTER * CLUSTER + 16 * RECORD,
            Record(flags=0).file_name("huge.bin", 5)
            .nonresident(0x80, runs([(0x7FFF, 255)]), 0xFFFFFFFF).build())
    write("ntfs_volume", "huge_file.img", ntfs_volume(extra=huge_file))

    def outside_list(image):
        # Record 20 keeps its attribute list in cluster 63; the list names the
        # file's name and data in record 21.
        entries = bytearray()
        for type_, id_ in ((0x30, 0), (0x80, 3)):
            entry = bytearray(0x20)
            put(entry, 0, u32(type_))
            put(entry, 4, u16(0x20))
            put(entry, 0x10, u32(21))
            put(entry, 0x18, u16(id_))
            entries += entry
        put(image, 63 * CLUSTER, bytes(entries) + bytes(CLUSTER - len(entries)))
        put(image, MFT_CLUSTER * CLUSTER + 20 * RECORD,
            Record(flags=0).std_info().nonresident(0x20, runs([(63, 1)]), len(entries)).build())
        put(image, MFT_CLUSTER * CLUSTER + 21 * RECORD,
            Record(flags=1).file_name("outside.bin", 5)
            .nonresident(0x80, runs([(DATA_CLUSTER + 10, 2)]), 2 * CLUSTER, id_=3).build())
    write("ntfs_volume", "outside_list.img", ntfs_volume(extra=outside_list))


# ---- exFAT volumes -------------------------------------------------------------

EX_SECTOR, EX_CLUSTERS, EX_FAT, EX_HEAP, EX_ROOT, EX_BITMAP = 512, 64, 8, 16, 4, 2


def ex_cluster_at(c):
    return (EX_HEAP + c - 2) * EX_SECTOR


def ex_set(name, deleted, attributes, flags, first, size):
    """A file entry, its stream and as many name entries as the name needs."""
    file_ = bytearray(32)
    file_[0] = 0x05 if deleted else 0x85
    file_[1] = 1 + (len(name) + 14) // 15
    put(file_, 4, u16(attributes))
    put(file_, 8, u32(0x5264_28C4))
    put(file_, 12, u32(0x5264_28C4))
    stream = bytearray(32)
    stream[0] = 0x40 if deleted else 0xC0
    stream[1] = flags
    stream[3] = len(name)
    put(stream, 0x08, u64(size))
    put(stream, 0x14, u32(first))
    put(stream, 0x18, u64(size))
    out = bytes(file_) + bytes(stream)
    for i in range(0, len(name), 15):
        entry = bytearray(32)
        entry[0] = 0x41 if deleted else 0xC1
        put(entry, 2, name[i:i + 15].encode("utf-16-le"))
        out += bytes(entry)
    return out


def ex_bitmap_entry(length=EX_CLUSTERS // 8):
    entry = bytearray(32)
    entry[0] = 0x81
    put(entry, 0x14, u32(EX_BITMAP))
    put(entry, 0x18, u64(length))
    return bytes(entry)


def exfat_volume(count=EX_CLUSTERS, root=EX_ROOT, bitmap_length=EX_CLUSTERS // 8, extra=None):
    """512-byte clusters; the bitmap in cluster 2, the root in 4 and 5 (a chain)."""
    image = bytearray((EX_HEAP + EX_CLUSTERS) * EX_SECTOR)
    put(image, 3, b"EXFAT   ")
    put(image, 0x48, u64(EX_HEAP + EX_CLUSTERS))
    put(image, 0x50, u32(EX_FAT))
    put(image, 0x54, u32(1))
    put(image, 0x58, u32(EX_HEAP))
    put(image, 0x5C, u32(count))
    put(image, 0x60, u32(root))
    image[0x6C] = 9
    image[0x6D] = 0
    put(image, 510, b"\x55\xAA")

    def fat(n, v):
        put(image, EX_FAT * EX_SECTOR + 4 * n, u32(v))

    in_use = [EX_BITMAP, EX_ROOT, EX_ROOT + 1, 30]
    fat(EX_ROOT, EX_ROOT + 1)
    fat(EX_ROOT + 1, 0xFFFFFFFF)
    entries = (ex_bitmap_entry(bitmap_length)
               + ex_set("deleted.txt", True, 0x20, 3, 20, 1300)
               + ex_set("live.txt", False, 0x20, 3, 30, 10)
               + ex_set("A name of more than fifteen.bin", True, 0x20, 1, 24, 1536)
               + ex_set("cleared.bin", True, 0x20, 1, 28, 1536))
    put(image, ex_cluster_at(EX_ROOT), entries)
    put(image, ex_cluster_at(EX_ROOT + 1), ex_set("second.txt", True, 0x20, 3, 50, 10)
        + ex_set("dir", False, 0x10, 3, 40, 1024) + ex_set("gone", True, 0x10, 1, 44, 512))
    fat(24, 26)
    fat(26, 25)
    fat(25, 0xFFFFFFFF)
    put(image, ex_cluster_at(40), ex_set("in.txt", True, 0x20, 3, 51, 5)
        + ex_set("sub", False, 0x10, 1, 42, 512))
    put(image, ex_cluster_at(41), ex_set("later.txt", True, 0x20, 3, 52, 5))
    fat(42, 0xFFFFFFFF)
    put(image, ex_cluster_at(42), ex_set("deep.txt", True, 0x20, 3, 53, 5))
    put(image, ex_cluster_at(44), ex_set("g.txt", True, 0x20, 3, 54, 5))
    in_use += [40, 41, 42]
    for c in range(20, EX_CLUSTERS + 2):
        if c not in (EX_ROOT, EX_ROOT + 1, 40, 41, 42, 44):
            put(image, ex_cluster_at(c), bytes([(c * 7 + i) & 0xFF for i in range(EX_SECTOR)]))
    bitmap = bytearray(EX_CLUSTERS // 8)
    for c in in_use:
        bitmap[(c - 2) // 8] |= 1 << ((c - 2) % 8)
    put(image, ex_cluster_at(EX_BITMAP), bytes(bitmap))
    if extra:
        extra(image, fat)
    return bytes(image)


def exfat_seeds():
    write("exfat_volume", "volume.img", exfat_volume())
    write("exfat_volume", "count_ffffffff.img", exfat_volume(count=0xFFFFFFFF))
    write("exfat_volume", "bitmap_length_max.img", exfat_volume(bitmap_length=0xFFFFFFFFFFFFFFFF))
    write("exfat_volume", "root_outside.img", exfat_volume(root=0xFFFFFFF0))

    def crafted(image, fat):
        # In the root's first cluster: a chain that loops, one that leaves
        # the heap, a size near 4 GiB, a folder whose chain comes back on
        # itself; the volume's length at its largest.
        put(image, ex_cluster_at(EX_ROOT) + 32,
            ex_set("loop.bin", True, 0x20, 1, 56, 4096)
            + ex_set("away.bin", True, 0x20, 1, 58, 2048)
            + ex_set("huge.bin", True, 0x20, 1, 60, 0xFFFFFF00)
            + ex_set("ring", False, 0x10, 1, 44, 512))
        fat(56, 57)
        fat(57, 56)
        fat(58, 0x0FFFFFFF)
        fat(44, 44)
        put(image, 0x48, u64(0xFFFFFFFFFFFFFFFF))
    write("exfat_volume", "crafted.img", exfat_volume(extra=crafted))


# ---- device replies ---------------------------------------------------------

def ata_text(text, length):
    raw = text.ljust(length).encode("ascii")
    return bytes(b for i in range(0, length, 2) for b in (raw[i + 1], raw[i]))


def identify(model="FUZZ DISK 1000", serial="SN0001", firmware="1.0", smart=True):
    b = bytearray(512)

    def word(n, v): put(b, 2 * n, u16(v))
    word(1, 16383); word(3, 16); word(6, 63)
    put(b, 20, ata_text(serial, 20))
    put(b, 46, ata_text(firmware, 8))
    put(b, 54, ata_text(model, 40))
    word(49, 0x0200)
    word(60, 0xFFFF); word(61, 0x0FFF)
    word(63, 0x0407); word(76, 0x010E); word(77, 0x0006); word(88, 0x407F)
    word(80, 0x01F0); word(81, 0x0028)
    word(82, 0x746B if smart else 0); word(83, 0x7E09); word(86, 0xBC09)
    word(94, 0x80FE); word(100, 0x6D30); word(101, 0x7470); word(217, 1)
    return bytes(b)


def smart_data(attributes):
    b = bytearray(512)
    for i, (id_, value, worst, raw) in enumerate(attributes):
        put(b, 2 + 12 * i, bytes([id_]) + u16(0x0033) + bytes([value, worst]) +
            raw.to_bytes(6, "little") + b"\x00")
    return bytes(b)


def thresholds(pairs):
    b = bytearray(512)
    for i, (id_, threshold) in enumerate(pairs):
        put(b, 2 + 12 * i, bytes([id_, threshold]))
    return bytes(b)


def nvme_identify():
    b = bytearray(512)
    put(b, 4, b"NVSERIAL0001".ljust(20))
    put(b, 24, b"FUZZ NVME SSD".ljust(40))
    put(b, 64, b"2B2QEXM7")
    return bytes(b)


def nvme_health(temperature_k=310, used=3):
    b = bytearray(512)
    put(b, 1, u16(temperature_k))
    b[3], b[4], b[5] = 100, 10, used
    put(b, 32, u64(123456))
    put(b, 128, u64(4321))
    return bytes(b)


def device_seeds():
    attrs = [(1, 100, 100, 0), (5, 100, 100, 3), (9, 98, 98, 12345), (12, 100, 100, 77),
             (194, 64, 40, 0x0028001E0024), (197, 100, 100, 1), (198, 100, 100, 0)]
    thr = [(1, 51), (5, 36), (9, 0), (194, 0), (197, 0), (198, 0)]
    sata = identify() + smart_data(attrs) + thresholds(thr)
    write("device", "sata.bin", b"\x00" + sata)
    write("device", "usb_sat.bin", b"\x02" + sata)
    write("device", "ssd_profile.bin", b"\x00" + identify(model="Samsung SSD 860 EVO") +
          smart_data([(9, 99, 99, 1000), (177, 95, 95, 40), (241, 99, 99, 123456)]) +
          thresholds([(177, 10)]))
    write("device", "failing.bin", b"\x01" + identify(model="OLD DISK") +
          smart_data([(5, 1, 1, 4000), (197, 100, 100, 0xFFFFFFFFFFFF)]) +
          thresholds([(5, 36)]))
    write("device", "all_ff.bin", b"\x00" + b"\xff" * 1536)
    write("device", "nvme.bin", b"\x03" + nvme_identify() + nvme_health())
    write("device", "nvme_jmicron.bin", b"\x14" + nvme_identify() + nvme_health(400, 255))
    write("device", "nvme_asmedia.bin", b"\x25" + nvme_identify() + b"\xff" * 512)


# ---- USB bridge replies -----------------------------------------------------

def reply(data=b"", count=None, check=False, sense=b""):
    control = (1 if check else 0) | (2 if sense else 0)
    head = bytes([control]) + (bytes([len(sense)]) + sense if sense else b"")
    return head + u16(len(data) if count is None else count) + data


def nvme_request_echo():
    b = bytearray(512)
    put(b, 0, b"NVME")
    b[8], b[48] = 0x06, 0x01
    return bytes(b)


def bridge_seeds():
    attrs = [(5, 100, 100, 0), (9, 98, 98, 1000), (194, 64, 40, 38)]
    data, thr = smart_data(attrs), thresholds([(5, 36)])
    ata = [reply(identify()), reply(data), reply(data), reply(thr), reply(data),
           reply(count=0), reply(identify())]
    write("bridge", "sat_disk.bin", b"\x01" + b"".join(ata))
    write("bridge", "jmicron_disk.bin", b"\x08" + b"".join(ata))
    log = nvme_health()
    write("bridge", "nvme_jmicron.bin", b"\x20" + b"".join(
        [reply(count=512), reply(nvme_identify()), reply(count=512), reply(log),
         reply(count=512), reply(log)]))
    write("bridge", "nvme_asmedia.bin", b"\x40" + b"".join(
        [reply(nvme_identify() + bytes(3584)), reply(log), reply(log)]))
    write("bridge", "nvme_echo.bin", b"\x20" + reply(count=512) + reply(nvme_request_echo()))
    write("bridge", "everything_rejected.bin", b"\x7f")
    write("bridge", "short_replies.bin", b"\x7f" + reply(b"\x41" * 511) * 14)
    write("bridge", "zero_replies.bin", b"\x7f" + reply(bytes(512)) * 14)
    write("bridge", "check_with_sense.bin", b"\x01" + reply(identify(), check=True,
                                                              sense=bytes([0x70, 0, 5]) + bytes(15)))
    write("bridge", "count_ffff.bin", b"\x7f" + (reply(b"\xff" * 600, count=0xFFFF)) * 4)


# ---- simulated machine descriptions --------------------------------------------

def machine_seeds():
    write("machine", "full.ini",
          "# fixtures a.img (4096 bytes), b.bin (512), c.bin (1024)\n[machine]\n"
          "windows = 6.1.7601\nservice_pack = Service Pack 1\nproduct_type = 1\n"
          "system_drive = c\n\n[drive 0]\nimage = a.img\nbus = sata\nidentify = b.bin\n"
          "smart_data = b.bin\nsmart_thresholds = b.bin\nmodel = M\nserial = S\n"
          "firmware = F\nsector_size = 4096\npcie_link = 3 4 3 4\n\n[drive 0x10]\n"
          "image = a.img\nbus = usb\nbridge = asmedia-nvme\nremovable = 1\n"
          "nvme_identify = c.bin\nnvme_health = b.bin\n\n[volume D]\nextent = 0 0 2048\n"
          "extent = 16 2048 2048\nfree = 100\n[volume e]\nextent = 0x0 0x100 0x200\n")
    write("machine", "extent_overflow.ini",
          "[drive 1]\nimage = a.img\n[volume D]\nextent = 1 0xFFFFFFFFFFFFFFFF 1\n")
    write("machine", "extent_past_image.ini",
          "[drive 1]\nimage = a.img\n[volume D]\nextent = 1 4000 0xFFFFFFFF\n")
    write("machine", "short_fixture.ini", "[drive 2]\nimage = a.img\nidentify = short.bin\n")
    write("machine", "numbers.ini",
          "[machine]\nwindows = 4294967295.4294967296\n[drive 256]\n")
    write("machine", "errors.ini", "key = outside\n[drive]\n[volume]\n[unclosed\n")
    write("machine", "twice.ini", "[drive 3]\nimage = a.img\n[drive 3]\nimage = a.img\n")


# ---- scan cache ------------------------------------------------------------

def cache_file(content, fmt=3):
    # Format 3 keeps the scan's identity after the format.
    scan = bytes(range(0x40, 0x50)) if fmt >= 3 else bytes(16)
    return b"VKQD" + bytes([28]) + bytes(3) + u32(fmt) + scan + content


def trailer(length, iv=bytes(range(16)), fmt=3, record=1):
    # Length, the record (format 3), the content's IV, the check. The check
    # cannot be made here (the key is the fuzzer's own): a range reads, the
    # whole content does not.
    if fmt == 1:  # one IV for all contents, no IV kept
        return b"VKQC" + bytes(4) + struct.pack("<Q", length) + bytes(32)
    if fmt == 2:  # no record
        return b"VKQC" + bytes(4) + struct.pack("<Q", length) + iv + bytes(32)
    return b"VKQC" + bytes(4) + struct.pack("<QQ", length, record) + iv + bytes(32)


def scan_cache_seeds():
    content = b"stored content bytes"
    write("scan_cache", "blob.bin", u32(28) + u32(len(content)) + cache_file(content))
    write("scan_cache", "second_blob.bin", u32(33) + u32(4) + cache_file(content))
    write("scan_cache", "length_ffffffff.bin", u32(28) + u32(0xFFFFFFFF) + cache_file(content))
    write("scan_cache", "offset_ffffffff.bin",
          u32(0xFFFFFFFF) + u32(0xFFFFFFFF) + cache_file(content))
    write("scan_cache", "inside_header.bin", u32(4) + u32(8) + cache_file(content))
    write("scan_cache", "foreign.bin", u32(28) + u32(4) + b"XKQD" + bytes(24) + content)
    write("scan_cache", "key_file.bin", bytes(range(48)))
    write("scan_cache", "with_trailer.bin",
          u32(28) + u32(len(content)) + cache_file(content + trailer(len(content))))
    write("scan_cache", "other_record.bin",
          u32(28) + u32(len(content)) + cache_file(content + trailer(len(content), record=2)))
    write("scan_cache", "unchecked_format.bin",
          u32(28) + u32(len(content)) + cache_file(content + trailer(len(content), fmt=2), fmt=0))
    write("scan_cache", "one_iv_format.bin",
          u32(28) + u32(len(content)) +
          cache_file(content + trailer(len(content), fmt=1), fmt=1))
    write("scan_cache", "no_identity_format.bin",
          u32(28) + u32(len(content)) +
          cache_file(content + trailer(len(content), fmt=2), fmt=2))
    write("scan_cache", "trailer_length_other.bin",
          u32(28) + u32(len(content)) + cache_file(content + trailer(len(content) + 1)))


# ---- result files ----------------------------------------------------------

def result_item(index=28, name="a.txt", ziped=10, folder=-1):
    return ("\t<RecordItem>\n\t\t<fileIndex>%d</fileIndex>\n"
            "\t\t<creationTime>13200000000000000</creationTime>\n"
            "\t\t<changeTime>0</changeTime>\n"
            "\t\t<lastWriteTime>9223372036854775807</lastWriteTime>\n"
            "\t\t<lastAccessTime>1</lastAccessTime>\n"
            "\t\t<allocatedSize>4096</allocatedSize>\n\t\t<dataSize>10</dataSize>\n"
            "\t\t<fileAttributes>32</fileAttributes>\n\t\t<fileName>%s</fileName>\n"
            "\t\t<fileFullPath>D:\\文件夹\\</fileFullPath>\n\t\t<fileExt>txt</fileExt>\n"
            "\t\t<zipedDataSize>%d</zipedDataSize>\n"
            "\t\t<curDirectoryFileReferenceNumber>%d</curDirectoryFileReferenceNumber>\n"
            "\t</RecordItem>\n" % (index, name, ziped, folder))


def result_record(items, cache="rkdata-5.dat", disk="D:", attributes=None):
    if attributes is None:
        attributes = ('RecordCount="%d" CreateTime="13400000000000000" DiskPart="%s" '
                      'RecoverDataFile="%s"' % (len(items), disk, cache))
    return "<Record %s>\n%s</Record>\n" % (attributes, "".join(items))


def result_file_seeds():
    head = "<?xml version='1.0' encoding='utf-8' ?>\n"
    write("result_file", "export.xml",
          head + result_record([result_item(), result_item(-1, "照片 &amp; &lt;1&gt;.jpg")])
          + result_record([result_item(1 << 40, "big.iso", -16, -2)], "rkdata7.dat", "E:") + "\n")
    write("result_file", "empty.xml", head + "\n")
    write("result_file", "path_names.xml",
          head + result_record([result_item()], "../rkdata1.dat")
          + result_record([result_item()], "/etc/passwd"))
    write("result_file", "out_of_range.xml",
          head + result_record([result_item(-7, "x", 4294967296, -2147483649),
                                result_item(9223372036854775807, "y", -2147483648, 4294967295)]))
    write("result_file", "attributes.xml",
          head + result_record([result_item()], attributes='diskpart="D:" RecordCount="1" '
                               'RECOVERDATAFILE="rkdata1.dat"') + "<Other/>\n")
    write("result_file", "broken.xml", head + "<Record RecordCount=\"1\"><RecordItem>")
    # With the scan's and the records' identities; two records claim one.
    identity = ('RecordCount="3" DiskPart="D:" RecoverDataFile="rkdata-5.dat" '
                'ScanId="404142434445464748494a4b4c4d4e4f"')
    write("result_file", "identities.xml",
          head + result_record([with_record(result_item(), "1"),
                                with_record(result_item(60, "b.txt"), "1"),
                                with_record(result_item(90, "c.txt"), "18446744073709551616")],
                               attributes=identity))


def with_record(item, record):
    return item.replace("</RecordItem>", "<recordId>%s</recordId></RecordItem>" % record)


# ---- deep-scan carver ----------------------------------------------------------

def deep_carver_seeds():
    """Small files of the formats the fixture script builds byte by byte, a few
    hand-made pictures and a gzip stream; whole, cut short and side by side."""
    import gzip
    import sys
    import zlib
    sys.path.insert(0, os.path.join(os.path.dirname(ROOT), "..", "tests", "fixtures"))
    sys.dont_write_bytecode = True
    import make_deep_files as f

    def png_chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    png = (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", struct.pack(">IIBBBBB", 2, 2, 8, 0, 0, 0, 0)) +
           png_chunk(b"IDAT", zlib.compress(b"\0\x10\x20\0\x30\x40")) + png_chunk(b"IEND", b""))
    gif = (b"GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff"
           b"\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3b")
    bmp_pixels = bytes(4 * 2)
    bmp = (b"BM" + u32(54 + len(bmp_pixels)) + u32(0) + u32(54) + u32(40) + u32(2) + u32(2) +
           u16(1) + u16(16) + u32(0) + u32(len(bmp_pixels)) + bytes(16) + bmp_pixels)
    jpeg = (b"\xff\xd8\xff\xe0" + u16(0x1000)[::-1] + b"JFIF\0" + bytes(9) +
            b"\xff\xc0\x00\x0b\x08\x00\x01\x00\x01\x01\x01\x11\x00"
            b"\xff\xda\x00\x08\x01\x01\x00\x00\x3f\x00\x12\x34\xff\x00\x56\xff\xd9")
    seeds = {
        "sample.png": png, "sample.gif": gif, "sample.bmp": bmp, "sample.jpg": jpeg,
        "sample.gz": gzip.compress(b"deep seed " * 20, mtime=0),
        "sample.pdf": f.make_pdf(), "sample.rtf": f.make_rtf(),
        "sample.xls": f.make_ole2([("Workbook", bytes(4096))]),
        "sample.docx": f.ooxml("docx"), "sample.odt": f.odf("text"),
        "sample.mp4": f.make_iso(b"isom", [b"isom"], b"vide"), "sample.avi": f.make_avi(),
        "sample.webm": f.make_matroska(b"webm", b"V_VP8"), "sample.flv": f.make_flv(),
        "sample.rar": f.make_rar4(b"a.txt", b"rar seed"), "sample5.rar": f.make_rar5(b"a.txt", b"rar seed"),
    }
    for name, data in seeds.items():
        write("deep_carver", name, data)
    write("deep_carver", "cut_pdf.bin", seeds["sample.pdf"][:-20])
    write("deep_carver", "cut_docx.bin", seeds["sample.docx"][:-10])
    write("deep_carver", "side_by_side.bin",
          png + bytes(512 - len(png) % 512) + gif + bytes(512 - len(gif) % 512) + seeds["sample.gz"])
    # A file cut short and a whole one at the next sector, inside its extent.
    big_pixels = bytes(range(256)) * 8
    big_bmp = (b"BM" + u32(54 + len(big_pixels)) + u32(0) + u32(54) + u32(40) + u32(32) +
               u32(32) + u16(1) + u16(16) + u32(0) + u32(len(big_pixels)) + bytes(16) + big_pixels)
    write("deep_carver", "cut_then_whole_bmp.bin", big_bmp[:1024] + big_bmp)
    xls = seeds["sample.xls"]
    write("deep_carver", "cut_then_whole_xls.bin", xls[:len(xls) // 1024 * 512] + xls)
    # A cross-reference stream instead of a table.
    pdf = b"%PDF-1.5\n1 0 obj\n<< /Type /Catalog >>\nendobj\n"
    xref_at = len(pdf)
    pdf += (b"2 0 obj\n<< /Type /XRef /Size 3 /W [1 2 1] /Root 1 0 R /Length 12 >>\nstream\n" +
            bytes(12) + b"\nendstream\nendobj\nstartxref\n%d\n%%%%EOF\n" % xref_at)
    write("deep_carver", "xref_stream.pdf", pdf)
    # WAV files of MP3 frames, each inside the one before it, and one that
    # starts inside all of them and runs past the outermost.
    def wav(length):
        return (b"RIFF" + u32(length - 8) + b"WAVEfmt " + u32(16) + u16(0x55) + u16(1) +
                u32(8000) + u32(1000) + u16(1) + u16(0) + b"data" + u32(length - 44))
    chain = 12
    outer_end = chain * 514 + 256
    nested = bytearray(outer_end + 1024)
    for i in range(chain):
        nested[i * 512:i * 512 + 44] = wav(outer_end - 2 * i - i * 512)
    nested[chain * 512:chain * 512 + 44] = wav(outer_end + 512 - chain * 512)
    write("deep_carver", "nested_chain.bin", bytes(nested))


def fat_seeds():
    """Small FAT images made by mkfs.fat and mtools (skipped without them),
    with deleted files, a deleted folder and long names; the FAT32 one is
    too small for mtools, so its entries are written here."""
    import shutil
    import subprocess
    import tempfile
    if not (shutil.which("mkfs.fat") and shutil.which("mcopy")):
        print("fat seeds: mkfs.fat or mtools missing, kept as they are")
        return
    # Fixed times and ids, so that the seeds come out the same each run.
    env = dict(os.environ, MTOOLS_SKIP_CHECK="1", LC_ALL="C.UTF-8", SOURCE_DATE_EPOCH="1700000000")

    def mtools(*args):
        subprocess.run(args, check=True, env=env, stdout=subprocess.DEVNULL)

    with tempfile.TemporaryDirectory() as work:
        def made(size, *options):
            image = os.path.join(work, "fat.img")
            with open(image, "wb") as f:
                f.truncate(size)
            subprocess.run(["mkfs.fat", *options, "--invariant", "-S", "512", "-i", "1234abcd",
                            image], check=True, stdout=subprocess.DEVNULL, env=env)
            return image

        def source(n, seed):
            path = os.path.join(work, "src%d" % seed)
            with open(path, "wb") as f:
                f.write(bytes((seed + i * 7) & 0xFF for i in range(n)))
            os.utime(path, (1700000000, 1700000000))
            return path

        for name, size, options in (("fat12.img", 96 << 10, ["-F", "12", "-s", "1"]),
                                    ("fat12_s4.img", 160 << 10, ["-F", "12", "-s", "4"])):
            image = made(size, *options)
            i = "-i"
            mtools("mmd", i, image, "::/docs")
            mtools("mmd", i, image, "::/gone")
            mtools("mcopy", "-m", i, image, source(3000, 1), "::/A long file name.bin")
            mtools("mcopy", "-m", i, image, source(700, 2), "::/README.TXT")
            mtools("mcopy", "-m", i, image, source(400, 3), "::/docs/keep.txt")
            mtools("mcopy", "-m", i, image, source(1500, 4), "::/docs/Deleted report.dat")
            mtools("mcopy", "-m", i, image, source(600, 5), "::/gone/inner.txt")
            mtools("mdel", i, image, "::/A long file name.bin")
            mtools("mdel", i, image, "::/README.TXT")
            mtools("mdel", i, image, "::/docs/Deleted report.dat")
            mtools("mdeltree", i, image, "::/gone")
            with open(image, "rb") as f:
                write("fat_volume", name, f.read())

        # FAT32 with a few hundred clusters; root in cluster 2.
        image = made(512 << 10, "-F", "32", "-s", "1")
        with open(image, "rb") as f:
            data = bytearray(f.read())
        reserved = struct.unpack_from("<H", data, 0x0E)[0]
        fats = data[0x10]
        fat_size = struct.unpack_from("<I", data, 0x24)[0]
        start = (reserved + fats * fat_size) * 512

        def cluster(n):
            return start + (n - 2) * 512

        def entry(name11, attr, first, size):
            e = bytearray(32)
            e[0:11] = name11
            e[0x0B] = attr
            struct.pack_into("<HHHHI", e, 0x14, first >> 16, 0x28C4, 0x5264, first & 0xFFFF, size)
            return bytes(e)

        def checksum(name11):
            total = 0
            for c in name11:
                total = (((total & 1) << 7) + (total >> 1) + c) & 0xFF
            return total

        def long_piece(text, total_sum):
            chars = [ord(c) for c in text] + [0]
            chars += [0xFFFF] * (13 - len(chars))
            e = bytearray(32)
            e[0] = 0xE5
            e[0x0B] = 0x0F
            e[0x0D] = total_sum
            for k, at in enumerate((1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30)):
                struct.pack_into("<H", e, at, chars[k])
            return bytes(e)

        root = [long_piece("Photo 1.jpg", checksum(b"PHOTO1~1JPG")),
                entry(b"\xe5HOTO1~1JPG", 0x20, 3, 1200),
                entry(b"\xe5LD        ", 0x10, 7, 0)]
        put(data, cluster(2), b"".join(root))
        put(data, cluster(3), source_bytes(1200, 6))
        put(data, cluster(7), entry(b".          ", 0x10, 7, 0) +
            entry(b"..         ", 0x10, 0, 0) + entry(b"\xe5NNER   TXT", 0x20, 8, 100))
        put(data, cluster(8), source_bytes(100, 7))
        write("fat_volume", "fat32_small.img", bytes(data))
    write("fat_volume", "bad_boot.img", bytes(512))


def source_bytes(n, seed):
    return bytes((seed + i * 7) & 0xFF for i in range(n))


if __name__ == "__main__":
    datlib_seeds()
    text_seeds()
    xml_seeds()
    ntfs_seeds()
    exfat_seeds()
    device_seeds()
    bridge_seeds()
    machine_seeds()
    scan_cache_seeds()
    result_file_seeds()
    deep_carver_seeds()
    fat_seeds()
