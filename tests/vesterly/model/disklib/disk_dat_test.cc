/*
 * Checks that the attribute name table in disk.dat has a text for the ids in the ranges tested
 * here, in each listed profile section. The file is parsed into an IniDocument once, and the
 * lookups then run against that document.
 */
#include <cstdio>

#include "base/files/file_path.h"
#include "common/ini_document.h"
#include "common/ini_parser.h"
#include "disk_test_util.h"
#include "gtest/gtest.h"

namespace {

TEST(DiskDatTest, NamesEveryAttributeOfEveryProfile) {
  IniDocument document;
  IniParser parser;
  parser.set_document(&document);
  // A failed load stops the test at once, since the lookups would otherwise report a long run of
  // empty names.
  ASSERT_TRUE(parser.Load(base::FilePath(TOLVANE_SOURCE_DIR "/vesterly/data/disk.dat")));

  const char16_t* const kAtaSections[] = {
      u"Smart",          u"SmartSsd",        u"SmartMtron",      u"SmartIndlinx",
      u"SmartJMicron60x", u"SmartJMicron61x", u"SmartIntel",      u"SmartSamsung",
      u"SmartSandForce", u"SmartMicron",     u"SmartOcz",        u"SmartPlextor",
      u"SmartSanDisk",   u"SmartSanDiskGb",  u"SmartOczVector",  u"SmartToshiba",
      u"SmartCorsair",   u"SmartKingston",   u"SmartMicronMU02"};
  for (const char16_t* section : kAtaSections) {
    ASSERT_TRUE(document.HasSection(section)) << disktest::Narrow(section);
    // Ids 0 and 0xFF are left out. Keys are two upper-case hex digits, so id 10 is looked up as
    // "0A"; the third char of the buffer holds the terminator.
    for (int id = 1; id <= 0xFE; ++id) {
      char key[3];
      std::snprintf(key, sizeof(key), "%02X", id);
      const base::string16 wideKey = {static_cast<char16_t>(key[0]), static_cast<char16_t>(key[1])};
      EXPECT_FALSE(document.GetValue(section, wideKey).empty())
          << disktest::Narrow(section) << " " << key;
    }
  }
  ASSERT_TRUE(document.HasSection(u"SmartNVMe"));
  // NVMe rows use ids 01 to 0F, which the two loops cover as digits and then letters.
  for (char16_t id = u'1'; id <= u'9'; ++id)
    EXPECT_FALSE(document.GetValue(u"SmartNVMe", base::string16{u'0', id}).empty());
  for (char16_t id = u'A'; id <= u'F'; ++id)
    EXPECT_FALSE(document.GetValue(u"SmartNVMe", base::string16{u'0', id}).empty());

  EXPECT_EQ(document.GetValue(u"Smart", u"VENDOR_SPECIFIC"), u"Vendor Specific");
  // The lower-case key must find the same entry that the loop reads as "C2".
  EXPECT_EQ(document.GetValue(u"Smart", u"c2"), u"Temperature");
  EXPECT_EQ(document.GetValue(u"SmartSamsung", u"B1"), u"Wear Leveling Count");
  // Nothing lands outside the sections.
  EXPECT_FALSE(document.HasSection(u""));
}

}  // namespace
