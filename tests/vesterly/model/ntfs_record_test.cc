/*
 * Feeds hand-made bytes to the run list decoder, the fixup step and the record parser, with no
 * volume or image behind them. The parser tests compose a record with RecordBuilder, turn it into
 * its on-disk form with Build, and pass it through ParseFixed, which undoes the fixup before
 * CNtfsFile parses it. That order matters, since an on-disk record holds check values instead of
 * data at its sector ends. The tests then compare the entry and the attributes kept with what went
 * in. They share no state, so each can run alone.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/NtfsFile.h"
#include "ntfs_test_records.h"

namespace {

struct RunCase {
  const char* what;
  std::vector<uint8_t> bytes;
  bool ok;
  // Compared only when |ok| is true; rejected lists leave it empty.
  std::vector<DataRun> runs;
};

TEST(NtfsDataRunsTest, DecodesAndRejects) {
  const uint64_t kSparse = DataRun::kSparse;
  // A header byte holds the size of the length field in its low half and of the offset field in
  // its high half. In the first case 0x21 means one length byte, 0x18 = 24, and two offset bytes,
  // 0x5634 = 22068. Offsets are signed and relative to the previous run, so 0xFB is -5 and gives
  // 22063. A run without an offset field is sparse and leaves the base alone: 0x10 + 5 = 0x15
  // after the hole.
  const RunCase cases[] = {
      {"two runs, second backwards",
       {0x21, 0x18, 0x34, 0x56, 0x11, 0x05, 0xFB, 0x00}, true,
       {{22068, 24}, {22063, 5}}},
      {"empty list", {0x00}, true, {}},
      {"sparse run keeps no place", {0x11, 0x04, 0x10, 0x01, 0x08, 0x11, 0x02, 0x05, 0x00},
       true, {{0x10, 4}, {kSparse, 8}, {0x15, 2}}},
      {"eight-byte offset", {0x81, 0x01, 1, 0, 0, 0, 0, 0, 0, 0, 0x00}, true, {{1, 1}}},
      {"list ends with its bytes", {0x11, 0x03, 0x07}, true, {{7, 3}}},
      {"length size 0", {0x10, 0x05, 0x00}, false, {}},
      {"length size 9", {0x19, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x00}, false, {}},
      {"offset size 9", {0x91, 0x01, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0x00}, false, {}},
      {"length above 32 bits", {0x15, 0, 0, 0, 0, 1, 0x00}, false, {}},
      {"cluster before the volume", {0x11, 0x01, 0xFF, 0x00}, false, {}},
      {"header without its fields", {0x33, 0x01, 0x02}, false, {}},
      {"offset leaving the cluster range",
       {0x81, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F,
        0x81, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x00},
       false, {}},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<DataRun> runs;
    ASSERT_EQ(c.ok, DecodeDataRuns(c.bytes.data(), c.bytes.size(), &runs));
    // What a failed decode leaves in |runs| is not part of the check.
    if (!c.ok) continue;
    ASSERT_EQ(c.runs.size(), runs.size());
    for (size_t i = 0; i < runs.size(); ++i) {
      EXPECT_EQ(c.runs[i].lcn, runs[i].lcn) << i;
      EXPECT_EQ(c.runs[i].length, runs[i].length) << i;
    }
  }
}

TEST(NtfsFixupTest, RestoresSectorEndsAndRejectsBadArrays) {
  std::vector<uint8_t> original(1024);
  for (size_t i = 0; i < original.size(); ++i) original[i] = static_cast<uint8_t>(i * 7);
  RecordBuilder builder(1024);
  builder.bytes() = original;
  // The pattern has overwritten the whole record, header included, so the array's offset and count
  // are put back. The count of 3 is one check value plus one saved word for each of the two
  // 512-byte sectors.
  builder.Put16(4, 0x30);
  builder.Put16(6, 3);
  // The builder writes the end marker and bytes in use; keep them out of the
  // comparison by taking the prepared bytes as the reference.
  std::vector<uint8_t> onDisk = builder.Build();
  std::vector<uint8_t> expected = builder.bytes();
  expected[0x30] = onDisk[0x30];
  expected[0x31] = onDisk[0x31];
  // If the on-disk byte equalled the original, a fixup that restored nothing would pass below.
  ASSERT_NE(expected[510], onDisk[510]);

  // The bounds follow from two bytes per array entry: 1020 + 2 * 3 = 1026 passes the end of 1024,
  // and so does 0x30 + 2 * 0x400 = 2096. A size of 6 ends just before the count field.
  struct Case {
    const char* what;
    uint16_t arrayOffset, count;
    size_t size;
    bool ok;
  } cases[] = {
      {"whole record", 0x30, 3, 1024, true},
      {"array past the end", 1020, 3, 1024, false},
      {"count too large for the record", 0x30, 0x400, 1024, false},
      {"count without sectors to fix", 0x30, 1, 1024, true},
      {"record shorter than its header", 0x30, 3, 6, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // ApplyFixup changes the record in place, so each case starts from a fresh copy.
    std::vector<uint8_t> record = onDisk;
    record[4] = static_cast<uint8_t>(c.arrayOffset);
    record[5] = static_cast<uint8_t>(c.arrayOffset >> 8);
    record[6] = static_cast<uint8_t>(c.count);
    record[7] = static_cast<uint8_t>(c.count >> 8);
    EXPECT_EQ(c.ok, ApplyFixup(record.data(), c.size));
    // With a count of 1 the array holds just the check value, so the call succeeds but restores no
    // sector end.
    if (c.ok && c.count == 3) {
      EXPECT_EQ(expected[510], record[510]);
      EXPECT_EQ(expected[511], record[511]);
      EXPECT_EQ(expected[1022], record[1022]);
      EXPECT_EQ(expected[1023], record[1023]);
    }
  }
}

// Takes the length from the entry instead of relying on a terminator; a record without a usable
// name gives an empty string.
std::u16string NameOf(const FoundEntry& e) {
  return std::u16string(e.name, e.nameLength);
}

// Takes the record by value because the fixup writes into it. That copy is gone once the caller
// looks at the result, so the parsed file must not keep pointers into it. A failed fixup is
// reported, but parsing still goes ahead.
std::unique_ptr<CNtfsFile> ParseFixed(std::vector<uint8_t> record,
                                      int mode = CNtfsFile::kFull) {
  EXPECT_TRUE(ApplyFixup(record.data(), record.size()));
  auto file = std::make_unique<CNtfsFile>(nullptr);
  file->Parse(42, record.data(), record.size(), mode);
  return file;
}

TEST(NtfsRecordParseTest, NamesTimesAndData) {
  std::vector<uint8_t> value(600);
  for (size_t i = 0; i < value.size(); ++i) value[i] = static_cast<uint8_t>(i * 13 + 1);
  RecordBuilder b;
  b.StandardInformation(111, 222)
      .FileName(u"long file name.txt", 77, 1)
      .ResidentData(value)
      .NonResident(0x80, {0x11, 0x02, 0x20, 0x00}, 8000, u"s");
  auto parsed = ParseFixed(b.Build());
  const CNtfsFile& file = *parsed;
  const FoundEntry& e = file.entry();
  EXPECT_EQ(42u, e.recordNumber);
  EXPECT_EQ(77u, e.parentNumber);
  EXPECT_EQ(111u, e.creation);
  EXPECT_EQ(222u, e.lastWrite);
  EXPECT_EQ(u"long file name.txt", NameOf(e));
  // The size adds up the unnamed and the named stream.
  EXPECT_EQ(600u + 8000u, e.dataSize);
  ASSERT_EQ(2u, file.dataAttributes().size());
  const NtfsAttribute& unnamed = *file.dataAttributes()[0];
  EXPECT_FALSE(unnamed.attrName.has_value());
  EXPECT_EQ(0, unnamed.nonResident);
  EXPECT_EQ(600u, unnamed.dataLength);
  // The value straddles the first sector's end and comes back fixed up.
  EXPECT_EQ(value, unnamed.residentValue);
  const NtfsAttribute& named = *file.dataAttributes()[1];
  EXPECT_EQ(u"s", named.attrName.value_or(u""));
  ASSERT_EQ(1u, named.runs.size());
  EXPECT_EQ(0x20u, named.runs[0].lcn);
  EXPECT_EQ(2u, named.runs[0].length);
}

TEST(NtfsRecordParseTest, ModesAndSpecialRecords) {
  // A DOS name first, then a Win32 name: the Win32 name stands; a DOS name
  // after it changes nothing.
  RecordBuilder dosFirst;
  dosFirst.FileName(u"A~1", 5, 2).FileName(u"alpha", 5, 1).FileName(u"B~1", 6, 2);
  EXPECT_EQ(u"alpha", NameOf(ParseFixed(dosFirst.Build())->entry()));
  // The parent comes from the same name attribute as the name, so the later DOS name's 6 must not
  // replace it.
  EXPECT_EQ(5u, ParseFixed(dosFirst.Build())->entry().parentNumber);

  // Name only: no attributes are built, the size still counts.
  RecordBuilder nameOnly;
  nameOnly.FileName(u"beta", 9).NonResident(0x80, {0x11, 1, 1, 0}, 4096)
      .NonResident(0xB0, {0x11, 1, 2, 0}, 8);
  auto parsed = ParseFixed(nameOnly.Build(), CNtfsFile::kNameOnly);
  EXPECT_EQ(u"beta", NameOf(parsed->entry()));
  EXPECT_EQ(4096u, parsed->entry().dataSize);
  EXPECT_TRUE(parsed->dataAttributes().empty());
  EXPECT_EQ(nullptr, parsed->bitmapAttribute());

  // A directory record carries the directory attribute.
  RecordBuilder dir(1024, 0x0002);
  dir.FileName(u"folder", 5);
  EXPECT_EQ(FoundEntry::kDirectory,
            ParseFixed(dir.Build())->entry().attributes & FoundEntry::kDirectory);

  // Compressed data and a bad run list are dropped; other data remains.
  RecordBuilder dropped;
  dropped.FileName(u"packed", 5)
      .NonResident(0x80, {0x11, 4, 9, 0}, 16384, u"", 4)
      .NonResident(0x80, {0x19, 0, 0}, 100, u"bad")
      .NonResident(0x80, {0x11, 1, 3, 0}, 10, u"ok");
  auto packed = ParseFixed(dropped.Build());
  ASSERT_EQ(1u, packed->dataAttributes().size());
  EXPECT_EQ(u"ok", packed->dataAttributes()[0]->attrName.value_or(u""));

  // A sparse attribute with a compression unit is kept, a compressed one is
  // dropped whatever its unit says.
  RecordBuilder flagged;
  // The runs are 8 sparse clusters and 1 stored one, 9 * 4096 = 36864 bytes.
  flagged.FileName(u"holes", 5).NonResident(0x80, {0x01, 8, 0x11, 1, 3, 0}, 36864, u"", 4);
  // last() gives the offset of the newest attribute, so it is read before the next one is added.
  size_t sparse = flagged.last();
  flagged.NonResident(0x80, {0x11, 1, 3, 0}, 10, u"z");
  size_t compressed = flagged.last();
  // Offset 0x0C holds the attribute flags: 0x8000 marks sparse data, 0x0001 compressed data.
  flagged.Put16(sparse + 0x0C, 0x8000);
  flagged.Put16(compressed + 0x0C, 0x0001);
  auto holes = ParseFixed(flagged.Build());
  ASSERT_EQ(1u, holes->dataAttributes().size());
  ASSERT_EQ(2u, holes->dataAttributes()[0]->runs.size());
  EXPECT_EQ(DataRun::kSparse, holes->dataAttributes()[0]->runs[0].lcn);
}

// Crafted fields: parsing stops or drops, never reads outside the record.
TEST(NtfsRecordParseTest, BadFieldsGiveEmptyOrPartialEntries) {
  // The name attribute comes before the data attribute, which decides what survives. A zero length
  // leaves no way to the next attribute, so both are lost. A bad value offset spoils the name
  // alone, and the data attribute is still reached.
  struct Case {
    const char* what;
    void (*craft)(RecordBuilder&, size_t nameAttr, size_t dataAttr);
    bool nameKept;
    size_t dataAttributes;
  } cases[] = {
      {"end marker first",
       [](RecordBuilder& b, size_t, size_t) { b.Put32(0x38, 0xFFFFFFFFu); }, false, 0},
      {"first attribute beyond the record",
       [](RecordBuilder& b, size_t, size_t) { b.Put16(0x14, 0xFFF0); }, false, 0},
      {"attribute length zero",
       [](RecordBuilder& b, size_t n, size_t) { b.Put32(n + 4, 0); }, false, 0},
      {"attribute ending beyond bytes in use",
       [](RecordBuilder& b, size_t, size_t d) { b.Put32(d + 4, 0x300); }, true, 0},
      {"type out of range",
       [](RecordBuilder& b, size_t, size_t d) { b.Put32(d, 0x85); }, true, 0},
      {"name length past the value",
       [](RecordBuilder& b, size_t n, size_t) { b.bytes()[n + 0x18 + 0x40] = 200; },
       false, 1},
      {"value offset past the attribute",
       [](RecordBuilder& b, size_t n, size_t) { b.Put16(n + 0x14, 0x7000); }, false, 1},
      {"attribute name past the attribute",
       [](RecordBuilder& b, size_t, size_t d) {
         // 100 UTF-16 units starting at 0x40 take 200 bytes, more than this short attribute holds.
         b.bytes()[d + 9] = 100;
         b.Put16(d + 0x0A, 0x40);
       },
       true, 0},
      {"run list offset past the attribute",
       [](RecordBuilder& b, size_t, size_t d) { b.Put16(d + 0x20, 0x1000); }, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordBuilder b;
    b.FileName(u"victim", 5);
    size_t nameAttr = b.last();
    b.NonResident(0x80, {0x11, 2, 8, 0}, 8192);
    size_t dataAttr = b.last();
    std::vector<uint8_t> built = b.Build();
    // The damage is done after Build, which would otherwise write its end marker and bytes in use
    // over it. The second builder only lends its Put helpers to the finished bytes. A new case
    // must leave the fixup array and the sector ends alone, or ParseFixed fails before the parser
    // is tested.
    RecordBuilder crafted;
    crafted.bytes() = built;
    c.craft(crafted, nameAttr, dataAttr);
    std::vector<uint8_t> record = crafted.bytes();
    auto file = ParseFixed(record);
    EXPECT_EQ(c.nameKept ? u"victim" : u"", NameOf(file->entry()));
    EXPECT_EQ(c.dataAttributes, file->dataAttributes().size());
  }
}

}  // namespace
