/*
 * Checks how a drive's S.M.A.R.T. or NVMe values become a health status: 0 for not rated, 1 for
 * good, 2 for caution and 3 for bad. Most rating cases need no drive: Rated decodes hand-made
 * attribute and threshold blocks into an entry, and Rate puts it in a new list and evaluates it.
 * The refresh test runs against a simulated disk instead, where Init has to fill the list before
 * RefreshSmart can read and rate an entry. The power-on unit test replaces the clock with a
 * counter that it moves by hand.
 */
#include <vector>

#include "disk_test_util.h"
#include "gtest/gtest.h"
#include "model/disklib/DiskAtaSmart.h"
#include "model/disklib/NvmeLogValues.h"
#include "platform/storage/ioctl_codes.h"
#include "platform/storage/simulated_machine.h"

namespace {

using disktest::IdentifyBuilder;
using disktest::SimMachine;
using disktest::SmartBuilder;
using disktest::ThresholdBuilder;

// One attribute together with its threshold; value serves as both the current and the worst value.
struct Attr {
  uint8_t id;
  uint8_t value;
  uint64_t raw;
  uint8_t threshold;
};

// Sets by hand the flags that a successful read would leave. The raw blocks must be in the entry
// before the two Fill calls, which take nothing but the entry to decode from.
DiskSmartInfo Rated(std::vector<Attr> attrs, int32_t ssd = 0, int32_t profile = 0) {
  DiskSmartInfo e;
  e.IsSmartCorrect = 1;
  e.IsThresholdRead = 1;
  e.IsSsd = ssd;
  e.SmartProfile = profile;
  SmartBuilder data;
  ThresholdBuilder thresholds;
  for (const Attr& a : attrs) {
    data.Attr(a.id, a.value, a.value, a.raw);
    thresholds.Add(a.id, a.threshold);
  }
  e.SmartReadData = data.Build();
  e.SmartReadThreshold = thresholds.Build();
  // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
  // value.
  EXPECT_TRUE(FillSmartData(e));
  FillSmartThreshold(e);
  return e;
}

int32_t Rate(const DiskSmartInfo& e) {
  DiskAtaSmart ata;
  ata.vars.push_back(e);
  return ata.EvaluateHealth(0);
}

TEST(HealthRatingTest, AtaDisks) {
  struct Case {
    const char* name;
    DiskSmartInfo entry;
    int32_t status;
  };
  // An attribute fails strictly below its threshold: 36 against 36 is good, 35 against 36 is bad.
  // On a hard disk id 171 at 5 against 10 is ignored, while on a solid state disk it gives 3. With
  // zero thresholds, ids 5, 197 and 198 still rate a hard disk as good but leave a solid state
  // disk unrated. Listing an id twice also leaves the disk unrated.
  std::vector<Case> cases = {
      {"reallocated at its threshold", Rated({{5, 36, 0, 36}}), 1},
      {"reallocated below its threshold", Rated({{5, 35, 0, 36}}), 3},
      {"nothing that rates", Rated({{1, 100, 0, 6}, {9, 100, 0, 0}}), 0},
      {"solid state without thresholds", Rated({{5, 100, 0, 0}, {197, 100, 0, 0}, {198, 100, 0, 0}}, 1),
       0},
      {"same list on a hard disk", Rated({{5, 100, 0, 0}, {197, 100, 0, 0}, {198, 100, 0, 0}}), 1},
      {"solid state, unlisted id below threshold", Rated({{171, 5, 0, 10}}, 1), 3},
      {"hard disk, unlisted id below threshold", Rated({{5, 100, 0, 10}, {171, 5, 0, 10}}), 1},
      {"repeated id", Rated({{5, 100, 0, 10}, {5, 100, 0, 10}}), 0},
      {"temperature below threshold is ignored", Rated({{5, 100, 0, 10}, {194, 20, 0, 50}}), 1},
      {"life attribute worn out", Rated({{232, 0, 0, 0}}, 1, 5), 3},
      {"life attribute fine", Rated({{232, 90, 0, 0}}, 1, 5), 1},
      {"SandForce id 1 all zero is skipped", Rated({{1, 0, 0, 50}}, 1, 7), 1},
  };
  {
    // 5 is far below the threshold of 50, so a status of 1 shows that the comparison was skipped.
    DiskSmartInfo raw = Rated({{1, 5, 0, 50}}, 1, 4);
    raw.IsRawAttributeValues = 1;
    cases.push_back({"raw-value solid state skips thresholds", raw, 1});
  }
  {
    // The same attribute rates as 1 when the flags are left as Rated sets them. This block and the
    // next two change one flag each, and that alone takes the rating away.
    DiskSmartInfo e = Rated({{5, 100, 0, 36}});
    e.IsSmartCorrect = 0;
    cases.push_back({"reads did not agree", e, 0});
  }
  {
    DiskSmartInfo e = Rated({{5, 100, 0, 36}});
    e.IsThresholdRead = 0;
    cases.push_back({"hard disk without thresholds", e, 0});
  }
  {
    DiskSmartInfo e = Rated({{5, 100, 0, 36}});
    e.IsThresholdUnreliable = 1;
    cases.push_back({"unreliable thresholds", e, 0});
  }
  {
    // The limit itself already counts: a raw value of 10 with a limit of 10 gives 2, although the
    // value 100 is well above the threshold.
    DiskSmartInfo e = Rated({{5, 100, 10, 36}});
    e.ReallocatedCautionLimit = 10;
    cases.push_back({"reallocated count at its caution limit", e, 2});
    DiskSmartInfo ff = Rated({{5, 100, 0xFFFFFFFF, 36}});
    ff.ReallocatedCautionLimit = 10;
    cases.push_back({"all-ones raw value is no caution", ff, 1});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Rate(c.entry), c.status);
  }
}

