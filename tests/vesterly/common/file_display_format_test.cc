/*
 * Checks the text made from file sizes and from FILETIME values, which count 100-ns units since
 * 1601. Times are printed either as they stand or shifted into the process's time zone, which
 * ScopedTimeZone sets for the length of a block. The zones are POSIX TZ strings, whose sign runs
 * against common usage: CST-8 is eight hours ahead of UTC.
 */
#include "common/file_display_format.h"

#include <time.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/strings/stringprintf.h"
#include "base/strings/utf_string_conversions.h"
#include "tests/support/scoped_environment.h"

namespace {

// 2013-01-05 08:04:09 and 23:30:00 UTC as FILETIME values.
constexpr uint64_t kMorning = 130018466490000000ULL;
constexpr uint64_t kLateEvening = 130019022000000000ULL;
// 3600 seconds of 10^7 units each.
constexpr uint64_t kHour = 36000000000ULL;

// Puts the process into a time zone for one test.
class ScopedTimeZone {
 public:
  // The C library takes up a changed TZ when tzset() runs, and the member has set the variable by
  // then.
  explicit ScopedTimeZone(const char* zone) : tz_(std::in_place, "TZ", zone) { tzset(); }
  // The variable has to be put back before tzset() runs. Left to its own destructor, the member
  // would go after this body, and the library would keep the test's zone.
  ~ScopedTimeZone() {
    tz_.reset();
    tzset();
  }

 private:
  std::optional<test_support::ScopedSetEnvironment> tz_;
};

TEST(FileDisplayFormatTest, Sizes) {
  const struct {
    int64_t size;
    const char* text;
  } kCases[] = {
      {0, "0B"},
      {999, "999B"},
      {1000, "1KB"},
      {1024, "1KB"},
      {1536, "2KB"},                 // halves go away from zero
      {2560, "3KB"},
      {1023999, "1000KB"},
      {1024000, "1MB"},
      {1048575999, "1000MB"},
      {1048576000, "1GB"},
      {3000000000LL, "3GB"},         // low half above 2^31
      {5368709120LL, "5GB"},         // high half 1
      {-1, "-1B"},
      {-5000, "-5000B"},
      {INT64_MAX, "8589934592GB"},
  };
  // The unit changes at 1000 but the divisor is 1024: 1000 / 1024 rounds to 1KB, and 1023999 /
  // 1024 = 999.999 still prints as 1000KB. GB is the largest unit, and negative sizes stay in
  // bytes.
  for (const auto& c : kCases)
    EXPECT_EQ(c.text, base::UTF16ToUTF8(FormatFileSize(c.size))) << c.size;
}

TEST(FileDisplayFormatTest, TenthsRoundHalvesAwayFromZeroAsSizesDo) {
  const struct {
    double value;
    const char* text;  // "%.1f" of the rounded value
  } kCases[] = {
      {0.25, "0.3"},    // 256 MiB in GB: printf alone gives 0.2
      {0.268, "0.3"},   // 268 MB
      {0.249, "0.2"},
      {2.45, "2.5"},
      {0.125, "0.1"},
      {1023.0 / 1024, "1.0"},
      {0.0, "0.0"},
      {2560.0 / 1024, "2.5"},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(c.text, base::StringPrintf("%.1f", RoundToTenth(c.value))) << c.value;
}

TEST(FileDisplayFormatTest, SizeTextIsOneBufferValidUntilTheNextCall) {
  const char16_t* first = FormatFileSize(1);
  const char16_t* second = FormatFileSize(2000);
  // Both pointers are the same, so first now reads 2KB too; a caller that needs the text longer
  // must copy it.
  EXPECT_EQ(first, second);
  EXPECT_EQ(u"2KB", base::string16(second));
}

TEST(FileDisplayFormatTest, TimesAsTheyStandWhateverTheZone) {
  for (const char* zone : {"UTC0", "CST-8", "EST5EDT"}) {
    ScopedTimeZone tz(zone);
    EXPECT_EQ(u"2013-01-05 08:04:09", FormatFileTime(kMorning)) << zone;
    EXPECT_EQ(u"1601-01-01 00:00:00", FormatFileTime(0)) << zone;
  }
}

TEST(FileDisplayFormatTest, LocalTimesShiftAcrossMidnight) {
  const struct {
    const char* zone;
    uint64_t time;
    const char* text;
  } kCases[] = {
      {"CST-8", kLateEvening, "2013-01-06 07:30:00"},  // eight hours ahead
      {"EST5EDT", kMorning, "2013-01-05 03:04:09"},    // five hours behind
      {"UTC0", kMorning, "2013-01-05 08:04:09"},
  };
  // Both dates fall in January, so EST5EDT is on standard time: 08:04:09 less five hours is
  // 03:04:09. Eight hours after 23:30 is 07:30 on the next day.
  for (const auto& c : kCases) {
    ScopedTimeZone tz(c.zone);
    EXPECT_EQ(c.text, base::UTF16ToUTF8(FormatFileTimeLocal(c.time))) << c.zone;
    base::Time::Exploded t;
    EXPECT_TRUE(ToLocalSystemTime(c.time, &t));
    EXPECT_EQ(c.text, base::StringPrintf("%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month,
                                         t.day_of_month, t.hour, t.minute, t.second))
        << c.zone;
  }
}

TEST(FileDisplayFormatTest, LocalFileTimeAddsTheZoneOffsetOrKeepsTheTime) {
  ScopedTimeZone tz("CST-8");
  uint64_t local = 0;
  ToLocalFileTime(kMorning, &local);
  EXPECT_EQ(kMorning + 8 * kHour, local);
  // Too close to the end of the range to be shifted: unchanged.
  ToLocalFileTime(UINT64_MAX - 5, &local);
  EXPECT_EQ(UINT64_MAX - 5, local);
  // Five hours before 01:00 on the first day of 1601 would be below zero, so the time is kept.
  // This zone is stacked on the first and is undone before it.
  ScopedTimeZone behind("EST5");
  ToLocalFileTime(kHour, &local);
  EXPECT_EQ(kHour, local);
}

}  // namespace
