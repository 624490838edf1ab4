/*
 * Converts integers to text and decimal text back to integers. The signed and unsigned decimal
 * writers pass a magnitude and a sign to WriteDecimal, and the functions that return decimal
 * strings call them with a local buffer large enough for any 64-bit value; IntToWideStream goes
 * through a stream instead. Parsing takes the leading digits and stops at the first other
 * character, without reporting an error.
 */
#include "common/number_text.h"

#include <sstream>
#include <string>

namespace {

// Digits of |value| into |out| (reversed), returns the count.
size_t ReverseDigits(uint64_t value, char16_t* out) {
  size_t n = 0;
  // The body runs at least once, so 0 yields the digit "0" and not an empty text.
  do {
    out[n++] = static_cast<char16_t>(u'0' + value % 10);
    value /= 10;
  } while (value != 0);
  return n;
}

bool WriteDecimal(uint64_t magnitude, bool negative, char16_t* buffer,
                  size_t size) {
  char16_t digits[24];
  size_t n = ReverseDigits(magnitude, digits);
  size_t needed = n + (negative ? 1 : 0) + 1;
  // Checked before the first write, so a buffer that is too small stays untouched: -15 needs 4
  // units, sign and terminator included.
  if (!buffer || size < needed)
    return false;
  size_t at = 0;
  if (negative)
    buffer[at++] = u'-';
  while (n > 0)
    buffer[at++] = digits[--n];
  buffer[at] = 0;
  return true;
}

uint64_t Magnitude(int64_t value) {
  // Negating as unsigned avoids signed overflow for the smallest int64_t, whose magnitude 2^63
  // does not fit in an int64_t.
  return value < 0 ? 0 - static_cast<uint64_t>(value)
                   : static_cast<uint64_t>(value);
}

}  // namespace

bool UInt64ToDecimal(uint64_t value, char16_t* buffer, size_t size) {
  return WriteDecimal(value, false, buffer, size);
}

bool Int64ToDecimal(int64_t value, char16_t* buffer, size_t size) {
  return WriteDecimal(Magnitude(value), value < 0, buffer, size);
}

base::string16 UInt64ToWide(uint64_t value) {
  char16_t buffer[24];
  UInt64ToDecimal(value, buffer, 24);
  return base::string16(buffer);
}

base::string16 Int64ToWide(int64_t value) {
  char16_t buffer[24];
  Int64ToDecimal(value, buffer, 24);
  return base::string16(buffer);
}

base::string16 UIntToWide(uint32_t value) {
  return UInt64ToWide(value);
}

base::string16 IntToWide(int32_t value) {
  return Int64ToWide(value);
}

bool IntToWideStream(int32_t value, base::string16& out) {
  std::wstringstream stream;
  stream << value;
  std::wstring token;
  stream >> token;
  if (stream.fail())
    return false;
  out.assign(token.begin(), token.end());
  return true;
}

base::string16 UIntToHex8(uint32_t value) {
  static const char16_t kDigits[] = u"0123456789ABCDEF";
  base::string16 out(8, u'0');
  for (int i = 7; i >= 0; --i, value >>= 4)
    out[i] = kDigits[value & 0xF];
  return out;
}

uint64_t ParseDecimalUInt64(const char16_t* text, const char16_t** end) {
  uint64_t value = 0;
  const char16_t* p = text;
  if (p) {
    for (; *p >= u'0' && *p <= u'9'; ++p)
      value = value * 10 + static_cast<uint64_t>(*p - u'0');
  }
  if (end)
    *end = p;
  return value;
}

int64_t ParseInt64(const char16_t* text) {
  if (!text || !*text)
    return 0;
  bool negative = *text == u'-';
  // "-12x" gives -12, and a lone "-" gives 0.
  uint64_t magnitude = ParseDecimalUInt64(negative ? text + 1 : text, nullptr);
  return static_cast<int64_t>(negative ? 0 - magnitude : magnitude);
}
