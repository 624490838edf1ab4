/*
 * Checks text building in a fixed buffer supplied by the caller, and the conversion of Unix
 * seconds to calendar fields. Append calls chain on one object, and text that does not fit is cut
 * while the result stays zero-terminated.
 */
#include "crashreport/signal_safe_text.h"

#include <gtest/gtest.h>

namespace crashreport {
namespace {

TEST(SignalSafeTextTest, NumbersAndCutting) {
  char buffer[64];
  SignalSafeText text(buffer, sizeof(buffer));
  // The second argument of AppendDecimal is a minimum number of digits, so 7 becomes 07.
  text.Append("a").AppendDecimal(0).Append(" ").AppendDecimal(7, 2).Append(" ")
      .AppendSignedDecimal(-42).Append(" ").AppendHex(0).Append(" ").AppendHex(0xdeadBEEF)
      .Append(" ").AppendDecimal(UINT64_MAX);
  EXPECT_STREQ("a0 07 -42 0x0 0xdeadbeef 18446744073709551615", text.c_str());

  char small[6];
  SignalSafeText cut(small, sizeof(small));
  // Six bytes hold five characters and the closing zero.
  cut.Append("abcdefgh");
  EXPECT_STREQ("abcde", cut.c_str());
  EXPECT_EQ(5u, cut.length());
}

TEST(SignalSafeTextTest, CivilTimeFromUnixSeconds) {
  // 2000 is a leap year because 400 divides it, while 2100 is not, so its row falls on the day
  // after 28 February. For -1 the division into days must round down, not towards zero, to land in
  // 1969.
  const struct {
    int64_t seconds;
    CivilTime expected;
  } kCases[] = {
      {0, {1970, 1, 1, 0, 0, 0}},
      {951782400, {2000, 2, 29, 0, 0, 0}},
      {1357373049, {2013, 1, 5, 8, 4, 9}},
      {1798761599, {2026, 12, 31, 23, 59, 59}},
      {-1, {1969, 12, 31, 23, 59, 59}},
      {4107542400, {2100, 3, 1, 0, 0, 0}},
  };
  for (const auto& c : kCases) {
    const CivilTime t = CivilTimeFromUnix(c.seconds);
    EXPECT_EQ(c.expected.year, t.year) << c.seconds;
    EXPECT_EQ(c.expected.month, t.month) << c.seconds;
    EXPECT_EQ(c.expected.day, t.day) << c.seconds;
    EXPECT_EQ(c.expected.hour, t.hour) << c.seconds;
    EXPECT_EQ(c.expected.minute, t.minute) << c.seconds;
    EXPECT_EQ(c.expected.second, t.second) << c.seconds;
  }
}

}  // namespace
}  // namespace crashreport
