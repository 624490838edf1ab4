/*
 * Checks that progress is reported only when the percentage has moved far enough, and that a phase
 * must be started with a non-zero total first.
 */
#include "common/progress_meter.h"

#include <gtest/gtest.h>

namespace {

TEST(ProgressMeterTest, ReportsOnlyChangesOfAHundredthOfAPercent) {
  ProgressMeter meter;
  ASSERT_TRUE(meter.Begin(25000));  // each unit is 0.004 percent
  // The change is measured from the last reported value: step 3 reports 0.012, step 5 at 0.020 is
  // only 0.008 further, and step 6 at 0.024 reports again.
  for (int step = 1; step <= 30; ++step)
    EXPECT_EQ(step % 3 == 0, meter.Update(static_cast<uint64_t>(step))) << step;
  EXPECT_FALSE(meter.Update(30));  // the same amount again
  EXPECT_TRUE(meter.Update(25000));
  EXPECT_DOUBLE_EQ(100.0, meter.Percent());
}

TEST(ProgressMeterTest, ZeroTotalStartsNothing) {
  ProgressMeter meter;
  EXPECT_FALSE(meter.Begin(0));
  EXPECT_FALSE(meter.Update(5));  // no phase: nothing to divide by
  ASSERT_TRUE(meter.Begin(200));
  EXPECT_FALSE(meter.Begin(0));   // the running phase stays
  EXPECT_TRUE(meter.Update(100));
  EXPECT_DOUBLE_EQ(50.0, meter.Percent());
}

TEST(ProgressMeterTest, ResetClearsEverything) {
  ProgressMeter meter;
  ASSERT_TRUE(meter.Begin(10));
  ASSERT_TRUE(meter.Update(5));
  meter.Reset();
  EXPECT_DOUBLE_EQ(0.0, meter.Percent());
  EXPECT_FALSE(meter.Update(5));
}

}  // namespace
