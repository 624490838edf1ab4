/*
 * Table-driven checks of how SMART blocks become the fields of a DiskSmartInfo. A case sets the
 * inputs (model, profile, unit, multiplier), builds a block, and calls FillSmartData;
 * FillSmartThreshold comes after it, because it places thresholds by the attributes already filled
 * in. The last two tests cover the choice of the power-on unit from model, firmware, major version
 * and transfer mode, and the conversion from that unit to hours.
 */
#include "disk_test_util.h"
#include "gtest/gtest.h"
#include "model/disklib/DiskAtaSmart.h"

namespace {

using disktest::SmartBuilder;
using disktest::ThresholdBuilder;

TEST(SmartDataTest, PowerOnTime) {
  struct Case {
    const char* name;
    const char16_t* model;
    int32_t profile;
    int32_t unit;
    SmartBuilder block;
    int32_t raw, hours, hoursUnit;
  };
  // Each unit has its own divisor: 12000 minutes / 60 = 200, 12000 half-minutes / 120 = 100, 36000
  // seconds / 3600 = 10, 600 ten-minute steps / 6 = 100. With the offset, 0xDA753 + 100 leaves
  // 100, and 0xDA000, which lies below it, gives 0 and not a negative number. Profile 3 ignores
  // the raw 999 and takes worst * 256 + value = 256 + 20 = 276. The last raw value is stored as a
  // negative int, yet divided unsigned: 2147483664 / 60 = 35791394.
  const Case cases[] = {
      {"hours", u"HDD", 0, 1, SmartBuilder().Attr(9, 100, 100, 12000), 12000, 12000, 0},
      {"minutes", u"HDD", 0, 2, SmartBuilder().Attr(9, 100, 100, 12000), 12000, 200, 0},
      {"half-minutes", u"HDD", 0, 3, SmartBuilder().Attr(9, 100, 100, 12000), 12000, 100, 0},
      {"seconds", u"HDD", 0, 4, SmartBuilder().Attr(9, 100, 100, 36000), 36000, 10, 0},
      {"ten minutes", u"HDD", 0, 5, SmartBuilder().Attr(9, 100, 100, 600), 600, 100, 0},
      {"Intel offset", u"Intel X", 0, 1, SmartBuilder().Attr(9, 100, 100, 0xDA753 + 100), 100,
       100, 6},
      {"hours counter near the offset", u"HDD", 0, 1,
       SmartBuilder().Attr(9, 100, 100, 0xDA000), 0, 0, 6},
      {"Indilinx value and worst", u"X", 3, 1, SmartBuilder().Attr(9, 20, 1, 999), 276, 276, 0},
      {"raw32 above the signed range", u"HDD", 0, 2,
       SmartBuilder().Attr(9, 100, 100, 0x80000010ull), static_cast<int32_t>(0x80000010u),
       35791394, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DiskSmartInfo e;
    e.Model = c.model;
    e.SmartProfile = c.profile;
    e.PowerOnUnit = c.unit;
    e.SmartReadData = c.block.Build();
    ASSERT_TRUE(FillSmartData(e));
    EXPECT_EQ(e.PowerOnRaw, c.raw);
    // The unit goes in through PowerOnUnit, but the call can report another one in
    // PowerOnHoursUnit: both offset cases go in as 1 and come out as 6.
    EXPECT_EQ(e.PowerOnHours, c.hours);
    EXPECT_EQ(e.PowerOnHoursUnit, c.hoursUnit);
  }
}

TEST(SmartDataTest, TemperatureAndCount) {
  struct Case {
    const char* name;
    const char16_t* model;
    double multiplier;
    SmartBuilder block;
    int32_t temperature;
  };
  // 0x28 is 40, or 20 with the multiplier 0.5. Tenths are cut, not rounded: 415 gives 41. A
  // reading of 0 or one that is too high leaves -1000, the mark for an unknown temperature.
  const Case cases[] = {
      {"194 low byte", u"HDD", 1.0, SmartBuilder().Attr(194, 100, 100, 0x28), 40},
      {"194 with half multiplier", u"ADATA SSD", 0.5, SmartBuilder().Attr(194, 100, 100, 0x28), 20},
      {"194 on SAMSUNG SV in tenths", u"SAMSUNG SV0802N", 1.0,
       SmartBuilder().Attr(194, 100, 100, 415), 41},
      {"194 too hot", u"HDD", 1.0, SmartBuilder().Attr(194, 100, 100, 120), -1000},
      {"194 zero keeps unknown", u"HDD", 1.0, SmartBuilder().Attr(194, 100, 100, 0), -1000},
      {"190 in range", u"HDD", 1.0, SmartBuilder().Attr(190, 100, 100, 35), 35},
      {"190 out of range", u"HDD", 1.0, SmartBuilder().Attr(190, 100, 100, 100), -1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DiskSmartInfo e;
    e.Model = c.model;
    e.TemperatureMultiplier = c.multiplier;
    e.SmartReadData = c.block.Build();
    ASSERT_TRUE(FillSmartData(e));
    EXPECT_EQ(e.Temperature, c.temperature);
  }

  DiskSmartInfo count;
  count.SmartReadData = SmartBuilder().Attr(12, 100, 100, 1234).Build();
  ASSERT_TRUE(FillSmartData(count));
  EXPECT_EQ(count.PowerOnCount, 1234);
  // Under profile 3 the count comes from value and worst, as the hours do, so the raw 1234 is
  // ignored. The entry is reused, so the second call must overwrite the first count.
  count.SmartProfile = 3;
  count.SmartReadData = SmartBuilder().Attr(12, 7, 2, 1234).Build();
  ASSERT_TRUE(FillSmartData(count));
  EXPECT_EQ(count.PowerOnCount, 2 * 256 + 7);
}

TEST(SmartDataTest, HostCountsInSigned32BitArithmetic) {
  // Profile 12 multiplies by 32 and then divides by 1024, so 1024 gives 32. 0x04000000 * 32 is
  // 2^31, which wraps to -2^31, and / 1024 gives -2097152. Profile 11 must read beyond the low 32
  // bits: 2^47 / 2^21 = 2^26.
  struct Case {
    int32_t profile;
    uint64_t raw;
    int32_t writes;
  } const cases[] = {
      {12, 1024, 32},
      {12, 0x04000000, -2097152},  // 0x04000000 * 32 wraps to the lowest int
      {12, 0x08000000, 0},         // and to 0 one bit further
      {5, 0xFFFFFFE0, -1},         // -32 / 32
      {11, 1ull << 47, 1 << 26},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.profile);
    DiskSmartInfo e;
    e.SmartProfile = c.profile;
    e.SmartReadData = SmartBuilder().Attr(241, 100, 100, c.raw).Build();
    ASSERT_TRUE(FillSmartData(e));
    EXPECT_EQ(e.HostWrites, c.writes);
  }
}

TEST(SmartDataTest, EmptyEntriesAreSkipped) {
  DiskSmartInfo e;
  e.SmartReadData = SmartBuilder().Attr(1, 100, 100, 0).Empty().Attr(5, 90, 90, 3).Build();
  ASSERT_TRUE(FillSmartData(e));
  // An empty entry takes no index, so id 5 moves up to index 1 although it was third in the block.
  EXPECT_EQ(e.AttributeCount, 2u);
  EXPECT_EQ(e.Attribute[0].Id, 1);
  EXPECT_EQ(e.Attribute[1].Id, 5);
  EXPECT_EQ(e.Attribute[1].Raw32(), 3u);

  DiskSmartInfo none;
  // A block of zeros has no attributes, and the call reports that as failure.
  EXPECT_FALSE(FillSmartData(none));
  EXPECT_EQ(none.AttributeCount, 0u);
}

TEST(SmartDataTest, ThresholdsPairBySlot) {
  DiskSmartInfo e;
  e.SmartReadData = SmartBuilder().Attr(1, 100, 100, 0).Attr(5, 100, 100, 0).Attr(9, 1, 1, 0).Build();
  ASSERT_TRUE(FillSmartData(e));
  // The table order is not the attribute order: 9 comes first here but lands in slot 2, where
  // attribute 9 is. Id 200 has no attribute and is dropped, and slot 0 keeps id 0 because nothing
  // was given for attribute 1. One match is enough for success.
  e.SmartReadThreshold = ThresholdBuilder().Add(9, 0).Add(5, 36).Add(200, 50).Build();
  ASSERT_TRUE(FillSmartThreshold(e));
  EXPECT_EQ(e.Threshold[1].Id, 5);
  EXPECT_EQ(e.Threshold[1].ThresholdValue, 36);
  EXPECT_EQ(e.Threshold[2].Id, 9);
  EXPECT_EQ(e.Threshold[0].Id, 0);

  // Micron drives without a match keep their thresholds in the reserved byte.
  DiskSmartInfo micron;
  micron.SmartProfile = 8;
  // The fifth argument is the reserved byte. Id 77 matches no attribute, so profile 8 falls back
  // to these bytes, 50 and 10.
  micron.SmartReadData = SmartBuilder().Attr(1, 100, 100, 0, 50).Attr(202, 90, 90, 0, 10).Build();
  ASSERT_TRUE(FillSmartData(micron));
  micron.SmartReadThreshold = ThresholdBuilder().Add(77, 5).Build();
  ASSERT_TRUE(FillSmartThreshold(micron));
  EXPECT_EQ(micron.Threshold[0].ThresholdValue, 50);
  EXPECT_EQ(micron.Threshold[1].Id, 202);
  EXPECT_EQ(micron.Threshold[1].ThresholdValue, 10);

  DiskSmartInfo unmatched = e;
  unmatched.SmartReadThreshold = ThresholdBuilder().Add(77, 5).Build();
  // The same unmatched table without profile 8 has no fallback and is a failure.
  EXPECT_FALSE(FillSmartThreshold(unmatched));
}

TEST(SmartDataTest, PowerOnTimeUnitByModel) {
  // Rows that share a model show what else decides. CR100-25 gives 3 in mode 10 but 1 in mode 11,
  // and CR100-45 gives 1 in mode 10 as well. VT100-50 on another model gives 3, so the ending of
  // the firmware does not decide alone. Firmware 1.05 gives 5 where 1.06 gives 1.
  struct Case {
    const char16_t* model;
    const char16_t* firmware;
    int32_t major, mode, unit;
  } const cases[] = {
      {u"FUJITSU MHV2080AH", u"00", 7, 5, 4},
      {u"FUJITSU MHZ2250BH", u"00", 8, 11, 1},
      {u"HITACHI_DK23FA", u"00", 5, 5, 2},
      {u"MAXTOR 6Y080L0", u"YAR4", 6, 8, 2},
      {u"Maxtor 6H500F0", u"HA43", 7, 8, 1},
      {u"MAXTOR STM3", u"3.AAH", 7, 11, 1},
      {u"SAMSUNG HD103UJ", u"1AA01113", 7, 10, 1},
      {u"SAMSUNG HD103UJ", u"CR100-25", 7, 10, 3},
      {u"SAMSUNG HD103UJ", u"CR100-25", 7, 11, 1},
      {u"SAMSUNG HD103UJ", u"CR100-45", 7, 10, 1},
      {u"SAMSUNG SP2504C", u"VT100-50", 7, 10, 3},
      {u"CFD_CSSD-S6TM128NMPQ", u"VM21", 8, 12, 5},
      {u"PLEXTOR PX-128M2P", u"1.05", 8, 11, 5},
      {u"PLEXTOR PX-128M2P", u"1.06", 8, 11, 1},
      {u"corsair performance pro", u"1.0", 8, 11, 5},
      {u"INTEL SSDSC2CW120A3", u"400i", 8, 12, 6},
      {u"ST2000DM001", u"CC43", 8, 12, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(disktest::Narrow(c.model) + " " + disktest::Narrow(c.firmware));
    EXPECT_EQ(DiskAtaSmart::GetPowerOnTimeUnit(c.major, c.mode, c.model, c.firmware), c.unit);
  }
}

TEST(SmartDataTest, ConvertPowerOnTime) {
  // Unit 0 gives 0 hours, and an unknown unit such as 9 passes the value through as units 1 and 6
  // do. Unit 5 divides by 6: 7200 / 6 = 1200. The largest raw value must be divided unsigned.
  struct Case {
    uint32_t raw;
    int32_t unit;
    uint32_t hours;
  } const cases[] = {{7200, 0, 0}, {7200, 1, 7200}, {7200, 2, 120}, {7200, 3, 60},
                     {7200, 4, 2},  {7200, 5, 1200}, {7200, 6, 7200}, {7200, 9, 7200},
                     {0xFFFFFFFF, 2, 0xFFFFFFFFu / 60}};
  for (const Case& c : cases) EXPECT_EQ(ConvertPowerOnTime(c.raw, c.unit), c.hours) << c.unit;
}

}  // namespace
