// The texts of the disk information window's two lists.
#include "dui/DiskInfoRows.h"

#include <gtest/gtest.h>

#include "common/ini_document.h"
#include "model/disklib/DiskSmartInfo.h"

namespace ui {
namespace {

// Builds the whole list and picks the row by its name. A missing row fails the test, and the "?"
// returned then matches none of the expected texts.
base::string16 Value(const DiskSmartInfo& disk, const base::string16& name) {
  for (const DiskInfoRow& row : BuildDiskBaseInfoRows(disk))
    if (row.name == name)
      return row.value;
  ADD_FAILURE() << "no row";
  return u"?";
}

TEST(DiskInfoRowsTest, AnUnreadDiskShowsItsDefaults) {
  const DiskSmartInfo disk;
  const std::vector<DiskInfoRow> rows = BuildDiskBaseInfoRows(disk);
  // The order matters too: names and values are compared by position with the rows of a disk whose
  // fields were never filled.
  const std::vector<base::string16> names = {u"健康状态", u"温度", u"固件", u"序列号", u"接口",
                                             u"传输模式", u"标准", u"支持的功能",
                                             u"主机读取量总计", u"主机写入量总计", u"转速",
                                             u"通电次数", u"通电时间"};
  const std::vector<base::string16> values = {u"未知状态", u"--°C", u"", u"", u"", u"", u"", u"",
                                              u"----", u"----", u"----", u"未知", u"未知"};
  // Stops the test on a different row count, because the loop indexes all three lists together.
  ASSERT_EQ(rows.size(), names.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].name, names[i]) << i;
    EXPECT_EQ(rows[i].value, values[i]) << i;
  }
}

TEST(DiskInfoRowsTest, FieldsBecomeTheirTexts) {
  // |set| is a plain function pointer, so the lambdas cannot capture. The cases sit at the edges:
  // -300 degrees still counts as unknown and -299 is shown; 0 hours is a real value and -1 is not;
  // a rotation rate of 1 means an SSD; a negative power-on count is printed as it is.
  struct Case {
    const char* what;
    void (*set)(DiskSmartInfo&);
    const char16_t* row;
    const char16_t* text;
  } cases[] = {
      {"good", [](DiskSmartInfo& e) { e.DiskStatus = 1; }, u"健康状态", u"良好"},
      {"caution", [](DiskSmartInfo& e) { e.DiskStatus = 2; }, u"健康状态", u"警告"},
      {"bad", [](DiskSmartInfo& e) { e.DiskStatus = 3; }, u"健康状态", u"很差"},
      {"status 4", [](DiskSmartInfo& e) { e.DiskStatus = 4; }, u"健康状态", u"未知状态"},
      {"-1000", [](DiskSmartInfo& e) { e.Temperature = -1000; }, u"温度", u"--°C"},
      {"-300", [](DiskSmartInfo& e) { e.Temperature = -300; }, u"温度", u"--°C"},
      {"-299", [](DiskSmartInfo& e) { e.Temperature = -299; }, u"温度", u"-299°C"},
      {"38", [](DiskSmartInfo& e) { e.Temperature = 38; }, u"温度", u"38°C"},
      {"modes",
       [](DiskSmartInfo& e) {
         // Both modes are joined by " | ". The separator depends on the maximum alone, so a
         // missing current mode leaves it at the start of the text.
         e.CurrentTransferMode = u"SATA/300";
         e.MaxTransferMode = u"SATA/600";
       },
       u"传输模式", u"SATA/300 | SATA/600"},
      {"max mode only", [](DiskSmartInfo& e) { e.MaxTransferMode = u"SATA/600"; }, u"传输模式",
       u" | SATA/600"},
      {"major only", [](DiskSmartInfo& e) { e.MajorVersionText = u"ACS-2"; }, u"标准", u"ACS-2"},
      {"major and minor",
       [](DiskSmartInfo& e) {
         // Here the separator comes only with the minor version; a major version alone stands
         // without it.
         e.MajorVersionText = u"ACS-2";
         e.MinorVersionText = u"ACS-2 Revision 3";
       },
       u"标准", u"ACS-2 | ACS-2 Revision 3"},
      {"smart and ncq",
       [](DiskSmartInfo& e) {
         e.IsSmartSupported = 1;
         e.IsNcqSupported = 1;
       },
       u"支持的功能", u"S.M.A.R.T., NCQ"},
      {"every feature",
       [](DiskSmartInfo& e) {
         // With all flags set, the text shows the fixed order of the features and every short
         // name.
         e.IsSmartSupported = e.IsApmSupported = e.IsAamSupported = e.IsNcqSupported = 1;
         e.IsTrimSupported = e.IsDeviceSleepSupported = 1;
       },
       u"支持的功能", u"S.M.A.R.T., APM, AAM, NCQ, TRIM, DevSleep"},
      {"reads 0", [](DiskSmartInfo& e) { e.HostReads = 0; }, u"主机读取量总计", u"0 GB"},
      {"writes 1234", [](DiskSmartInfo& e) { e.HostWrites = 1234; }, u"主机写入量总计",
       u"1234 GB"},
      {"ssd", [](DiskSmartInfo& e) { e.RotationRate = 1; }, u"转速", u"---- (SSD)"},
      {"7200", [](DiskSmartInfo& e) { e.RotationRate = 7200; }, u"转速", u"7200 RPM"},
      {"count", [](DiskSmartInfo& e) { e.PowerOnCount = 12; }, u"通电次数", u"12 次"},
      {"count top bit", [](DiskSmartInfo& e) { e.PowerOnCount = INT32_MIN; }, u"通电次数",
       u"-2147483648 次"},
      {"hours 0", [](DiskSmartInfo& e) { e.PowerOnHours = 0; }, u"通电时间", u"0小时"},
      {"hours 5000", [](DiskSmartInfo& e) { e.PowerOnHours = 5000; }, u"通电时间", u"5000小时"},
      {"hours unknown", [](DiskSmartInfo& e) { e.PowerOnHours = -1; }, u"通电时间", u"未知"},
  };
  for (const Case& c : cases) {
    // A fresh disk for each case, so a field set by one does not reach the next.
    DiskSmartInfo disk;
    c.set(disk);
    EXPECT_EQ(Value(disk, c.row), c.text) << c.what;
  }
}

