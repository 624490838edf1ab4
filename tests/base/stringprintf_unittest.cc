/*
 * Formats text with printf-style calls and compares the whole result, first for 16-bit strings,
 * then for appending and long output, then for narrow strings. In a 16-bit format %s, %ls and %ws
 * take 16-bit text, while %S and %hs take narrow text, which is decoded as UTF-8. The large table
 * formats its rows while the array is built, so the loop after it only compares.
 */
#include "base/strings/stringprintf.h"

#include <cstdint>

#include <gtest/gtest.h>

namespace base {
namespace {

TEST(StringPrintfTest, WideConversionsHaveTheWindowsMeanings) {
  const char16_t* wide = u"\u8D44\u6E90";
  const char* narrow = "disk.dat";
  struct Case {
    string16 got;
    string16 expected;
  };
  // Some rows rest on a rule. The precision of %s counts 16-bit units, so one unit of the emoji
  // would be half a pair and nothing is written. 1.25 is exact in binary, and the tie at one
  // decimal goes to the even digit, giving 1.2.
  const Case cases[] = {
      {StringPrintf(u"\u8D44\u6E90\u635F\u574F\uFF0C\u8BF7\u91CD\u65B0\u5B89\u88C5%s!", u"Tolvane"),
       u"\u8D44\u6E90\u635F\u574F\uFF0C\u8BF7\u91CD\u65B0\u5B89\u88C5Tolvane!"},
      {StringPrintf(u"[%s]", wide), u"[\u8D44\u6E90]"},
      {StringPrintf(u"[%ls|%ws]", wide, wide), u"[\u8D44\u6E90|\u8D44\u6E90]"},
      {StringPrintf(u"[%S]", narrow), u"[disk.dat]"},
      {StringPrintf(u"[%hs]", "\xE5\x9B\xBE"), u"[\u56FE]"},
      {StringPrintf(u"[%c%c]", u'A', u'\u4E2D'), u"[A\u4E2D]"},
      {StringPrintf(u"[%C]", 'z'), u"[z]"},
      {StringPrintf(u"%d %i %u", -5, 7, 4000000000u), u"-5 7 4000000000"},
      {StringPrintf(u"%ld %lu", -123456789L, 123456789UL), u"-123456789 123456789"},
      {StringPrintf(u"%I64d %I64u", int64_t{-9000000000}, uint64_t{18000000000000000000ull}),
       u"-9000000000 18000000000000000000"},
      {StringPrintf(u"%lld %llu", -1LL, 1ULL << 63), u"-1 9223372036854775808"},
      {StringPrintf(u"%x %X %08X", 255u, 255u, 0xBEEFu), u"ff FF 0000BEEF"},
      {StringPrintf(u"%I64X", uint64_t{0x1234ABCD5678}), u"1234ABCD5678"},
      {StringPrintf(u"[%5d][%-5d][%05d]", 42, 42, -42), u"[   42][42   ][-0042]"},
      {StringPrintf(u"[%6s][%-6s]", u"ab", u"ab"), u"[    ab][ab    ]"},
      {StringPrintf(u"[%.1s]", u"\U0001F600x"), u"[]"},  // a pair is never split
      {StringPrintf(u"[%.2s]", u"abc"), u"[ab]"},
      {StringPrintf(u"[%*d]", 4, 7), u"[   7]"},
      {StringPrintf(u"%.1f %f %.2f", 1.25, 0.5, 99.999), u"1.2 0.500000 100.00"},
      {StringPrintf(u"%.1f%%", 37.44), u"37.4%"},
      {StringPrintf(u"%s", static_cast<const char16_t*>(nullptr)), u"(null)"},
      {StringPrintf(u"no conversions"), u"no conversions"},
      {StringPrintf(u"trailing %"), u"trailing %"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.got, c.expected);
}

TEST(StringPrintfTest, AppendAndLongOutput) {
  string16 text = u"a";
  StringAppendF(&text, u"%d-%s", 1, u"b");
  EXPECT_EQ(text, u"a1-b");
  // With the brackets the result is 5002 units, so output cut at a smaller fixed buffer would
  // show.
  string16 long_text(5000, u'x');
  EXPECT_EQ(StringPrintf(u"<%s>", long_text.c_str()), u"<" + long_text + u">");
  // The width alone makes this one long: 299 spaces and one digit.
  EXPECT_EQ(StringPrintf(u"%300d", 1).size(), 300u);
}

TEST(StringPrintfTest, NarrowFormatter) {
  EXPECT_EQ(StringPrintf("%s=%d %.1f", "x", 3, 2.25), "x=3 2.2");
  std::string long_text(1000, 'y');
  EXPECT_EQ(StringPrintf("%s!", long_text.c_str()), long_text + "!");
  std::string s = "k";
  StringAppendF(&s, "%02X", 10);
  EXPECT_EQ(s, "k0A");
}

}  // namespace
}  // namespace base
