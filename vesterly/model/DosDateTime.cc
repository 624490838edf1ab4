#include "model/DosDateTime.h"

#include "base/time/time.h"

uint64_t DosDateTimeToFileTime(uint16_t date, uint16_t time) {
  base::Time::Exploded e;
  e.year = 1980 + (date >> 9);
  e.month = (date >> 5) & 0x0F;
  e.day_of_month = date & 0x1F;
  e.hour = time >> 11;
  e.minute = (time >> 5) & 0x3F;
  e.second = (time & 0x1F) * 2;
  if (e.second > 59) return 0;  // the rest is checked by the conversion
  base::Time t;
  if (!base::Time::FromUTCExploded(e, &t)) return 0;
  return t.ToFileTime();
}

bool IsDosDateValid(uint16_t date) { return DosDateTimeToFileTime(date, 0) != 0; }

bool IsDosTimeValid(uint16_t time) {
  constexpr uint16_t kFirstDay = (1 << 5) | 1;  // 1980-01-01
  return DosDateTimeToFileTime(kFirstDay, time) != 0;
}
