/*
 * Checks conversions between integers and UTF-16 text, and printf-style formatting into strings
 * and fixed buffers. The cases sit at the limits: the smallest and largest 64-bit values, empty
 * and null input, and buffers that just fit or are one unit short.
 */
#include "common/number_text.h"
#include "common/string_format.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(NumberTextTest, DecimalTexts) {
  EXPECT_EQ(u"0", UInt64ToWide(0));
  EXPECT_EQ(u"18446744073709551615",
            UInt64ToWide(std::numeric_limits<uint64_t>::max()));
  EXPECT_EQ(u"-9223372036854775808",
            Int64ToWide(std::numeric_limits<int64_t>::min()));
  EXPECT_EQ(u"4294967295", UIntToWide(0xFFFFFFFFu));
  EXPECT_EQ(u"-5", IntToWide(-5));
  base::string16 streamed;
  EXPECT_TRUE(IntToWideStream(-123, streamed));
  EXPECT_EQ(u"-123", streamed);
  // Padded with zeros to eight upper-case digits.
  EXPECT_EQ(u"00ABCDEF", UIntToHex8(0xABCDEF));

  char16_t small[3];
  EXPECT_FALSE(Int64ToDecimal(-42, small, 3));  // needs four units
  char16_t fits[4];
  ASSERT_TRUE(Int64ToDecimal(-42, fits, 4));
  EXPECT_EQ(base::string16(u"-42"), base::string16(fits));
}

TEST(NumberTextTest, Parsing) {
  const char16_t* text = u"1234x";
  const char16_t* end = nullptr;
  // Parsing stops at the first non-digit, and end then points at the 'x', four units in.
  EXPECT_EQ(1234u, ParseDecimalUInt64(text, &end));
  EXPECT_EQ(text + 4, end);
  // No overflow check: wraps around.
  EXPECT_EQ(1u, ParseDecimalUInt64(u"18446744073709551617", nullptr));
  EXPECT_EQ(-77, ParseInt64(u"-77"));
  EXPECT_EQ(0, ParseInt64(u""));
  EXPECT_EQ(0, ParseInt64(nullptr));
}

TEST(StringFormatTest, WideFormatting) {
  EXPECT_EQ(u"2024-01-05 07:08:09",
            FormatWide(u"%4d-%02d-%02d %02d:%02d:%02d", 2024, 1, 5, 7, 8, 9));
  EXPECT_EQ(u"", FormatWide(u""));
  EXPECT_EQ(u"", FormatWide(nullptr));
  base::string16 s = u"keep";
  // A null format leaves the target as it was, whereas FormatWide returns an empty string for it.
  StringFormat(s, nullptr);
  EXPECT_EQ(u"keep", s);
  StringFormat(s, u"%s=%I64d", u"\u4E2D", static_cast<int64_t>(-3));
  EXPECT_EQ(u"\u4E2D=-3", s);

  char16_t buffer[6];
  // Five digits and the terminator fill the six units exactly, so this still counts as success.
  EXPECT_EQ(0, FormatToBuffer(buffer, 6, u"%d", 12345));
  EXPECT_EQ(base::string16(u"12345"), base::string16(buffer));
  // One digit too many: the result 1 reports the cut, and the buffer holds the first five digits,
  // still terminated.
  EXPECT_EQ(1, FormatToBuffer(buffer, 6, u"%d", 123456));
  EXPECT_EQ(base::string16(u"12345"), base::string16(buffer));
  EXPECT_EQ(-1, FormatToBuffer(nullptr, 6, u"%d", 1));
}

}  // namespace
