/*
 * Represents spans, civil times and monotonic readings as three separate types, each around one
 * signed 64-bit count of microseconds. The raw constructors are private, so a caller names the
 * unit or origin through a From function. A point plus or minus a span gives a point, and the
 * difference of two points of one type is a span, while Time and TimeTicks do not mix. Arithmetic
 * is not checked for overflow, and a null point is computed with like any other value.
 */
#ifndef BASE_TIME_TIME_H_
#define BASE_TIME_TIME_H_

#include <compare>
#include <cstdint>
#include <ctime>
#include <limits>

namespace base {

// A span of time, in microseconds.
class TimeDelta {
 public:
  constexpr TimeDelta() = default;

  // The product must fit in 64 bits, which for days means up to about 106 million either way.
  static constexpr TimeDelta FromDays(int64_t d) { return TimeDelta(d * 86400000000LL); }
  static constexpr TimeDelta FromHours(int64_t h) { return TimeDelta(h * 3600000000LL); }
  static constexpr TimeDelta FromMinutes(int64_t m) { return TimeDelta(m * 60000000LL); }
  static constexpr TimeDelta FromSeconds(int64_t s) { return TimeDelta(s * 1000000LL); }
  static constexpr TimeDelta FromMilliseconds(int64_t ms) { return TimeDelta(ms * 1000LL); }
  static constexpr TimeDelta FromMicroseconds(int64_t us) { return TimeDelta(us); }
  // Truncates toward zero to a whole microsecond: 0.0000015 s becomes 1 us. The cast needs a
  // finite product within the 64-bit range.
  static constexpr TimeDelta FromSecondsD(double s) { return TimeDelta(static_cast<int64_t>(s * 1e6)); }
  static constexpr TimeDelta FromMillisecondsD(double ms) { return TimeDelta(static_cast<int64_t>(ms * 1e3)); }
  // Arithmetic gives this value no special treatment, so test is_max() before adding to it.
  static constexpr TimeDelta Max() { return TimeDelta(std::numeric_limits<int64_t>::max()); }

  constexpr bool is_zero() const { return delta_ == 0; }
  constexpr bool is_max() const { return delta_ == std::numeric_limits<int64_t>::max(); }

  // The whole-unit readings truncate toward zero: 36 hours are 1 day and -36 hours are -1. Where
  // the result is an int the count must fit it, which for minutes covers about 4000 years.
  constexpr int InDays() const { return static_cast<int>(delta_ / 86400000000LL); }
  constexpr int InHours() const { return static_cast<int>(delta_ / 3600000000LL); }
  constexpr int InMinutes() const { return static_cast<int>(delta_ / 60000000LL); }
  constexpr int64_t InSeconds() const { return delta_ / 1000000LL; }
  constexpr double InSecondsF() const { return static_cast<double>(delta_) / 1e6; }
  constexpr int64_t InMilliseconds() const { return delta_ / 1000LL; }
  // Rounds toward positive infinity, so a wait derived from it is not shorter than the span: 1 us
  // and 1000 us both give 1. Negative values need no correction, as plain division already rounds
  // them up: -1500 us gives -1.
  constexpr int64_t InMillisecondsRoundedUp() const {
    return delta_ >= 0 ? (delta_ + 999) / 1000 : delta_ / 1000;
  }
  constexpr double InMillisecondsF() const { return static_cast<double>(delta_) / 1e3; }
  constexpr int64_t InMicroseconds() const { return delta_; }

  constexpr TimeDelta operator+(TimeDelta o) const { return TimeDelta(delta_ + o.delta_); }
  constexpr TimeDelta operator-(TimeDelta o) const { return TimeDelta(delta_ - o.delta_); }
  constexpr TimeDelta operator-() const { return TimeDelta(-delta_); }
  constexpr TimeDelta& operator+=(TimeDelta o) { delta_ += o.delta_; return *this; }
  constexpr TimeDelta& operator-=(TimeDelta o) { delta_ -= o.delta_; return *this; }
  constexpr TimeDelta operator*(int64_t a) const { return TimeDelta(delta_ * a); }
  constexpr TimeDelta operator/(int64_t a) const { return TimeDelta(delta_ / a); }
  // Counts how many whole times |o| fits: 10 s / 3 s is 3. |o| must not be zero.
  constexpr int64_t operator/(TimeDelta o) const { return delta_ / o.delta_; }
  constexpr auto operator<=>(const TimeDelta&) const = default;