TEST(HealthRatingTest, NvmeSpareAndIndexes) {
  struct Case {
    int32_t spare;
    // Life is compared with 10: above is good, equal is caution, below is bad. -1, which Life
    // holds while unknown, falls in the last group.
    int32_t status;
  } const cases[] = {{11, 1}, {10, 2}, {9, 3}, {-1, 3}};
  for (const Case& c : cases) {
    DiskSmartInfo e;
    e.SmartProfile = kNvmeProfile;
    e.Life = c.spare;
    EXPECT_EQ(Rate(e), c.status) << c.spare;
  }
  DiskAtaSmart ata;
  // An index outside the list gives 0: here the list is empty, and further down -1 and 1 miss a
  // list of one entry.
  EXPECT_EQ(ata.EvaluateHealth(0), 0);
  ata.vars.push_back(Rated({{5, 100, 0, 36}}));
  EXPECT_EQ(ata.EvaluateHealth(-1), 0);
  EXPECT_EQ(ata.EvaluateHealth(1), 0);
  EXPECT_EQ(ata.EvaluateHealth(0), 1);
}

TEST(HealthRatingTest, NvmeRefreshWithoutAnAnswerRatesTheSpare) {
  DiskAtaSmart ata;
  DiskSmartInfo e;
  e.SmartProfile = kNvmeProfile;
  e.CommandType = CMD_TYPE_NVME_ASMEDIA;
  e.Life = 10;
  e.Temperature = 35;
  ata.vars.push_back(e);
  // No simulated drive is loaded, so nothing answers. The rating still runs on the stored Life of
  // 10, and the temperature is not reset.
  ata.RefreshSmart(0);
  EXPECT_EQ(ata.vars[0].DiskStatus, 2);
  EXPECT_EQ(ata.vars[0].Temperature, 35);
}

TEST(HealthRatingTest, NvmeCountersOf56Bits) {
  std::vector<uint8_t> log(512, 0);
  // data units read: 0x00FF...FF (56 bits) -> (2^56 - 1) * 512 / 2^20, low 32 bits
  for (size_t i = 32; i < 39; ++i) log[i] = 0xFF;
  // data units written: 2^40 units -> 2^29 GB
  log[48 + 5] = 0x01;
  // 512 / 2^20 is a division by 2^11. The first counter gives 2^45 - 1 after rounding down, whose
  // low 32 bits are all ones and read as -1. The second gives 2^40 / 2^11 = 2^29.
  EXPECT_EQ(NvmeGigabytes(log.data(), log.size(), 32), -1);
  EXPECT_EQ(NvmeGigabytes(log.data(), log.size(), 48), 1 << 29);
  EXPECT_EQ(NvmeGigabytes(log.data(), log.size(), 508), 0);  // runs past the log
}

// A simulated SATA disk 0 with the given S.M.A.R.T. blocks.
void LoadSmartDisk(SimMachine& sim, const disktest::Block* data, const disktest::Block& thresholds) {
  // The names are the same in each call, so a later call on the same machine swaps the disk's
  // blocks while an existing DiskAtaSmart keeps its list.
  sim.Image("disk0.img", 1 << 20);
  sim.Fixture("id.bin", IdentifyBuilder().Smart().Model("HEALTH DISK").Build());
  sim.Fixture("thr.bin", thresholds);
  std::string drive = "[drive 0]\nimage = disk0.img\nidentify = id.bin\nsmart_thresholds = thr.bin\n";
  // Null leaves smart_data out of the description: the disk still identifies itself but gives no
  // attribute data.
  if (data) {
    sim.Fixture("data.bin", *data);
    drive += "smart_data = data.bin\n";
  }
  sim.Load("[machine]\nwindows = 10.0\n" + drive);
}