// One attribute whose bytes all differ, so that the expected texts show which byte went where. The
// caller still has to set SmartSection.
DiskSmartInfo DiskWithAttribute(int32_t profile, bool rawValues) {
  DiskSmartInfo disk;
  disk.SmartProfile = profile;
  disk.IsRawAttributeValues = rawValues;
  disk.IsThresholdRead = 1;
  disk.AttributeCount = 1;
  SmartAttribute& a = disk.Attribute[0];
  a.Id = 0x09;
  a.CurrentValue = 98;
  a.WorstValue = 97;
  // Stored with the low byte first; the raw column prints it from the last byte to the first, as
  // 060504030201.
  const uint8_t raw[6] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
  std::copy(raw, raw + 6, a.RawValue);
  a.Reserved = 0xAB;
  disk.Threshold[0].ThresholdValue = 10;
  return disk;
}

TEST(DiskInfoRowsTest, AttributeColumnsByProfile) {
  // Profile 7 puts the reserved byte AB before the raw value. Profile 4 with raw values does so
  // too and adds the worst value, 97 = 0x61, at the end. Profile 3 adds worst and current, 0x61
  // and 0x62, after the raw value.
  struct Case {
    int32_t profile;
    bool rawValues;
    // Columns are id, name, current, worst, threshold and raw value. Where the raw column takes in
    // the worst or current value, that value's own column shows dashes, and so does the threshold.
    SmartAttributeRow row;
  } cases[] = {
      {7, false, {u"09", u"Power-On Hours", u"98", u"97", u"10", u"AB060504030201"}},
      {4, true, {u"09", u"Power-On Hours", u"98", u"---", u"---", u"AB06050403020161"}},
      {4, false, {u"09", u"Power-On Hours", u"98", u"97", u"10", u"060504030201"}},
      {3, false, {u"09", u"Power-On Hours", u"---", u"---", u"---", u"0605040302016162"}},
      {0, false, {u"09", u"Power-On Hours", u"98", u"97", u"10", u"060504030201"}},
  };
  IniDocument names;
  names.SetValue(u"Smart", u"09", u"Power-On Hours");
  for (const Case& c : cases) {
    DiskSmartInfo disk = DiskWithAttribute(c.profile, c.rawValues);
    disk.SmartSection = u"Smart";
    const std::vector<SmartAttributeRow> rows = BuildSmartAttributeRows(disk, names);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], c.row) << c.profile << " " << c.rawValues;
  }
}

// A name is looked up in the disk's own section first, then under VENDOR_SPECIFIC in "Smart", and
// is empty if neither has it.
TEST(DiskInfoRowsTest, ThresholdsNamesAndSkippedEntries) {
  IniDocument names;
  names.SetValue(u"Smart", u"VENDOR_SPECIFIC", u"Vendor Specific");
  names.SetValue(u"SmartSandForce", u"c2", u"Temperature");
  DiskSmartInfo disk = DiskWithAttribute(0, false);
  disk.SmartSection = u"SmartSandForce";
  disk.IsThresholdRead = 0;
  // Four entries give two rows, since ids 0 and 0xFF are left out. rows[1] therefore belongs to
  // entry 3, not entry 1.
  disk.AttributeCount = 4;
  disk.Attribute[1].Id = 0;     // empty entry
  disk.Attribute[2].Id = 0xFF;  // invalid entry
  disk.Attribute[3].Id = 0xC2;
  const std::vector<SmartAttributeRow> rows = BuildSmartAttributeRows(disk, names);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][1], u"Vendor Specific");  // no name in the vendor's section
  EXPECT_EQ(rows[0][4], u"---");              // thresholds not read
  EXPECT_EQ(rows[1][0], u"C2");
  EXPECT_EQ(rows[1][1], u"Temperature");      // keys are case-insensitive

  const std::vector<SmartAttributeRow> unnamed = BuildSmartAttributeRows(disk, IniDocument());
  ASSERT_EQ(unnamed.size(), 2u);
  EXPECT_EQ(unnamed[1][1], u"");  // no names at all: the fallback is empty
}

TEST(DiskInfoRowsTest, AnAttributeCountBeyondTheArrayStopsAtItsEnd) {
  DiskSmartInfo disk;
  // Ids run from 1 to 30, which avoids 0 and 0xFF; those would be skipped and spoil the row count.
  for (size_t i = 0; i < disk.Attribute.size(); ++i)
    disk.Attribute[i].Id = static_cast<uint8_t>(i + 1);
  // 30 fills the array exactly and 31 is one too many. 0xFFFFFFFF would be -1 if the count were
  // taken as signed, and then no row would appear.
  for (uint32_t count : {30u, 31u, 1000u, 0xFFFFFFFFu}) {
    disk.AttributeCount = count;
    const std::vector<SmartAttributeRow> rows = BuildSmartAttributeRows(disk, IniDocument());
    ASSERT_EQ(rows.size(), disk.Attribute.size()) << count;
    // 0x1E is 30, the id of the last entry, so the list reaches the end of the array and goes no
    // further.
    EXPECT_EQ(rows.back()[0], u"1E") << count;
  }
}

}  // namespace
}  // namespace ui
