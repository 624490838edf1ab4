/*
 * Checks conversions between Time and file times, Unix seconds and calendar fields, then the
 * arithmetic of TimeDelta and TimeTicks. File times count 100 ns steps from 1601 and Unix times
 * count seconds from 1970, so the epoch offset ties the two together. Calendar cases go from
 * fields to a Time and back, once as UTC and once as local time.
 */
#include "base/time/time.h"

#include <gtest/gtest.h>

namespace base {
namespace {

TEST(TimeTest, FileTimeAndTimeT) {
  // 2021-03-04 05:06:07.089 UTC.
  const uint64_t kFileTime = 132593079670890000ull;
  Time t = Time::FromFileTime(kFileTime);
  EXPECT_EQ(t.ToFileTime(), kFileTime);
  // (132593079670890000 - 116444736000000000) / 10000000 is 1614834367.089, and the fraction is
  // dropped.
  EXPECT_EQ(t.ToTimeT(), 1614834367);
  EXPECT_EQ(Time::FromTimeT(0), Time::UnixEpoch());
  EXPECT_EQ(Time::UnixEpoch().ToFileTime(), 116444736000000000ull);
  // Zero doubles as the null time, so the first instant of 1601 cannot be told from an unset
  // value.
  EXPECT_TRUE(Time::FromFileTime(0).is_null());
  Time::Exploded e;
  t.UTCExplode(&e);
  EXPECT_EQ(e.year, 2021);
  EXPECT_EQ(e.month, 3);
  EXPECT_EQ(e.day_of_month, 4);
  EXPECT_EQ(e.day_of_week, 4);  // Thursday
  EXPECT_EQ(e.hour, 5);
  EXPECT_EQ(e.minute, 6);
  EXPECT_EQ(e.second, 7);
  EXPECT_EQ(e.millisecond, 89);
}

TEST(TimeTest, ExplodeRoundTripsAndRejectsInvalidDates) {
  struct Case {
    Time::Exploded e;
    bool ok;
  };
  // The third field, the weekday, is 0 in each row and is not checked: 29 February 2024 was a
  // Thursday, yet the row is accepted.
  const Case cases[] = {
      {{2024, 2, 0, 29, 23, 59, 59, 999}, true},
      {{1601, 1, 0, 1, 0, 0, 1, 0}, true},
      {{1969, 12, 0, 31, 23, 59, 59, 500}, true},
      {{2023, 2, 0, 29, 0, 0, 0, 0}, false},
      {{2023, 4, 0, 31, 0, 0, 0, 0}, false},
      {{2023, 13, 0, 1, 0, 0, 0, 0}, false},
      {{2023, 1, 0, 1, 24, 0, 0, 0}, false},
  };
  for (const Case& c : cases) {
    Time t;
    EXPECT_EQ(Time::FromUTCExploded(c.e, &t), c.ok) << c.e.year << "-" << c.e.month << "-" << c.e.day_of_month;
    if (!c.ok)
      continue;
    Time::Exploded back;
    t.UTCExplode(&back);
    EXPECT_EQ(back.year, c.e.year);
    EXPECT_EQ(back.month, c.e.month);
    EXPECT_EQ(back.day_of_month, c.e.day_of_month);
    EXPECT_EQ(back.hour, c.e.hour);
    EXPECT_EQ(back.second, c.e.second);
    EXPECT_EQ(back.millisecond, c.e.millisecond);
    Time local;
    // The same fields are now read as local time. The instant may differ from t by the zone's
    // offset, but exploding it locally must give the same day and minute.
    ASSERT_TRUE(Time::FromLocalExploded(back, &local));
    Time::Exploded local_back;
    local.LocalExplode(&local_back);
    EXPECT_EQ(local_back.day_of_month, c.e.day_of_month);
    EXPECT_EQ(local_back.minute, c.e.minute);
  }
}

TEST(TimeTest, DeltasAndTicks) {
  EXPECT_EQ(TimeDelta::FromSeconds(2).InMilliseconds(), 2000);
  EXPECT_EQ(TimeDelta::FromMicroseconds(1500).InMillisecondsRoundedUp(), 2);
  EXPECT_EQ(TimeDelta::FromMilliseconds(500) * 4, TimeDelta::FromSeconds(2));
  // Dividing two deltas gives a plain count: 60 s / 10 s is 6.
  EXPECT_EQ(TimeDelta::FromMinutes(1) / TimeDelta::FromSeconds(10), 6);
  EXPECT_LT(TimeDelta::FromMilliseconds(1), TimeDelta::FromMicroseconds(1001));
  TimeTicks a = TimeTicks::Now();
  TimeTicks b = TimeTicks::Now();
  EXPECT_FALSE(a.is_null());
  // Two readings in a row may be equal, so only going backwards fails.
  EXPECT_GE(b - a, TimeDelta());
  Time now = Time::Now();
  EXPECT_GT(now.ToTimeT(), 1600000000);
}

}  // namespace
}  // namespace base
