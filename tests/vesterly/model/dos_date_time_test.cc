/*
 * Checks the validation of packed DOS dates and times and their conversion to a file time, where 0
 * stands for an invalid input.
 */
#include "model/DosDateTime.h"

#include <gtest/gtest.h>

namespace {

// Seven bits of years since 1980, four of month, five of day: 2001-03-04 gives 0x2A64. Nothing is
// range-checked, so impossible dates can be built.
constexpr uint16_t Date(int year, int month, int day) {
  return static_cast<uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}

// Seconds are stored halved, so an odd one is rounded down; 05:06:08 gives 0x28C4.
constexpr uint16_t Time(int hour, int minute, int second) {
  return static_cast<uint16_t>((hour << 11) | (minute << 5) | (second / 2));
}

TEST(DosDateTimeTest, OnlyRealDaysAndTimesAreValid) {
  const struct {
    uint16_t date;
    bool valid;
  } dates[] = {
      {Date(1980, 1, 1), true},   {Date(2024, 2, 29), true},  {Date(2000, 2, 29), true},
      {Date(2023, 2, 29), false}, {Date(2100, 2, 29), false}, {Date(2107, 12, 31), true},
      {Date(2024, 4, 31), false}, {Date(2024, 0, 10), false}, {Date(2024, 13, 1), false},
      {Date(2024, 5, 0), false},  {0, false},
  };
  for (const auto& row : dates) {
    EXPECT_EQ(row.valid, IsDosDateValid(row.date)) << std::hex << row.date;
    // Time 0 is midnight and valid, so the date alone decides.
    EXPECT_EQ(row.valid, DosDateTimeToFileTime(row.date, 0) != 0) << std::hex << row.date;
  }
  const struct {
    uint16_t time;
    bool valid;
  } times[] = {
      {Time(0, 0, 0), true},    {Time(23, 59, 58), true}, {Time(24, 0, 0), false},
      {Time(12, 60, 0), false}, {0x1E, false},  // 60 seconds
  };
  for (const auto& row : times) {
    EXPECT_EQ(row.valid, IsDosTimeValid(row.time)) << std::hex << row.time;
    EXPECT_EQ(row.valid, DosDateTimeToFileTime(Date(2001, 3, 4), row.time) != 0)
        << std::hex << row.time;
  }
}

TEST(DosDateTimeTest, AValidDateAndTimeIsTheFileTimeOfThatMoment) {
  // 2001-03-04 05:06:08 UTC in 100 ns units since 1601.
  EXPECT_EQ(126281559680000000ull, DosDateTimeToFileTime(Date(2001, 3, 4), Time(5, 6, 8)));
}

}  // namespace
