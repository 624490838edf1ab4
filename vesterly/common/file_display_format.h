#ifndef COMMON_FILE_DISPLAY_FORMAT_H_
#define COMMON_FILE_DISPLAY_FORMAT_H_

#include <stdint.h>

#include "base/strings/string16.h"
#include "base/time/time.h"

// Texts that the windows show for sizes and file times. A file time is a
// FILETIME as one number: 100-nanosecond units since 1601-01-01 UTC.

// "999B", "2KB", "1000MB", "5GB": whole units, rounded half away from zero;
// a unit changes where the value would reach 1000 of the smaller one;
// negative sizes as "%dB" of their low 32 bits. The text lives in one static
// buffer, valid until the next call (UI thread only; copy it).
const char16_t* FormatFileSize(int64_t size);

// |value| rounded to one decimal place, a half away from zero (0.25 gives
// 0.3), as every size text rounds: "%.1f" of the result shows it.
double RoundToTenth(double value);

// "2013-01-05 08:04:09" of the time as it stands (UTC, no conversion).
base::string16 FormatFileTime(uint64_t file_time);
// The same text for the time converted to local time.
base::string16 FormatFileTimeLocal(uint64_t file_time);

// The local file time of |file_time| (the zone's offset at that moment
// added); |file_time| unchanged when it cannot be converted.
void ToLocalFileTime(uint64_t file_time, uint64_t* local_file_time);
// The local date and time of |file_time|; true.
bool ToLocalSystemTime(uint64_t file_time, base::Time::Exploded* local_time);

#endif  // COMMON_FILE_DISPLAY_FORMAT_H_
