/*
 * Converts numbers to text and text to numbers, for narrow and UTF-16 strings. ToDecimal writes
 * the integers and ParseInteger reads them, with the public functions choosing the type and the
 * base. Wide output is the ASCII result widened, while wide input is parsed directly. The parsers
 * report failure by returning false, and the numeric ones still write |output| then.
 */
#include "base/strings/string_number_conversions.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <type_traits>

#include "base/strings/utf_string_conversions.h"

namespace base {

namespace {

template <typename T>
std::string ToDecimal(T value) {
  // The longest 64-bit values take 20 characters, sign included, so the buffer cannot run out.
  // to_chars adds no terminator, hence the string is built up to r.ptr.
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof(buf), value);
  return std::string(buf, r.ptr);
}

template <typename T>
int DigitValue(T c, int base) {
  int v;
  if (c >= '0' && c <= '9')
    v = static_cast<int>(c - '0');
  else if (base == 16 && c >= 'a' && c <= 'f')
    v = static_cast<int>(c - 'a') + 10;
  else if (base == 16 && c >= 'A' && c <= 'F')
    v = static_cast<int>(c - 'A') + 10;
  else
    return -1;
  return v < base ? v : -1;
}

// Strict parse of [sign]digits in |base|. |output| gets the best effort.
template <typename T, typename View>
bool ParseInteger(View input, T* output, int base) {
  T value = 0;
  size_t i = 0;
  bool negative = false;
  bool ok = true;
  if (i < input.size() && (input[i] == '-' || input[i] == '+')) {
    negative = input[i] == '-';
    ++i;
    // Unsigned types refuse any minus sign, so even "-0" fails, with 0 as the output.
    if (negative && !std::is_signed_v<T>) {
      *output = 0;
      return false;
    }
  }
  // A bare "0x" is skipped as well and then fails below for want of digits, while a single "0" is
  // too short for the prefix and parses as a digit.
  if (base == 16 && i + 1 < input.size() && input[i] == '0' && (input[i + 1] == 'x' || input[i + 1] == 'X'))
    i += 2;
  if (i == input.size())
    ok = false;
  for (; i < input.size(); ++i) {
    int d = DigitValue(input[i], base);
    if (d < 0) {
      // The digits so far are kept: "12ab" in base 10 returns false with 12.
      ok = false;
      break;
    }
    if (!negative) {
      // Tested before the multiplication, so the value itself never overflows. For int and
      // 214748364 so far, a next digit 7 passes, as (2147483647 - 7) / 10 is 214748364, but 8
      // lowers the bound to 214748363 and yields the maximum.
      if (value > (std::numeric_limits<T>::max() - d) / base) {
        *output = std::numeric_limits<T>::max();
        return false;
      }
      value = static_cast<T>(value * base + d);
    } else {
      // Negative numbers are built downwards because the minimum has no positive counterpart. For
      // "-2147483648" the last bound is (-2147483648 + 8) / 10 = -214748364, which the value just
      // meets, so the minimum parses exactly.
      if (value < (std::numeric_limits<T>::min() + d) / base) {
        *output = std::numeric_limits<T>::min();
        return false;
      }
      value = static_cast<T>(value * base - d);
    }
  }
  *output = value;
  return ok;
}

template <typename T>
bool Parse16(StringPiece16 input, T* output) {
  return ParseInteger(input, output, 10);
}

}  // namespace

std::string IntToString(int value) { return ToDecimal(value); }
string16 IntToString16(int value) { return ASCIIToUTF16(ToDecimal(value)); }
std::string UintToString(unsigned value) { return ToDecimal(value); }
std::string Int64ToString(int64_t value) { return ToDecimal(value); }
string16 Int64ToString16(int64_t value) { return ASCIIToUTF16(ToDecimal(value)); }
std::string Uint64ToString(uint64_t value) { return ToDecimal(value); }
string16 Uint64ToString16(uint64_t value) { return ASCIIToUTF16(ToDecimal(value)); }