TEST(HealthRatingTest, RefreshRatesAndKeepsTheTableWhenTheReadFails) {
  SimMachine sim;
  const disktest::Block thresholds = ThresholdBuilder().Add(5, 36).Add(9, 0).Build();
  const disktest::Block good = SmartBuilder().Attr(5, 100, 100, 0).Attr(9, 99, 99, 500).Build();
  LoadSmartDisk(sim, &good, thresholds);
  DiskAtaSmart ata;
  ata.Init();
  ASSERT_EQ(ata.vars.size(), 1u);
  ASSERT_EQ(ata.vars[0].IsSmartCorrect, 1);
  EXPECT_EQ(ata.vars[0].DiskStatus, 0);  // only a refresh rates

  plat::ClearIoRequestLog();
  ata.RefreshSmart(0);
  EXPECT_EQ(ata.vars[0].DiskStatus, 1);
  const auto log = plat::GetIoRequestLog();
  // A refresh sends a single READ DATA request. It neither identifies the drive again nor rereads
  // the thresholds, so the rating relies on those read by Init.
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].device, u"\\\\.\\PhysicalDrive0");
  EXPECT_EQ(log[0].controlCode, plat::kIoctlAtaPassThrough);
  ASSERT_EQ(log[0].input.size(), 44u + 512u);
  const std::vector<uint8_t> taskFile(log[0].input.begin() + 32, log[0].input.begin() + 40);
  EXPECT_EQ(taskFile, (std::vector<uint8_t>{0xD0, 0x01, 0x01, 0x4F, 0xC2, 0xA0, 0xB0, 0x00}));

  // Attribute 5 at 20 is below its threshold of 36, which gives status 3. The raw value 777 of
  // attribute 9 becomes the power-on hours.
  const disktest::Block failing = SmartBuilder().Attr(5, 20, 20, 0).Attr(9, 99, 99, 777).Build();
  LoadSmartDisk(sim, &failing, thresholds);
  ata.RefreshSmart(0);
  EXPECT_EQ(ata.vars[0].DiskStatus, 3);
  EXPECT_EQ(ata.vars[0].PowerOnHours, 777);

  // No answer, then an answer without any attribute: the table stays.
  const DiskSmartInfo before = ata.vars[0];
  LoadSmartDisk(sim, nullptr, thresholds);
  ata.RefreshSmart(0);
  const disktest::Block empty{};
  LoadSmartDisk(sim, &empty, thresholds);
  ata.RefreshSmart(0);
  EXPECT_EQ(ata.vars[0].DiskStatus, 3);
  EXPECT_EQ(ata.vars[0].AttributeCount, before.AttributeCount);
  EXPECT_EQ(ata.vars[0].Attribute, before.Attribute);
  EXPECT_EQ(ata.vars[0].SmartReadData, before.SmartReadData);

  // 1 is one past the only entry and -1 lies before it. Both must return without sending a
  // request.
  plat::ClearIoRequestLog();
  ata.RefreshSmart(1);
  ata.RefreshSmart(-1);
  EXPECT_TRUE(plat::GetIoRequestLog().empty());
}

// A global, since the tick source is a plain function with no object to carry the count.
uint32_t g_ticks = 0;
uint32_t TestTicks() { return g_ticks; }

TEST(HealthRatingTest, MeasurePowerOnUnit) {
  DiskAtaSmart ata;
  ata.SetTickSource(&TestTicks);
  struct Case {
    const char16_t* model;
    // The result depends on the model and on how far raw has moved from atStart: a step of 5 gives
    // 3 for the Samsung name, and a step of 3 gives 2 for the unnamed one. A unit of 5 is kept
    // whatever the step, and a raw value of -1 gives 0.
    int32_t unit, raw, atStart, expected;
  } const cases[] = {
      {u"SAMSUNG HD", 1, 105, 100, 3},   {u"SAMSUNG HD", 1, 101, 100, 1},
      {u"FUJITSU MH", 1, 104, 100, 3},   {u"FUJITSU MH", 1, 106, 100, 4},
      {u"MAXTOR 6Y", 1, 102, 100, 2},    {u"OTHER", 1, 101, 100, 1},
      {u"OTHER", 1, 103, 100, 2},        {u"OTHER", 5, 900, 100, 5},
      {u"OTHER", 1, -1, 100, 0},
  };
  for (const Case& c : cases) {
    DiskSmartInfo e;
    e.Model = c.model;
    e.PowerOnUnit = c.unit;
    e.PowerOnRaw = c.raw;
    e.PowerOnRawAtStart = c.atStart;
    ata.vars.push_back(e);
  }
  // This is 4096 ticks before the 32-bit wrap, so adding 100000 leaves g_ticks at 95904. Unsigned
  // subtraction still yields 100000 elapsed, which is too early to measure; 130000 is enough.
  ata.LastInitTick = 0xFFFFF000u;  // the tick count wraps in between
  g_ticks = ata.LastInitTick + 100000;
  EXPECT_FALSE(ata.MeasurePowerOnUnit());
  EXPECT_EQ(ata.vars[0].PowerOnHoursUnit, 0);
  g_ticks = ata.LastInitTick + 130000;
  EXPECT_TRUE(ata.MeasurePowerOnUnit());
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(ata.vars[i].PowerOnHoursUnit, cases[i].expected) << i;
}

}  // namespace
