/*
 * Converts between Time's microseconds since 1601, Unix seconds and calendar fields, and reads the
 * system clocks. Conversions move between the two epochs with kTimeTToMicrosecondsOffset and round
 * down to whole seconds, so the leftover milliseconds stay within 0-999 before 1970 too. The UTC
 * and local variants differ only in the C library call they use: timegm and gmtime_r, or mktime
 * and localtime_r.
 */
#include "base/time/time.h"

#include <sys/time.h>

#include <cmath>

namespace base {

namespace {

constexpr int64_t kMicrosPerSecond = 1000000;

// Floor division, so times before 1970 explode correctly.
int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  // Integer division truncates toward zero, so a negative inexact quotient is one too high: -1 /
  // 1000000 gives 0 and is lowered to -1.
  if ((a % b != 0) && ((a < 0) != (b < 0)))
    --q;
  return q;
}

void FillExploded(const struct tm& tm, int millisecond, Time::Exploded* exploded) {
  // struct tm counts years from 1900 and months from 0; FromExploded applies the reverse.
  exploded->year = tm.tm_year + 1900;
  exploded->month = tm.tm_mon + 1;
  exploded->day_of_week = tm.tm_wday;
  exploded->day_of_month = tm.tm_mday;
  exploded->hour = tm.tm_hour;
  exploded->minute = tm.tm_min;
  exploded->second = tm.tm_sec;
  exploded->millisecond = millisecond;
}

// day_of_week is not read; the date alone decides the result.
bool FromExploded(bool is_local, const Time::Exploded& exploded, Time* time) {
  if (!exploded.HasValidValues()) {
    *time = Time();
    return false;
  }
  struct tm tm {};
  tm.tm_year = exploded.year - 1900;
  tm.tm_mon = exploded.month - 1;
  tm.tm_mday = exploded.day_of_month;
  tm.tm_hour = exploded.hour;
  tm.tm_min = exploded.minute;
  tm.tm_sec = exploded.second > 59 ? 59 : exploded.second;
  // A negative value lets mktime work out whether daylight saving applies on that date; zero would
  // declare standard time.
  tm.tm_isdst = -1;
  // Both calls rewrite tm in normal form: 31 April comes back as tm_mday 1 and tm_mon 4, which the
  // check below compares with 31 and 3.
  time_t seconds = is_local ? mktime(&tm) : timegm(&tm);
  // Normalised fields that differ from the input mean the date did not exist
  // (for example 31 April).
  if (tm.tm_mday != exploded.day_of_month || tm.tm_mon != exploded.month - 1) {
    *time = Time();
    return false;
  }
  *time = Time::FromInternalValue(static_cast<int64_t>(seconds) * kMicrosPerSecond +
                                  Time::kTimeTToMicrosecondsOffset +
                                  exploded.millisecond * int64_t{1000});
  return true;
}

}  // namespace

bool Time::Exploded::HasValidValues() const {
  return month >= 1 && month <= 12 && day_of_month >= 1 && day_of_month <= 31 && hour >= 0 &&
         hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 60 &&
         millisecond >= 0 && millisecond <= 999;
}

Time Time::Now() {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return Time(static_cast<int64_t>(ts.tv_sec) * kMicrosPerSecond + ts.tv_nsec / 1000 +
              kTimeTToMicrosecondsOffset);
}

Time Time::FromTimeT(time_t t) {
  return Time(static_cast<int64_t>(t) * kMicrosPerSecond + kTimeTToMicrosecondsOffset);
}

time_t Time::ToTimeT() const {
  // Flooring puts half a second before 1970 at -1, where truncation would give 0.
  return static_cast<time_t>(FloorDiv(us_ - kTimeTToMicrosecondsOffset, kMicrosPerSecond));
}

Time Time::FromDoubleT(double seconds_since_epoch) {
  // Rounding absorbs the small error of the double product, which truncation could turn into one
  // microsecond less.
  return Time(static_cast<int64_t>(std::llround(seconds_since_epoch * kMicrosPerSecond)) +
              kTimeTToMicrosecondsOffset);
}

double Time::ToDoubleT() const {
  return static_cast<double>(us_ - kTimeTToMicrosecondsOffset) / kMicrosPerSecond;
}

bool Time::FromUTCExploded(const Exploded& exploded, Time* time) {
  return FromExploded(false, exploded, time);
}

bool Time::FromLocalExploded(const Exploded& exploded, Time* time) {
  return FromExploded(true, exploded, time);
}

void Time::UTCExplode(Exploded* exploded) const {
  int64_t unix_us = us_ - kTimeTToMicrosecondsOffset;
  time_t seconds = static_cast<time_t>(FloorDiv(unix_us, kMicrosPerSecond));
  // One microsecond before 1970, unix_us is -1 and seconds is -1, which leaves 999999 us and so
  // 999 ms.
  int millisecond = static_cast<int>((unix_us - seconds * kMicrosPerSecond) / 1000);
  struct tm tm {};
  gmtime_r(&seconds, &tm);
  FillExploded(tm, millisecond, exploded);
}

void Time::LocalExplode(Exploded* exploded) const {
  int64_t unix_us = us_ - kTimeTToMicrosecondsOffset;
  time_t seconds = static_cast<time_t>(FloorDiv(unix_us, kMicrosPerSecond));
  int millisecond = static_cast<int>((unix_us - seconds * kMicrosPerSecond) / 1000);
  struct tm tm {};
  localtime_r(&seconds, &tm);
  FillExploded(tm, millisecond, exploded);
}

TimeTicks TimeTicks::Now() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // +1 keeps a real reading from ever being null.
  return TimeTicks(static_cast<int64_t>(ts.tv_sec) * kMicrosPerSecond + ts.tv_nsec / 1000 + 1);
}

}  // namespace base
