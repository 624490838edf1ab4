/*
 * Converts text between UTF-8 and UTF-16 in both directions and compares with expected strings,
 * malformed input included. Conversion does not fail on bad input; it puts U+FFFD in place of what
 * cannot be decoded and carries on. A round trip and the ASCII helpers follow.
 */
#include "base/strings/utf_string_conversions.h"

#include <gtest/gtest.h>

namespace base {
namespace {

TEST(UTFConversionTest, UTF8ToUTF16) {
  struct Case {
    std::string utf8;
    string16 utf16;
  };
  // The number of U+FFFD matters. A valid start that is cut short, such as E8 B5, gives one for
  // the whole piece, and decoding resumes at the byte that broke it, so the z survives. Bytes that
  // cannot start or continue a valid sequence give one each: three for ED A0 80. The last row
  // passes a length because a zero byte would otherwise end the text.
  const Case cases[] = {
      {"", u""},
      {"abc", u"abc"},
      {"\xE8\xB5\x84\xE6\xBA\x90", u"\u8D44\u6E90"},               // 资源
      {"\xF0\x9F\x98\x80", u"\U0001F600"},                         // surrogate pair
      {"a\xF4\x8F\xBF\xBF", u"a\U0010FFFF"},                      // highest code point
      {"\xC3\xA9", u"\u00E9"},
      // Malformed input becomes U+FFFD.
      {"a\xFFz", u"a\uFFFDz"},
      {"\x80", u"\uFFFD"},
      {"\xC0\xAF", u"\uFFFD\uFFFD"},                               // overlong
      {"\xE8\xB5", u"\uFFFD"},                                     // cut short at the end
      {"\xE8\xB5z", u"\uFFFDz"},                                   // cut short in the middle
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},                     // encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},           // beyond U+10FFFF
      {std::string("a\0b", 3), string16(u"a\0b", 3)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UTF8ToUTF16(c.utf8), c.utf16) << c.utf8;
  }
}

TEST(UTFConversionTest, UTF16ToUTF8) {
  struct Case {
    string16 utf16;
    std::string utf8;
  };
  // D83D followed by DE00 is the emoji of the third row; in the last row the same units are in
  // reverse order, so each is alone and is replaced by itself.
  const Case cases[] = {
      {u"", ""},
      {u"\u63D0\u793A", "\xE6\x8F\x90\xE7\xA4\xBA"},  // 提示
      {u"\U0001F600", "\xF0\x9F\x98\x80"},
      // Lone surrogates become U+FFFD.
      {string16(1, 0xD83D), "\xEF\xBF\xBD"},
      {string16(1, 0xDE00) + u"x", "\xEF\xBF\xBDx"},
      {string16{0xD83D, u'x'}, "\xEF\xBF\xBDx"},
      {string16{0xDE00, 0xD83D}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UTF16ToUTF8(c.utf16), c.utf8);
  }
}

TEST(UTFConversionTest, WellFormedTextRoundTrips) {
  // U+FFFF and U+0001 are unusual but valid code points, so they must come back unchanged and not
  // as U+FFFD.
  const string16 texts[] = {u"C:\\Users\\\u6587\u4EF6", u"\U0001F4C1 \U00020000 end", u"\uFFFF\u0001"};
  for (const string16& t : texts)
    EXPECT_EQ(UTF8ToUTF16(UTF16ToUTF8(t)), t);
}

TEST(UTFConversionTest, AsciiHelpers) {
  EXPECT_EQ(ASCIIToUTF16("Config.ini"), u"Config.ini");
  EXPECT_EQ(UTF16ToASCII(u"WizdMode"), "WizdMode");
  // 7F is the highest ASCII value and 80 the first beyond it.
  EXPECT_TRUE(IsStringASCII(std::string_view("abc\x7F")));
  EXPECT_FALSE(IsStringASCII(std::string_view("ab\x80")));
  EXPECT_TRUE(IsStringASCII(StringPiece16(u"abc")));
  EXPECT_FALSE(IsStringASCII(StringPiece16(u"\u00E9")));
}

}  // namespace
}  // namespace base
