/*
 * Checks on a hand-driven clock that a stopwatch runs from its construction, freezes when stopped
 * and begins again at zero.
 */
#include "common/stopwatch.h"

#include <gtest/gtest.h>

#include "base/test/simple_test_tick_clock.h"

namespace {

TEST(StopwatchTest, ElapsedRunsUntilStopAndStandsAfterIt) {
  base::SimpleTestTickClock clock;
  Stopwatch watch(&clock);
  clock.Advance(base::TimeDelta::FromMilliseconds(1500));
  EXPECT_DOUBLE_EQ(1.5, watch.Elapsed());
  clock.Advance(base::TimeDelta::FromMicroseconds(250));
  // 1500 milliseconds and 250 microseconds make 1.50025 seconds; the ten seconds after Stop are
  // not counted.
  EXPECT_DOUBLE_EQ(1.50025, watch.Stop());
  clock.Advance(base::TimeDelta::FromSeconds(10));
  EXPECT_DOUBLE_EQ(1.50025, watch.Elapsed());

  watch.Start();
  EXPECT_DOUBLE_EQ(0.0, watch.Elapsed());
  clock.Advance(base::TimeDelta::FromSeconds(2));
  EXPECT_DOUBLE_EQ(2.0, watch.Elapsed());
}

}  // namespace
