#ifndef VESTERLY_MODEL_DOSDATETIME_H_
#define VESTERLY_MODEL_DOSDATETIME_H_

#include <cstdint>

// A DOS date and time (as stored by FAT and exFAT directory entries) as a
// FILETIME, taken as it stands (no time-zone change); 0 when the fields do
// not form a valid date and time.
uint64_t DosDateTimeToFileTime(uint16_t date, uint16_t time);

// Whether |date| is a day of the calendar (months from 1, no 31 April).
bool IsDosDateValid(uint16_t date);
// Whether |time| is a time of day.
bool IsDosTimeValid(uint16_t time);

#endif  // VESTERLY_MODEL_DOSDATETIME_H_
