/*
 * Checks conversions between numbers and text in both directions, for narrow and UTF-16 strings.
 * Parsing is strict: the complete input has to be a number in range, with no spaces or trailing
 * characters. Success is reported by the return value, while the output may still receive a best
 * effort, so callers must test the result and not the number.
 */
#include "base/strings/string_number_conversions.h"

#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "base/strings/utf_string_conversions.h"

namespace base {
namespace {

TEST(StringNumberConversionsTest, StringToIntIsStrict) {
  struct Case {
    const char* input;
    bool ok;
    int value;  // the result, also the best effort on failure
  };
  // On failure the value is what was read up to the first bad character, so "12abc" gives 12 and
  // "0x10" gives 0. Numbers out of range stop at the nearest limit: 2147483648 is one too large
  // and gives 2147483647.
  const Case cases[] = {
      {"0", true, 0},
      {"42", true, 42},
      {"-42", true, -42},
      {"+7", true, 7},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, std::numeric_limits<int>::min()},
      {"2147483648", false, 2147483647},
      {"-2147483649", false, std::numeric_limits<int>::min()},
      {"", false, 0},
      {"-", false, 0},
      {" 1", false, 0},
      {"1 ", false, 1},
      {"12abc", false, 12},
      {"0x10", false, 0},
      {"1.5", false, 1},
      {"--1", false, 0},
  };
  for (const Case& c : cases) {
    // No row expects 99, so the comparison also proves that the output is written on failure.
    int value = 99;
    EXPECT_EQ(StringToInt(c.input, &value), c.ok) << c.input;
    EXPECT_EQ(value, c.value) << c.input;
    int wide_value = 99;
    EXPECT_EQ(StringToInt(ASCIIToUTF16(c.input), &wide_value), c.ok) << c.input;
  }
}

TEST(StringNumberConversionsTest, SixtyFourBitAndUnsigned) {
  struct Case {
    const char* input;
    bool ok_int64;
    bool ok_uint64;
  };
  // The rows sit on the limits: 9223372036854775808 is 2^63, one too large for int64_t but fine
  // for uint64_t. A minus sign rules out the unsigned type, and an exponent is refused by both.
  const Case cases[] = {
      {"9223372036854775807", true, true},
      {"9223372036854775808", false, true},
      {"18446744073709551615", false, true},
      {"18446744073709551616", false, false},
      {"-1", true, false},
      {"-9223372036854775808", true, false},
      {"1e3", false, false},
  };
  for (const Case& c : cases) {
    int64_t i = 0;
    uint64_t u = 0;
    EXPECT_EQ(StringToInt64(c.input, &i), c.ok_int64) << c.input;
    EXPECT_EQ(StringToUint64(c.input, &u), c.ok_uint64) << c.input;
  }
  uint64_t u = 0;
  ASSERT_TRUE(StringToUint64(u"18446744073709551615", &u));
  EXPECT_EQ(u, std::numeric_limits<uint64_t>::max());
  unsigned small = 0;
  // 4294967296 is 2^32, one above the largest 32-bit value, so the result is held at that maximum.
  EXPECT_FALSE(StringToUint("4294967296", &small));
  EXPECT_EQ(small, std::numeric_limits<unsigned>::max());
}

TEST(StringNumberConversionsTest, NumbersToText) {
  EXPECT_EQ(IntToString(-12), "-12");
  EXPECT_EQ(IntToString16(std::numeric_limits<int>::min()), u"-2147483648");
  EXPECT_EQ(Int64ToString(int64_t{-9000000000}), "-9000000000");
  EXPECT_EQ(Uint64ToString(std::numeric_limits<uint64_t>::max()), "18446744073709551615");
  EXPECT_EQ(NumberToString16(uint64_t{1} << 40), u"1099511627776");
  EXPECT_EQ(NumberToString16(0.5), u"0.5");
  // A whole double is written without a decimal point.
  EXPECT_EQ(NumberToString(3.0), "3");
}

TEST(StringNumberConversionsTest, HexAndDouble) {
  const uint8_t bytes[] = {0x00, 0x0A, 0xFF, 0x7B};
  EXPECT_EQ(HexEncode(bytes, sizeof(bytes)), "000AFF7B");
  EXPECT_EQ(HexEncode(std::string_view()), "");
  std::vector<uint8_t> back;
  // Input digits may be of either case, though HexEncode writes capitals.
  ASSERT_TRUE(HexStringToBytes("000aFF7B", &back));
  EXPECT_EQ(back, std::vector<uint8_t>(bytes, bytes + 4));
  // Three digits do not make whole bytes, so an odd length fails even when the digits are valid.
  EXPECT_FALSE(HexStringToBytes("ABC", &back));
  EXPECT_FALSE(HexStringToBytes("zz", &back));
  uint32_t h = 0;
  // The 0x prefix is accepted here, unlike in StringToInt.
  EXPECT_TRUE(HexStringToUInt("0xDeadBeef", &h));
  EXPECT_EQ(h, 0xDEADBEEFu);
  // Nine digits need more than 32 bits.
  EXPECT_FALSE(HexStringToUInt("123456789", &h));
  double d = 0;
  EXPECT_TRUE(StringToDouble("2.5", &d));
  EXPECT_EQ(d, 2.5);
  EXPECT_FALSE(StringToDouble("2.5x", &d));
  EXPECT_FALSE(StringToDouble(" 2.5", &d));
  EXPECT_FALSE(StringToDouble("", &d));
}

}  // namespace
}  // namespace base