// With an overload for each of these built-in types, int64_t and size_t match exactly whether the
// platform defines them as long or long long.
std::string NumberToString(int value) { return ToDecimal(value); }
std::string NumberToString(unsigned value) { return ToDecimal(value); }
std::string NumberToString(long value) { return ToDecimal(value); }
std::string NumberToString(unsigned long value) { return ToDecimal(value); }
std::string NumberToString(long long value) { return ToDecimal(value); }
std::string NumberToString(unsigned long long value) { return ToDecimal(value); }
std::string NumberToString(double value) {
  // The spellings for NaN and the infinities are fixed here; strtod knows these words, so
  // StringToDouble can read them back.
  if (std::isnan(value))
    return "NaN";
  if (std::isinf(value))
    return value > 0 ? "Infinity" : "-Infinity";
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof(buf), value);
  return std::string(buf, r.ptr);
}
string16 NumberToString16(int value) { return ASCIIToUTF16(NumberToString(value)); }
string16 NumberToString16(unsigned value) { return ASCIIToUTF16(NumberToString(value)); }
string16 NumberToString16(long value) { return ASCIIToUTF16(NumberToString(value)); }
string16 NumberToString16(unsigned long value) { return ASCIIToUTF16(NumberToString(value)); }
string16 NumberToString16(long long value) { return ASCIIToUTF16(NumberToString(value)); }
string16 NumberToString16(unsigned long long value) { return ASCIIToUTF16(NumberToString(value)); }
string16 NumberToString16(double value) { return ASCIIToUTF16(NumberToString(value)); }

bool StringToInt(std::string_view input, int* output) { return ParseInteger(input, output, 10); }
bool StringToInt(StringPiece16 input, int* output) { return Parse16(input, output); }
bool StringToUint(std::string_view input, unsigned* output) { return ParseInteger(input, output, 10); }
bool StringToUint(StringPiece16 input, unsigned* output) { return Parse16(input, output); }
bool StringToInt64(std::string_view input, int64_t* output) { return ParseInteger(input, output, 10); }
bool StringToInt64(StringPiece16 input, int64_t* output) { return Parse16(input, output); }
bool StringToUint64(std::string_view input, uint64_t* output) { return ParseInteger(input, output, 10); }
bool StringToUint64(StringPiece16 input, uint64_t* output) { return Parse16(input, output); }
bool StringToSizeT(std::string_view input, size_t* output) { return ParseInteger(input, output, 10); }

bool StringToDouble(std::string_view input, double* output) {
  // strtod needs a terminated string, which a view does not promise.
  std::string text(input);
  // strtod would skip leading blanks by itself, so they must be refused beforehand.
  if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) {
    *output = 0;
    return false;
  }
  errno = 0;
  char* end = nullptr;
  *output = std::strtod(text.c_str(), &end);
  // errno reveals a range error and |end| reveals leftover text: "1.5x" stops at the x and returns
  // false with 1.5 in |output|.
  return errno == 0 && end == text.c_str() + text.size();
}

std::string HexEncode(const void* bytes, size_t size) {
  static const char kDigits[] = "0123456789ABCDEF";
  const auto* p = static_cast<const uint8_t*>(bytes);
  std::string out;
  out.reserve(size * 2);
  for (size_t i = 0; i < size; ++i) {
    out.push_back(kDigits[p[i] >> 4]);
    out.push_back(kDigits[p[i] & 0xF]);
  }
  return out;
}

std::string HexEncode(std::string_view bytes) { return HexEncode(bytes.data(), bytes.size()); }

bool HexStringToInt(std::string_view input, int* output) {
  // Like the C library, "80000000" and above wrap into the negative range.
  uint32_t value = 0;
  // Parsed as unsigned, so "FFFFFFFF" gives -1. A value beyond 32 bits also leaves -1, but returns
  // false.
  bool ok = ParseInteger(input, &value, 16);
  *output = static_cast<int>(value);
  return ok;
}

bool HexStringToUInt(std::string_view input, uint32_t* output) { return ParseInteger(input, output, 16); }
bool HexStringToUInt64(std::string_view input, uint64_t* output) { return ParseInteger(input, output, 16); }

bool HexStringToBytes(std::string_view input, std::vector<uint8_t>* output) {
  if (input.size() % 2 != 0)
    return false;
  for (size_t i = 0; i < input.size(); i += 2) {
    int hi = DigitValue(input[i], 16), lo = DigitValue(input[i + 1], 16);
    // No "0x" prefix is accepted, since 'x' is no digit. Bytes decoded before a bad pair stay in
    // |output|: "0A1G" appends 0x0A and then fails.
    if (hi < 0 || lo < 0)
      return false;
    output->push_back(static_cast<uint8_t>(hi * 16 + lo));
  }
  return true;
}

}  // namespace base
