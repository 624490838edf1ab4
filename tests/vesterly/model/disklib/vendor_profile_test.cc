/*
 * Checks how DetectSmartProfile picks a vendor profile from the model name, the solid-state flag
 * and the attribute ids, and which life and host figures it then takes from the attributes. Both
 * tests build a S.M.A.R.T. block, have FillSmartData parse it into the entry, and only then run
 * the detection, which writes its results back into that same entry. The first test compares the
 * choice of profile, the second the derived values.
 */
#include <initializer_list>
#include <vector>

#include "disk_test_util.h"
#include "gtest/gtest.h"
#include "model/disklib/DiskAtaSmart.h"

namespace {

using disktest::Narrow;
using disktest::SmartBuilder;

// An entry whose attribute block carries |ids| (value 100, worst 100, raw 0).
DiskSmartInfo EntryWith(const char16_t* model, std::vector<uint8_t> ids, int32_t ssd = 0) {
  // Model and flag are set before the block is parsed. An empty |ids| is expected to make
  // FillSmartData fail; any other list must parse.
  DiskSmartInfo e;
  e.Model = model;
  e.IsSsd = ssd;
  SmartBuilder b;
  for (uint8_t id : ids) b.Attr(id, 100, 100, 0);
  e.SmartReadData = b.Build();
  EXPECT_EQ(FillSmartData(e), !ids.empty());
  return e;
}

TEST(VendorProfileTest, ChoosesProfileAndSection) {
  // Rows with the model "X" rest on the attribute ids alone. Neighbouring cases mark the borders:
  // the Kingston ids are the first ten of the JMicron 61x row, which adds 175, 192 and 194, and
  // "STT_" begins with the same letters as a Seagate "ST" model.
  struct Case {
    const char* name;
    const char16_t* model;
    std::vector<uint8_t> ids;
    // The flag as it stands before detection. Detection can raise it, as for Super Talent (0 to
    // 1), and it also steers the choice: the Toshiba rows expect profile 15 with 1 and no profile
    // with 0.
    int32_t ssdBefore;
    int32_t code;
    const char* section;
    int32_t ssd;
    // Is 3 for the Samsung signature, SanDisk with attribute 233 and Kingston, and 0 in the other
    // rows.
    int32_t variant;
    // Is 1 only for JMicron 60x and Indilinx.
    int32_t rawValues;
  } const cases[] = {
      {"Seagate disk", u"ST2000DM001", {1, 9, 12}, 0, 10, "Smart", 0, 0, 0},
      {"Super Talent is not Seagate", u"STT_FTM28GX25H", {1, 9, 12}, 0, 0, "SmartSsd", 1, 0, 0},
      {"WD disk", u"WDC WD10EZEX", {1, 9}, 0, 11, "Smart", 0, 0, 0},
      {"WD solid state", u"WDC WDS500G2B0A", {1, 9}, 1, 0, "SmartSsd", 1, 0, 0},
      {"Mtron by its single attribute", u"X", {187}, 0, 2, "SmartMtron", 1, 0, 0},
      {"JMicron 60x", u"X", {12, 9, 194, 229, 232, 233, 7}, 0, 4, "SmartJMicron60x", 1, 0, 1},
      {"JMicron 61x", u"X", {1, 2, 3, 5, 7, 8, 9, 10, 12, 168, 175, 192, 194}, 0, 4,
       "SmartJMicron61x", 1, 0, 0},
      {"Indilinx", u"X", {1, 9, 12, 184, 195, 196}, 0, 3, "SmartIndlinx", 1, 0, 1},
      {"Intel by name", u"INTEL SSDSA2M080", {3}, 0, 5, "SmartIntel", 1, 0, 0},
      {"Intel by signature", u"X", {3, 4, 5, 9, 12, 192, 225}, 0, 5, "SmartIntel", 1, 0, 0},
      {"Samsung solid state", u"SAMSUNG SSD 850", {5, 9}, 0, 6, "SmartSamsung", 1, 0, 0},
      {"Samsung hard disk", u"SAMSUNG HD103SJ", {1, 9, 12}, 0, 0, "Smart", 0, 0, 0},
      {"Samsung variant 3", u"X", {5, 9, 12, 170, 171, 172, 173, 174, 178, 180}, 0, 6,
       "SmartSamsung", 1, 3, 0},
      {"Micron MU02", u"X", {1, 5, 9, 12, 160, 161, 163, 148, 149, 150, 151}, 0, 18,
       "SmartMicronMU02", 1, 0, 0},
      {"Micron by name", u"Crucial_CT500MX200SSD1", {1}, 0, 8, "SmartMicron", 1, 0, 0},
      {"Crucial CT...SSD1", u"CT250MX500SSD1", {1}, 0, 8, "SmartMicron", 1, 0, 0},
      {"SandForce", u"X", {1, 5, 9, 12, 171, 172}, 0, 7, "SmartSandForce", 1, 0, 0},
      {"OCZ Trion", u"OCZ-TRION100", {1}, 0, 9, "SmartOcz", 1, 0, 0},
      {"OCZ Vector", u"OCZ-VECTOR150", {5, 9}, 0, 14, "SmartOczVector", 1, 0, 0},
      {"Plextor", u"PLEXTOR PX-256M5P", {1}, 0, 12, "SmartPlextor", 1, 0, 0},
      {"SanDisk", u"SanDisk SDSSDP064G", {1, 9}, 0, 13, "SmartSanDisk", 1, 0, 0},
      {"SanDisk in gigabytes", u"SanDisk SD8SB8U", {1, 9, 233}, 0, 13, "SmartSanDiskGb", 1, 3, 0},
      {"Kingston", u"X", {1, 2, 3, 5, 7, 8, 9, 10, 12, 168}, 0, 17, "SmartKingston", 0, 3, 0},
      {"Toshiba solid state", u"TOSHIBA THNSNJ", {1}, 1, 15, "SmartToshiba", 1, 0, 0},
      {"Toshiba hard disk", u"TOSHIBA DT01ACA", {1}, 0, 0, "Smart", 0, 0, 0},
      {"Corsair", u"Corsair Force", {1}, 0, 16, "SmartCorsair", 0, 0, 0},
      {"no rule", u"Hitachi HDS", {1, 9}, 0, 0, "Smart", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The entry is built anew for each row, since detection changes it.
    DiskSmartInfo e = EntryWith(c.model, c.ids, c.ssdBefore);
    DiskAtaSmart::DetectSmartProfile(e);
    EXPECT_EQ(e.SmartProfile, c.code);
    EXPECT_EQ(Narrow(e.SmartSection), c.section);
    EXPECT_EQ(e.IsSsd, c.ssd);
    EXPECT_EQ(e.VendorVariant, c.variant);
    EXPECT_EQ(e.IsRawAttributeValues, c.rawValues);
  }
}

TEST(VendorProfileTest, VendorValues) {
  struct Case {
    const char* name;
    const char16_t* model;
    SmartBuilder block;
    // Host figures come out in GiB, and -1 means nothing was taken. Intel: 3200 units of 32 MiB
    // are 102400 MiB, or 100. SanDisk sectors: 2^31 times 512 bytes are 2^40 bytes, or 1024.
    int32_t life, hostWrites, hostReads;
  };
  // For SanDisk, the mere presence of attribute 233 changes how 241 is read: its low 32 bits are
  // taken as they are, so 0x123456789A gives 0x3456789A. Without 233 it is a sector count. The
  // Micron rows show that a later life attribute replaces an earlier one (90, then 80) and that
  // 101 is ignored.
  const Case cases[] = {
      {"Intel writes in 32 MiB units", u"INTEL SSD",
       SmartBuilder().Attr(225, 100, 100, 3200).Attr(232, 97, 97, 0), 97, 100, -1},
      {"Micron: 242 after 202 decides life", u"MICRON M600",
       SmartBuilder().Attr(202, 90, 90, 0).Attr(242, 80, 80, 0), 80, -1, -1},
      {"life above 100 is not taken", u"MICRON M600", SmartBuilder().Attr(202, 101, 100, 0), -1,
       -1, -1},
      {"SanDisk in gigabytes writes raw32", u"SanDisk X",
       SmartBuilder().Attr(241, 100, 100, 0x123456789Aull).Attr(233, 100, 100, 0), -1,
       0x3456789A, -1},
      {"SanDisk other writes in sectors", u"SanDisk X",
       SmartBuilder().Attr(241, 100, 100, 1ull << 31).Attr(242, 100, 100, 1ull << 32), -1, 1024,
       2048},
      {"OCZ Vector host counters", u"OCZ-VERTEX460",
       SmartBuilder().Attr(198, 100, 100, 70).Attr(199, 100, 100, 80).Attr(233, 88, 88, 0), 88,
       80, 70},
      {"no profile keeps the defaults", u"Hitachi HDS",
       SmartBuilder().Attr(241, 100, 100, 5).Attr(232, 50, 50, 0), -1, -1, -1},
      {"Kingston 247 is not a detection value", u"X",
       SmartBuilder()
           .Attr(1, 100, 100, 0).Attr(2, 100, 100, 0).Attr(3, 100, 100, 0)
           .Attr(5, 100, 100, 0).Attr(7, 100, 100, 0).Attr(8, 100, 100, 0)
           .Attr(9, 100, 100, 0).Attr(10, 100, 100, 0).Attr(12, 100, 100, 0)
           .Attr(168, 100, 100, 0).Attr(247, 60, 60, 0),
       -1, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DiskSmartInfo e;
    e.Model = c.model;
    e.SmartReadData = c.block.Build();
    e.Life = e.HostWrites = e.HostReads = -1;
    // A block that fails to parse ends the test here, as the detection would have no attributes to
    // work on.
    ASSERT_TRUE(FillSmartData(e));
    // The parser ran before the profile was known: reset what it derived.
    e.Life = e.HostWrites = e.HostReads = -1;
    DiskAtaSmart::DetectSmartProfile(e);
    // Life is the attribute's current value, not its raw one: 97 from attribute 232 for Intel, 88
    // from 233 for OCZ Vector.
    EXPECT_EQ(e.Life, c.life);
    EXPECT_EQ(e.HostWrites, c.hostWrites);
    EXPECT_EQ(e.HostReads, c.hostReads);
  }
}

}  // namespace
