/*
 * Formats text and numbers with plain loops into memory the caller owns, so it can run inside a
 * signal handler, where allocating or using stdio could deadlock. Characters reach the buffer
 * through Put alone, which handles both the cut at the end and the closing NUL. Numbers are built
 * backwards in a small local array, then put out in reading order. The date conversion and signal
 * names keep no state.
 */
#include "crashreport/signal_safe_text.h"

#include <signal.h>

namespace crashreport {

SignalSafeText::SignalSafeText(char* buffer, size_t size) : buffer_(buffer), size_(size) {
  if (size_ > 0) buffer_[0] = '\0';
}

void SignalSafeText::Put(char c) {
  // One byte stays reserved for the NUL: a buffer of 4 holds 3 characters, and one of size 0 is
  // never written.
  if (length_ + 1 >= size_) return;
  buffer_[length_++] = c;
  buffer_[length_] = '\0';
}

SignalSafeText& SignalSafeText::Append(const char* text) {
  for (; text && *text; ++text) Put(*text);
  return *this;
}

SignalSafeText& SignalSafeText::AppendDecimal(uint64_t value, int min_digits) {
  // The largest 64-bit value has 20 digits. Zero padding goes in last because the digits are
  // reversed: 7 with min_digits 2 gives 07.
  char digits[24];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0 && n < 24);
  for (; n < min_digits && n < 24; ++n) digits[n] = '0';
  while (n > 0) Put(digits[--n]);
  return *this;
}

SignalSafeText& SignalSafeText::AppendSignedDecimal(int64_t value) {
  if (value < 0) {
    Put('-');
    // Negating as unsigned also works for the lowest int64_t, whose magnitude doesn't fit the
    // signed type.
    return AppendDecimal(0 - static_cast<uint64_t>(value));
  }
  return AppendDecimal(static_cast<uint64_t>(value));
}

SignalSafeText& SignalSafeText::AppendHex(uint64_t value) {
  Append("0x");
  char digits[16];
  int n = 0;
  do {
    digits[n++] = "0123456789abcdef"[value & 0xF];
    value >>= 4;
  } while (value != 0 && n < 16);
  while (n > 0) Put(digits[--n]);
  return *this;
}

void SignalSafeText::Truncate(size_t length) {
  if (length < length_) {
    length_ = length;
    buffer_[length_] = '\0';
  }
}

CivilTime CivilTimeFromUnix(int64_t seconds) {
  int64_t days = seconds / 86400;
  int64_t rest = seconds % 86400;
  // Division truncates towards zero, so second -1 gives day 0, rest -1; this turns it into day -1,
  // 23:59:59.
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  // Days to a proleptic Gregorian date, in 400-year eras.
  const int64_t z = days + 719468;
  // Years here start in March, which puts the leap day last. For second 0, z = 719468 gives era 4,
  // doe 135080, yoe 369, doy 306 and mp 10: day 1, month 1 and, with the added year for January
  // and February, 1970.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  CivilTime t;
  t.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  t.year = yoe + era * 400 + (t.month <= 2 ? 1 : 0);
  t.hour = static_cast<int>(rest / 3600);
  t.minute = static_cast<int>(rest / 60 % 60);
  t.second = static_cast<int>(rest % 60);
  return t;
}

const char* SignalName(int signal_number) {
  switch (signal_number) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    default: return nullptr;
  }
}

}  // namespace crashreport
