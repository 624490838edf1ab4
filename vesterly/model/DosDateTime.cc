/*
 * Splits packed date and time words into fields by shift and mask; the conversion runs both range
 * checks before building a time.
 */
#include "model/DosDateTime.h"

#include "base/time/time.h"

uint64_t DosDateTimeToFileTime(uint16_t date, uint16_t time) {
  if (!IsDosDateValid(date) || !IsDosTimeValid(time)) return 0;
  base::Time::Exploded e;
  e.year = 1980 + (date >> 9);
  e.month = (date >> 5) & 0x0F;
  e.day_of_month = date & 0x1F;
  e.hour = time >> 11;
  e.minute = (time >> 5) & 0x3F;
  e.second = (time & 0x1F) * 2;
  base::Time t;
  if (!base::Time::FromUTCExploded(e, &t)) return 0;
  return t.ToFileTime();
}

// Told by arithmetic: directory walks check every entry they read.
bool IsDosDateValid(uint16_t date) {
  static constexpr uint8_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const int year = 1980 + (date >> 9);
  const int month = (date >> 5) & 0x0F;
  const int day = date & 0x1F;
  // Must come before the table lookup: months 0 and 13 to 15 fit the four bits but lie outside
  // kDays.
  if (month < 1 || month > 12 || day < 1) return false;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // 0x585D is 29 February 2024: 28 + 1 admits it.
  return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

bool IsDosTimeValid(uint16_t time) {
  // Seconds are stored halved: 29 means 58, while 30 would give 60.
  return (time >> 11) < 24 && ((time >> 5) & 0x3F) < 60 && (time & 0x1F) < 30;
}