 private:
  constexpr explicit TimeDelta(int64_t us) : delta_(us) {}
  int64_t delta_ = 0;
};

// A point in civil time: microseconds since 1601-01-01 00:00 UTC (the
// FILETIME origin). Zero means "null".
class Time {
 public:
  // Broken-down time. month 1-12, day_of_week 0 (Sunday)-6, day_of_month
  // 1-31, hour 0-23, minute 0-59, second 0-59 (60 for a leap second is
  // accepted as 59), millisecond 0-999.
  struct Exploded {
    int year = 0;
    int month = 0;
    // Filled in when a time is exploded; neither HasValidValues nor the conversion back looks at
    // it.
    int day_of_week = 0;
    int day_of_month = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    // Checks the range of each field on its own, so 31 April passes here and is refused later,
    // during the conversion.
    bool HasValidValues() const;
  };

  // Microseconds from 1601-01-01 to 1970-01-01.
  static constexpr int64_t kTimeTToMicrosecondsOffset = 11644473600000000LL;

  constexpr Time() = default;
  static Time Now();
  // |us| counts from 1601, not from 1970; 0 gives the null time.
  static constexpr Time FromInternalValue(int64_t us) { return Time(us); }
  // Differs from the null time, whose zero lies in 1601. FromTimeT(0) gives this same value.
  static constexpr Time UnixEpoch() { return Time(kTimeTToMicrosecondsOffset); }
  static Time FromTimeT(time_t t);
  // 100-nanosecond units since 1601-01-01 UTC (a FILETIME as one number).
  static constexpr Time FromFileTime(uint64_t filetime) {
    // Drops the last digit: 25 units become 2 us, and ToFileTime then gives 20. Dividing before
    // the cast keeps even the largest input within int64_t.
    return Time(static_cast<int64_t>(filetime / 10));
  }
  static Time FromDoubleT(double seconds_since_epoch);
  // false (and *time null) when |exploded| is not a valid date and time.
  static bool FromUTCExploded(const Exploded& exploded, Time* time);
  static bool FromLocalExploded(const Exploded& exploded, Time* time);

  constexpr bool is_null() const { return us_ == 0; }
  constexpr int64_t ToInternalValue() const { return us_; }
  time_t ToTimeT() const;
  double ToDoubleT() const;
  // 100-nanosecond units since 1601-01-01 UTC; 0 for a time before 1601.
  constexpr uint64_t ToFileTime() const {
    return us_ < 0 ? 0 : static_cast<uint64_t>(us_) * 10;
  }
  void UTCExplode(Exploded* exploded) const;
  void LocalExplode(Exploded* exploded) const;

  constexpr Time operator+(TimeDelta d) const { return Time(us_ + d.InMicroseconds()); }
  constexpr Time operator-(TimeDelta d) const { return Time(us_ - d.InMicroseconds()); }
  constexpr TimeDelta operator-(Time o) const { return TimeDelta::FromMicroseconds(us_ - o.us_); }
  constexpr Time& operator+=(TimeDelta d) { us_ += d.InMicroseconds(); return *this; }
  constexpr Time& operator-=(TimeDelta d) { us_ -= d.InMicroseconds(); return *this; }
  // Compares the raw counts, so a null time sorts before every date after the start of 1601. Test
  // is_null() first where an unset time must not count as the earliest.
  constexpr auto operator<=>(const Time&) const = default;

 private:
  constexpr explicit Time(int64_t us) : us_(us) {}
  int64_t us_ = 0;
};

// A point on the monotonic clock (microseconds since an unspecified start).
// Zero means "null".
class TimeTicks {
 public:
  constexpr TimeTicks() = default;
  // The real monotonic clock. Code that can be tested takes a TickClock
  // instead (base/time/tick_clock.h).
  static TimeTicks Now();
  // Takes back a count from ToInternalValue. Its origin is unspecified, so it cannot be turned
  // into a date.
  static constexpr TimeTicks FromInternalValue(int64_t us) { return TimeTicks(us); }

  constexpr bool is_null() const { return us_ == 0; }
  constexpr int64_t ToInternalValue() const { return us_; }

  constexpr TimeTicks operator+(TimeDelta d) const { return TimeTicks(us_ + d.InMicroseconds()); }
  constexpr TimeTicks operator-(TimeDelta d) const { return TimeTicks(us_ - d.InMicroseconds()); }
  // For two readings from Now() this is the elapsed time, unaffected by someone setting the
  // system's date.
  constexpr TimeDelta operator-(TimeTicks o) const { return TimeDelta::FromMicroseconds(us_ - o.us_); }
  constexpr TimeTicks& operator+=(TimeDelta d) { us_ += d.InMicroseconds(); return *this; }
  constexpr TimeTicks& operator-=(TimeDelta d) { us_ -= d.InMicroseconds(); return *this; }
  constexpr auto operator<=>(const TimeTicks&) const = default;

 private:
  constexpr explicit TimeTicks(int64_t us) : us_(us) {}
  int64_t us_ = 0;
};

}  // namespace base

#endif  // BASE_TIME_TIME_H_
