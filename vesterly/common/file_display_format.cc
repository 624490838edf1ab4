/*
 * Turns byte counts and file times into short texts. Sizes are written to one shared buffer, while
 * times come back as strings of their own. Local times are made by adding the zone's offset to the
 * file time and then splitting the sum as if it were UTC, so both kinds of time share one
 * formatter.
 */
#include "common/file_display_format.h"

#include <math.h>
#include <time.h>

#include <iterator>

#include "common/string_format.h"

namespace {

constexpr uint64_t kFileTimeUnitsPerSecond = 10000000;
// Seconds from 1601-01-01 to 1970-01-01.
constexpr int64_t kFileTimeToUnixSeconds = 11644473600LL;

// Longest text: "-2147483648B" or "%.0fGB" of 2^63 bytes (11 digits).
char16_t g_sizeText[32];

base::string16 FormatExploded(const base::Time::Exploded& t) {
  return FormatWide(u"%4d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day_of_month, t.hour,
                    t.minute, t.second);
}

}  // namespace

const char16_t* FormatFileSize(int64_t size) {
  // A positive high half means 2^32 bytes or more, which is shown in GB; below that the low half
  // alone picks the unit.
  const int32_t high = static_cast<int32_t>(static_cast<uint64_t>(size) >> 32);
  const uint32_t low = static_cast<uint32_t>(size);
  const double bytes = static_cast<double>(size);
  // round() takes halves away from zero, as the sizes are meant to read.
  if (high > 0) {
    FormatToBuffer(g_sizeText, std::size(g_sizeText), u"%.0fGB", round(bytes * 0x1p-30));
  } else if (high < 0 || low < 1000) {
    FormatToBuffer(g_sizeText, std::size(g_sizeText), u"%dB", static_cast<int32_t>(low));
  } else if (low < 1024000) {
    // The limits are 1000 units but the divisor is 1024: 1000 bytes are 0.98 and show as "1KB",
    // 1500 are 1.46 and also show as "1KB".
    FormatToBuffer(g_sizeText, std::size(g_sizeText), u"%.0fKB", round(bytes * 0x1p-10));
  } else if (low < 1048576000) {
    FormatToBuffer(g_sizeText, std::size(g_sizeText), u"%.0fMB", round(bytes * 0x1p-20));
  } else {
    FormatToBuffer(g_sizeText, std::size(g_sizeText), u"%.0fGB", round(bytes * 0x1p-30));
  }
  return g_sizeText;
}

double RoundToTenth(double value) {
  return round(value * 10) / 10;
}

base::string16 FormatFileTime(uint64_t file_time) {
  base::Time::Exploded t;
  base::Time::FromFileTime(file_time).UTCExplode(&t);
  return FormatExploded(t);
}

base::string16 FormatFileTimeLocal(uint64_t file_time) {
  base::Time::Exploded t;
  ToLocalSystemTime(file_time, &t);
  return FormatExploded(t);
}

void ToLocalFileTime(uint64_t file_time, uint64_t* local_file_time) {
  if (!local_file_time) return;
  *local_file_time = file_time;
  // The subtraction is signed, so moments before 1970 become negative seconds.
  const time_t seconds =
      static_cast<time_t>(file_time / kFileTimeUnitsPerSecond) - kFileTimeToUnixSeconds;
  struct tm local {};
  if (!localtime_r(&seconds, &local)) return;
  // One hour east gives 3600 * 10000000 = 36000000000 units; a zone west of UTC gives a negative
  // offset.
  const int64_t offset = static_cast<int64_t>(local.tm_gmtoff) * kFileTimeUnitsPerSecond;
  // These two tests keep the sum from wrapping below zero or past the largest value; the time then
  // stays unconverted.
  if (offset < 0 && file_time < static_cast<uint64_t>(-offset)) return;
  if (offset > 0 && file_time > UINT64_MAX - static_cast<uint64_t>(offset)) return;
  *local_file_time = file_time + static_cast<uint64_t>(offset);
}

bool ToLocalSystemTime(uint64_t file_time, base::Time::Exploded* local_time) {
  uint64_t local = file_time;
  ToLocalFileTime(file_time, &local);
  // The offset is already in the number, so a local split here would apply it twice.
  base::Time::FromFileTime(local).UTCExplode(local_time);
  return true;
}
