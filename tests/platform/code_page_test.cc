/*
 * Checks conversion between multi-byte text and UTF-16 in both directions, for UTF-8 and for the
 * ANSI code page, which is GBK here. Each table row is converted twice: leniently, where bad input
 * is replaced and the call succeeds, and strictly, where bad input makes the call fail. A failing
 * call must leave the caller's output as it was.
 */
#include "platform/code_page.h"

#include <gtest/gtest.h>

#include <string>

namespace plat {
namespace {

struct DecodeCase {
  unsigned int code_page;
  std::string in;
  // Result of the lenient call. The number of U+FFFD matters: the three bytes ED A0 80 give three,
  // one for each byte, while a lone C3 gives one.
  base::string16 lenient;
  bool strict_ok;
};

TEST(CodePageTest, MultiByteToWide) {
  // Some literals are split in two because a hex escape takes in every hex digit that follows:
  // "\xFF" "b" in one piece would be read as the escape \xFFb.
  const DecodeCase cases[] = {
      {CP_UTF8, "", u"", true},
      {CP_UTF8, "abc", u"abc", true},
      {CP_UTF8, std::string("a\0b", 3), std::u16string(u"a\0b", 3), true},
      {CP_UTF8, "\xC3\xA4", u"\u00E4", true},
      {CP_UTF8, "\xE4\xB8\xAD", u"\u4E2D", true},
      // Four-byte form becomes a surrogate pair.
      {CP_UTF8, "\xF0\x9F\x98\x80", u"\xD83D\xDE00", true},
      {CP_UTF8, "a\xFF" "b", u"a\uFFFDb", false},
      {CP_UTF8, "\xC3", u"\uFFFD", false},         // truncated at the end
      {CP_UTF8, "\xC0\xAF", u"\uFFFD\uFFFD", false},  // overlong
      {CP_UTF8, "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD", false},  // surrogate
      {CP_ACP, "abc", u"abc", true},
      {CP_ACP, "\xD6\xD0\xCE\xC4", u"\u4E2D\u6587", true},
      {CP_ACP, "\x80", u"\u20AC", true},
      {CP_ACP, "a\xFF", u"a\uFFFD", false},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.in);
    // Starting from "old" shows that a successful call replaces the output, also when the input is
    // empty.
    base::string16 out = u"old";
    ASSERT_TRUE(MultiByteToWide(c.code_page, c.in, &out));
    EXPECT_EQ(c.lenient, out);
    base::string16 strict_out = u"old";
    EXPECT_EQ(c.strict_ok, MultiByteToWide(c.code_page, c.in, &strict_out, true));
    // After a strict failure not even the good part of the input may show up: "a\xFF" "b" leaves
    // "old", not "a".
    EXPECT_EQ(c.strict_ok ? c.lenient : u"old", strict_out);
  }
}

struct EncodeCase {
  unsigned int code_page;
  base::string16 in;
  std::string lenient;
  bool strict_ok;
};

TEST(CodePageTest, WideToMultiByte) {
  const EncodeCase cases[] = {
      {CP_UTF8, u"", "", true},
      {CP_UTF8, u"\u00E4\u4E2D", "\xC3\xA4\xE4\xB8\xAD", true},
      {CP_UTF8, u"\xD83D\xDE00", "\xF0\x9F\x98\x80", true},
      {CP_UTF8, u"a\xD800" u"b", "a\xEF\xBF\xBD" "b", false},  // lone high
      {CP_UTF8, u"a\xDC00", "a\xEF\xBF\xBD", false},            // lone low
      {CP_UTF8, u"a\xD800", "a\xEF\xBF\xBD", false},            // high at end
      {CP_ACP, u"\u4E2D\u6587x", "\xD6\xD0\xCE\xC4x", true},
      {CP_ACP, u"a\u0E01b", "a?b", false},          // Thai: not in GBK
      {CP_ACP, u"\xD83D\xDE00!", "?!", false},      // one '?' for the pair
  };
  for (const EncodeCase& c : cases) {
    SCOPED_TRACE(c.lenient);
    std::string out = "old";
    ASSERT_TRUE(WideToMultiByte(c.code_page, c.in, &out));
    EXPECT_EQ(c.lenient, out);
    std::string strict_out = "old";
    EXPECT_EQ(c.strict_ok, WideToMultiByte(c.code_page, c.in, &strict_out, true));
    // As in the other direction, a strict failure leaves the old text in place.
    EXPECT_EQ(c.strict_ok ? c.lenient : "old", strict_out);
  }
}

// Code pages outside the supported ones fail even for plain ASCII input, and both outputs keep
// their text.
TEST(CodePageTest, UnknownCodePageFails) {
  base::string16 wide = u"keep";
  std::string narrow = "keep";
  EXPECT_FALSE(MultiByteToWide(1252, "x", &wide));
  EXPECT_FALSE(WideToMultiByte(437, u"x", &narrow));
  EXPECT_EQ(u"keep", wide);
  EXPECT_EQ("keep", narrow);
}

TEST(CodePageTest, AnsiRoundTrip) {
  // The four Chinese characters take two GBK bytes each and the ASCII tail one byte per character,
  // so the text survives the way there and back.
  const base::string16 text = u"\u8D44\u6E90\u635F\u574F, 1.1.0.1";
  std::string ansi = WideToAnsi(text);
  EXPECT_EQ(std::string("\xD7\xCA\xD4\xB4\xCB\xF0\xBB\xB5, 1.1.0.1"), ansi);
  EXPECT_EQ(text, AnsiToWide(ansi));
}

}  // namespace
}  // namespace plat
