/*
 * Checks the static DiskAtaSmart functions that turn raw identify words into display texts and
 * numeric codes. The words are plain arguments and the results come back through pointers and
 * return values, so the tests run from tables without a drive. Output variables often start with a
 * marker text, which shows whether a function overwrote them.
 */
#include "disk_test_util.h"
#include "gtest/gtest.h"
#include "model/disklib/DiskAtaSmart.h"

namespace {

using disktest::Narrow;

TEST(AtaStandardTextTest, TransferModes) {
  // The highest set bit of word 76 gives the top serial speed: 0x000E reaches bit 3, SATA/600.
  // Word 77 holds the current speed as a number from bit 1 up: 0x0006 is 3, also SATA/600. In word
  // 88 the low byte lists UDMA modes and the high byte the selected one: 0x047F supports mode 6
  // (133) and has mode 2 (33) selected. Word 76 of 0xFFFF does not count as serial.
  struct Case {
    const char* name;
    uint16_t w63, w76, w77, w88;
    const char* current;
    const char* highest;
    const char* interfaceText;
    int32_t interfaceType;
    int32_t code;
  } const cases[] = {
      {"SATA 6 Gb/s at 6", 0, 0x000E, 0x0006, 0, "SATA/600", "SATA/600", "Serial ATA", 2, 12},
      {"SATA 6 Gb/s, no current speed", 0, 0x000E, 0, 0, "----", "SATA/600", "Serial ATA", 2, 12},
      {"SATA 3 Gb/s at 1.5", 0, 0x0006, 0x0002, 0, "SATA/150", "SATA/300", "Serial ATA", 2, 11},
      {"SATA 1.5 Gb/s", 0, 0x0002, 0x0002, 0, "SATA/150", "SATA/150", "Serial ATA", 2, 10},
      {"serial speed beyond the names", 0, 0x0010, 0x0006, 0, "SATA/600", "----", "Serial ATA", 2,
       0},
      {"parallel UDMA/100", 0, 0, 0, 0x203F, "UDMA/100", "UDMA/100", "Parallel ATA", 1, 8},
      {"parallel UDMA/133 selected 33", 0, 0, 0, 0x047F, "UDMA/33", "UDMA/133", "Parallel ATA", 1,
       9},
      {"multiword DMA only", 0x0407, 0, 0, 0, "PIO/DMA", "PIO/DMA", "Parallel ATA", 1, 2},
      {"word 76 all ones", 0, 0xFFFF, 0, 0x203F, "----", "----", "Parallel ATA", 1, 0},
      {"nothing", 0, 0, 0, 0, "", "", "Parallel ATA", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The "nothing" row expects empty texts, so the "x" must be overwritten even when no mode is
    // found.
    base::string16 current = u"x", highest = u"x", iface;
    int32_t type = -1;
    EXPECT_EQ(DiskAtaSmart::GetTransferModeText(c.w63, c.w76, c.w77, c.w88, &current, &highest,
                                                &iface, &type),
              c.code);
    EXPECT_EQ(Narrow(current), c.current);
    EXPECT_EQ(Narrow(highest), c.highest);
    EXPECT_EQ(Narrow(iface), c.interfaceText);
    EXPECT_EQ(type, c.interfaceType);
  }
}

TEST(AtaStandardTextTest, MajorVersion) {
  // The number is the highest set bit: 0x01F0 gives 8 and 0x7FFE gives 14. Numbers without a known
  // name still come back, with an empty text.
  struct Case {
    uint16_t w80;
    const char* text;
    int32_t number;
  } const cases[] = {
      {0x01F0, "ATA8-ACS", 8}, {0x0800, "", 11},         {0x0010, "ATA/ATAPI-4", 4},
      {0x0008, "ATA-3", 3},    {0x0400, "ACS-3", 10},    {0x0200, "ACS-2", 9},
      {0x0001, "----", 0},     {0x7FFE, "", 14},         {0x0002, "ATA-1", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w80);
    base::string16 text = u"old";
    EXPECT_EQ(DiskAtaSmart::GetAtaMajorVersionText(c.w80, &text), c.number);
    EXPECT_EQ(Narrow(text), c.text);
  }
  // 0xFFFF is the exception: it returns 0 and leaves the caller's text untouched.
  base::string16 kept = u"kept";
  EXPECT_EQ(DiskAtaSmart::GetAtaMajorVersionText(0xFFFF, &kept), 0);
  EXPECT_EQ(kept, u"kept");
}

TEST(AtaStandardTextTest, MinorVersion) {
  // Unknown codes appear as four upper-case hex digits, so 0x00AB keeps its leading zeros. 0x0000
  // and 0xFFFF give the dashes alone.
  struct Case {
    uint16_t w81;
    const char* text;
  } const cases[] = {
      {0x0107, "ATA8-ACS version 2d"},
      {0x1234, "---- [1234h]"},
      {0x00AB, "---- [00ABh]"},
      {0x0000, "----"},
      {0xFFFF, "----"},
      {0x001D, "ATA/ATAPI-7 published ANSI INCITS 397-2005."},
      {0x011B, "ACS-3 Revision 4"},
  };
  for (const Case& c : cases) {
    base::string16 text;
    DiskAtaSmart::GetAtaMinorVersionText(c.w81, &text);
    EXPECT_EQ(Narrow(text), c.text) << c.w81;
  }
}

}  // namespace
