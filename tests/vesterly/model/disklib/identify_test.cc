/*
 * Checks how AddDisk turns a 512-byte IDENTIFY block into a list entry, with no drive or simulated
 * machine involved. A test takes the builder's valid default block, changes the fields it is about
 * and passes the bytes in. AddDisk returns 1 and appends to vars, or returns 0 and leaves the list
 * as it was. The cases cover what gets a block refused (texts, geometry, a duplicate, a full list)
 * and how capacity, feature flags and starting values are derived from an accepted one.
 */
#include <string>

#include "disk_test_util.h"
#include "gtest/gtest.h"
#include "model/disklib/DiskAtaSmart.h"

namespace {

using disktest::IdentifyBuilder;
using disktest::Narrow;

// One set of sector counts. lba48 is written into the block even when lba48Supported is false, to
// show that the number alone is not trusted. expected is in units of 1000000 bytes.
struct CapacityCase {
  const char* name;
  uint16_t c, h, s;
  uint32_t lba28;
  bool lba48Supported;
  uint64_t lba48;
  int32_t expected;
};

TEST(IdentifyTest, Capacity) {
  // The LBA results are sectors * 512 / 1000000 less 49: 40000000 sectors give 20480 - 49 = 20431.
  // The CHS result has no deduction: 1000 * 16 * 63 = 1008000 sectors give 516, which wins over
  // the 46 of 90000 LBA28 sectors. An LBA28 count of 0x10000000 gives 0 even though a valid 48-bit
  // count is present.
  const CapacityCase cases[] = {
      {"lba48 larger", 16383, 16, 63, 0x0FFFFFFF, true, 976773168, 500058},
      {"lba28 beats chs", 16383, 16, 63, 40000000, false, 0, 20431},
      {"lba48 ignored without support", 16383, 16, 63, 40000000, false, 976773168, 20431},
      {"small lba28 falls back to chs", 1000, 16, 63, 90000, false, 0, 516},
      {"lba28 words out of range", 16383, 16, 63, 0x10000000, true, 976773168, 0},
      {"lba48 of 2^40 sectors still fits", 16383, 16, 63, 0x0FFFFFFF, true, 1ull << 40,
       static_cast<int32_t>(562949953ull - 49)},
  };
  for (const CapacityCase& c : cases) {
    SCOPED_TRACE(c.name);
    IdentifyBuilder id;
    id.Chs(c.c, c.h, c.s).Lba28(c.lba28).Lba48(c.lba48);
    // ATA/ATAPI-5 (word 80 bit 5) lets word 83 bit 10 announce 48-bit addressing.
    id.Word(80, 0x0020).Word(83, c.lba48Supported ? 0x0400 : 0).Word(21, 16);
    DiskAtaSmart ata;
    // Build returns a temporary, so the pointer is valid only until this statement ends.
    ASSERT_EQ(ata.AddDisk(0, 0xA0, CMD_TYPE_PHYSICAL_DRIVE, id.Build().data()), 1);
    EXPECT_EQ(ata.vars[0].TotalDiskSize, c.expected);
    // Word 21 counts blocks of 512 bytes, so 16 becomes 8192.
    EXPECT_EQ(ata.vars[0].BufferSize, 16 * 512);
  }
}

// For a refused block the two expected texts are left empty and not compared.
struct TextCase {
  const char* name;
  size_t offset;        // field start
  std::string stored;   // bytes of the field as stored
  bool accepted;
  const char* swapped;  // the text after the byte swap
  const char* raw;      // the text in stored order
};

TEST(IdentifyTest, TextFields) {
  // The scan stops at the first control byte and turns it into a space, so what follows is neither
  // repaired nor checked: a DEL is refused before such a byte and kept after it. "NS", tab, "1"
  // becomes "NS 1" in stored order; swapping each pair gives "SN1 ", and trimming leaves "SN1".
  const TextCase cases[] = {
      {"serial with a tab", 20, std::string("NS\t1") + std::string(16, ' '), true, "SN1",
       "NS 1"},
      {"serial control byte only first repaired", 20, std::string("\x01\x02" "AB") + std::string(16, ' '),
       true, "\x02 BA", "\x02" "AB"},
      {"model with DEL before any control byte", 54, std::string("AB\x7F" "C") + std::string(36, ' '),
       false, "", ""},
      {"model with DEL after a control byte", 54, std::string("A\tB\x7F") + std::string(36, ' '),
       true, "A\x7F" "B", "A B\x7F"},
      {"model stops at a zero byte", 54, std::string("OMED") + std::string(36, '\0'), true, "MODE",
       "OMED"},
      {"model filling its whole field", 54, std::string(40, 'X'), true,
       "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX", "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX"},
      {"empty model", 54, std::string(40, ' '), false, "", ""},
      {"empty firmware", 46, std::string(8, '\0'), false, "", ""},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    IdentifyBuilder id;
    id.RawField(c.offset, c.stored);
    // The byte after the model field must not leak into the model text.
    id.Word(47, 0x5A5A);
    DiskAtaSmart ata;
    ASSERT_EQ(ata.AddDisk(0, 0xA0, CMD_TYPE_PHYSICAL_DRIVE, id.Build().data()),
              c.accepted ? 1 : 0);
    if (!c.accepted) {
      EXPECT_TRUE(ata.vars.empty());
      continue;
    }
    const DiskSmartInfo& e = ata.vars[0];
    // Any offset but 20 is checked through the model. The firmware case is refused and does not
    // get this far.
    const base::string16& text = c.offset == 20 ? e.SerialNumber : e.Model;
    const base::string16& raw = c.offset == 20 ? e.SerialNumberRaw : e.ModelRaw;
    EXPECT_EQ(Narrow(text), c.swapped);
    EXPECT_EQ(Narrow(raw), c.raw);
    // IdentifyDevice keeps the block exactly as received.
    EXPECT_EQ(e.IdentifyDevice, id.Build());
  }
}

// The highest accepted geometry is 16383 cylinders, 16 heads and 63 sectors. One more in any of
// the three, or a zero, refuses the whole block.
TEST(IdentifyTest, GeometryRejects) {
  struct Case {
    const char* name;
    uint16_t c, h, s;
  } const cases[] = {
      {"zero cylinders", 0, 16, 63},
      {"zero heads", 16383, 0, 63},
      {"zero sectors", 16383, 16, 0},
      {"cylinders clamped", 16384, 16, 63},
      {"heads clamped", 16383, 17, 63},
      {"sectors clamped", 16383, 16, 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DiskAtaSmart ata;
    EXPECT_EQ(ata.AddDisk(0, 0xA0, CMD_TYPE_PHYSICAL_DRIVE,
                          IdentifyBuilder().Chs(c.c, c.h, c.s).Build().data()),
              0);
    EXPECT_TRUE(ata.vars.empty());
  }
}

// The feature words are the same in each case, so the differences come from word 80, where bit n
// announces major version n, and from the rotation rate. Version 3 brings S.M.A.R.T. and APM, 6
// adds 48-bit addressing, AAM and NCQ, and 7 adds TRIM, device sleep and the rate. With no version
// bit the features read as absent although their bits are set.
TEST(IdentifyTest, FeatureFlagsFollowTheMajorVersion) {
  struct Case {
    const char* name;
    uint16_t w80, w217;
    int32_t smart, lba48, ncq, trim, ssd, rotation;
  } const cases[] = {
      {"no major version", 0x0000, 1, 0, 0, 0, 0, 0, 0},
      {"ATA-3", 0x0008, 1, 1, 0, 0, 0, 0, 0},
      {"ATA/ATAPI-6", 0x0040, 1, 1, 1, 1, 0, 0, 0},
      {"ATA/ATAPI-7 solid state", 0x0080, 1, 1, 1, 1, 1, 1, 1},
      {"ATA/ATAPI-7 7200 rpm", 0x0080, 7200, 1, 1, 1, 1, 0, 7200},
      {"ATA/ATAPI-7 rate below range", 0x0080, 0x0400, 1, 1, 1, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IdentifyBuilder id;
    // Word 83 holds 48-bit addressing (bit 10), AAM (bit 9) and APM (bit 3); word 86 holds the
    // enabled bits of the last two. Word 82 bit 0 is S.M.A.R.T. and word 76 bit 8 is NCQ.
    id.Word(80, c.w80).Word(82, 0x0001).Word(83, 0x0608).Word(86, 0x0208).Word(76, 0x0100);
    // A rate of 1 in word 217 means solid state. Values up to 0x0400 other than that are no valid
    // speed, so 0x0400 is stored as 0.
    id.Word(169, 0x0001).Word(78, 0x0100).Word(217, c.w217);
    DiskAtaSmart ata;
    ASSERT_EQ(ata.AddDisk(-1, 0xA0, CMD_TYPE_PHYSICAL_DRIVE, id.Build().data()), 1);
    const DiskSmartInfo& e = ata.vars[0];
    EXPECT_EQ(e.IsSmartSupported, c.smart);
    EXPECT_EQ(e.IsApmSupported, c.smart);
    EXPECT_EQ(e.IsLba48Supported, c.lba48);
    EXPECT_EQ(e.IsAamEnabled, c.lba48);
    EXPECT_EQ(e.IsNcqSupported, c.ncq);
    EXPECT_EQ(e.IsTrimSupported, c.trim);
    EXPECT_EQ(e.IsDeviceSleepSupported, c.trim);
    EXPECT_EQ(e.IsSsd, c.ssd);
    EXPECT_EQ(e.RotationRate, c.rotation);
  }
}

// Both the model and the firmware must match. The second and third case each change one of them
// and get the normal factor.
TEST(IdentifyTest, TemperatureMultiplierOfOneAdataFirmware) {
  struct Case {
    const char* model;
    const char* firmware;
    double multiplier;
  } const cases[] = {
      {"ADATA SSD S510", "3.4.6", 0.5},
      {"ADATA SSD S510", "3.4.7", 1.0},
      {"ADATA HDD", "3.4.6", 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.firmware);
    DiskAtaSmart ata;
    ASSERT_EQ(ata.AddDisk(0, 0xA0, CMD_TYPE_PHYSICAL_DRIVE,
                          IdentifyBuilder().Model(c.model).Firmware(c.firmware).Build().data()),
              1);
    EXPECT_EQ(ata.vars[0].TemperatureMultiplier, c.multiplier);
  }
}

TEST(IdentifyTest, DefaultsOfANewEntryWithoutSmart) {
  DiskAtaSmart ata;
  ASSERT_EQ(ata.AddDisk(3, 0xA0, CMD_TYPE_PHYSICAL_DRIVE, IdentifyBuilder().Build().data()), 1);
  const DiskSmartInfo& e = ata.vars[0];
  EXPECT_EQ(e.PhysicalDriveId, 3);
  // Unread values need numbers that no real reading would use: -1 is a possible temperature, hence
  // -1000, while the counters and Life use -1. PowerOnCount is the exception and starts at 0.
  EXPECT_EQ(e.Temperature, -1000);
  EXPECT_EQ(e.HostWrites, -1);
  EXPECT_EQ(e.HostReads, -1);
  EXPECT_EQ(e.Life, -1);
  EXPECT_EQ(e.PowerOnHours, -1);
  EXPECT_EQ(e.PowerOnCount, 0);
  EXPECT_EQ(e.TemperatureMultiplier, 1.0);
  EXPECT_EQ(e.IsSmartCorrect, 0);
  EXPECT_EQ(e.DiskStatus, 0);
}

TEST(IdentifyTest, FullListAndDuplicates) {
  DiskAtaSmart ata;
  // The serials differ so that no drive is taken for a duplicate. The 65th drive below has a new
  // serial as well, so its refusal comes from the limit of 64 entries.
  for (int i = 0; i < 64; ++i) {
    const std::string serial = "S" + std::to_string(i);
    ASSERT_EQ(ata.AddDisk(i, 0xA0, CMD_TYPE_PHYSICAL_DRIVE,
                          IdentifyBuilder().Serial(serial).Build().data()),
              1);
  }
  EXPECT_EQ(ata.AddDisk(64, 0xA0, CMD_TYPE_PHYSICAL_DRIVE,
                        IdentifyBuilder().Serial("S64").Build().data()),
            0);
  EXPECT_EQ(ata.vars.size(), 64u);

  // A second drive with the same model and serial whose S.M.A.R.T. reads did
  // not agree is not added; the first stays.
  DiskAtaSmart two;
  ASSERT_EQ(two.AddDisk(0, 0xA0, CMD_TYPE_PHYSICAL_DRIVE, IdentifyBuilder().Build().data()), 1);
  // The drive number is not part of the comparison: 0 and 1 differ, yet the same model and serial
  // make this a duplicate.
  EXPECT_EQ(two.AddDisk(1, 0xA0, CMD_TYPE_PHYSICAL_DRIVE, IdentifyBuilder().Build().data()), 0);
  ASSERT_EQ(two.vars.size(), 1u);
  EXPECT_EQ(two.vars[0].PhysicalDriveId, 0);
}

}  // namespace
