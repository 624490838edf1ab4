/*
 * Runs the UTF-16 string helpers over small tables of input and expected output, with single
 * checks for edge cases. Many helpers change their argument in place and return a count, a length
 * or the part removed, so both the result and the string left behind are compared. The rows also
 * fix what empty, null and out-of-range arguments do.
 */
#include "common/string_util.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Pieces = std::vector<base::string16>;

// The delimiters are a set of single characters, and runs of them give no empty pieces. With
// max_cuts -1 there is no limit. Delimiters skipped at the front do not use up a cut, so "=b=c"
// with one cut still gives "b" and "c".
TEST(StringUtilTest, Split) {
  struct Case {
    base::string16 text;
    base::string16 delimiters;
    int max_cuts;
    Pieces pieces;
  } const cases[] = {
      {u"", u"\r\n", -1, {}},
      {u"\r\n\r\n", u"\r\n", -1, {}},
      {u"a\r\n\r\nb", u"\r\n", -1, {u"a", u"b"}},
      {u"\ra\n", u"\r\n", -1, {u"a"}},
      {u"key = a=b", u"=", 1, {u"key ", u" a=b"}},
      {u"=b=c", u"=", 1, {u"b", u"c"}},
      {u"a=b=c", u"=", -1, {u"a", u"b", u"c"}},
      {u"a=b=c=d", u"=", 2, {u"a", u"b", u"c=d"}},
      {u"[ Smart ] x", u"[]", -1, {u" Smart ", u" x"}},
      {u"abc", u"", -1, {u"abc"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    // The piece already present shows that StringSplit appends, while its result counts just the
    // new pieces.
    Pieces out = {u"kept"};
    EXPECT_EQ(static_cast<int>(c.pieces.size()),
              StringSplit(out, c.text, c.delimiters, c.max_cuts));
    Pieces expected = {u"kept"};
    expected.insert(expected.end(), c.pieces.begin(), c.pieces.end());
    EXPECT_EQ(expected, out);
  }
  // StringSplitAtChar, by contrast, replaces what the vector held.
  Pieces runs = {u"dropped"};
  StringSplitAtChar(runs, u";a;;b;", u';');
  EXPECT_EQ((Pieces{u"a", u"b"}), runs);
}

TEST(StringUtilTest, StripAndTrim) {
  struct Case {
    base::string16 in;
    base::string16 set;
    base::string16 stripped, left, right;
  } const cases[] = {
      {u" \tx \r\n", u" \t\r\n", u"x", u"x \r\n", u" \tx"},
      {u" \r\n\t", u" \t\r\n", u"", u"", u""},
      {u"ABC  \r\n", u" \r\t\n", u"ABC", u"ABC  \r\n", u"ABC"},
      {u"", u" ", u"", u"", u""},
      {u"xyx", u"", u"xyx", u"xyx", u"xyx"},
      {u"aabaa", u"a", u"b", u"baa", u"aab"},
  };
  for (const Case& c : cases) {
    base::string16 s = c.in;
    StringStrip(s, c.set);
    EXPECT_EQ(c.stripped, s);
    s = c.in;
    StringTrimLeft(s, c.set.c_str());
    EXPECT_EQ(c.left, s);
    s = c.in;
    StringTrimRight(s, c.set.c_str());
    EXPECT_EQ(c.right, s);
    s = c.in;
    StringTrim(s, c.set.c_str());
    EXPECT_EQ(c.stripped, s);
  }
  base::string16 s = u" a ";
  StringTrimLeft(s, nullptr);
  EXPECT_EQ(u" a ", s);
  EXPECT_EQ(u"a ", StringStripEnds(u" a ", u" ", true, false));
  EXPECT_EQ(u" a", StringStripEnds(u" a ", u" ", false, true));
}

// The result is the new length, not the number of replacements: "a.b.c" without its two dots gives
// 3. A null argument gives 0 and leaves the string alone. Inserted text is not searched again, or
// replacing "a" by "aa" would not end.
TEST(StringUtilTest, ReplaceAll) {
  struct Case {
    base::string16 in;
    const char16_t* search;
    const char16_t* with;
    base::string16 out;
    int result;
  } const cases[] = {
      {u"a.b.c", u".", u"", u"abc", 3},
      {u"aa", u"a", u"aa", u"aaaa", 4},
      {u"Windows 7 Service Pack 1", u"Service Pack ", u"", u"Windows 7 1", 11},
      {u"abc", u"", u"x", u"abc", 3},
      {u"abc", nullptr, u"x", u"abc", 0},
      {u"abc", u"b", nullptr, u"abc", 0},
  };
  for (const Case& c : cases) {
    base::string16 s = c.in;
    EXPECT_EQ(c.result, StringReplaceAll(s, c.search, c.with));
    EXPECT_EQ(c.out, s);
  }
  base::string16 s = u"a:b:c";
  EXPECT_EQ(5, StringReplaceChar(s, u':', u'_'));
  EXPECT_EQ(u"a_b_c", s);
}

TEST(StringUtilTest, Substrings) {
  EXPECT_EQ(u"ab", StringRight(u"ab", 3));
  EXPECT_EQ(u"", StringRight(u"ab", -1));
  EXPECT_EQ(u"bc", StringRight(u"abc", 2));
  EXPECT_EQ(u"", StringLeft(u"abc", -1));
  EXPECT_EQ(u"ab", StringLeft(u"abc", 2));
  EXPECT_EQ(u"abc", StringLeft(u"abc", 9));
  EXPECT_EQ(u"", StringHead(u"", 5));
  EXPECT_EQ(u"abcd", StringHead(u"abcdef", 4));
  // A cut never splits a surrogate pair.
  const base::string16 pair = u"a\xD83D\xDE00" u"b";
  // The units are a, two surrogate halves and b. Two units from the left would end between the
  // halves, so the first half is dropped too.
  EXPECT_EQ(u"a", StringHead(pair, 2));
  EXPECT_EQ(u"a", StringLeft(pair, 2));
  EXPECT_EQ(u"b", StringRight(pair, 2));
  EXPECT_EQ(u"\xD83D\xDE00" u"b", StringRight(pair, 3));

  struct Erase {
    base::string16 in;
    size_t pos;
    int result;
    base::string16 out;
  } const erases[] = {
      {u"A, B, ", 4, 4, u"A, B"},
      {u"A, B, ", 5, 5, u"A, B,"},
      {u"A, B, ", 6, 6, u"A, B, "},
      {u"", 0, -1, u""},
  };
  for (const Erase& e : erases) {
    base::string16 s = e.in;
    // Up to two characters go from pos on, and the result is the new length: of the 6 in "A, B, ",
    // pos 4 removes two and pos 5 only one. An empty string gives -1.
    EXPECT_EQ(e.result, StringEraseTwo(s, e.pos));
    EXPECT_EQ(e.out, s);
  }
}

TEST(StringUtilTest, CaseAndCompare) {
  EXPECT_EQ(u"vendor_specific \u00C4", ToLowerCopy(u"VENDOR_SPECIFIC \u00C4"));
  base::string16 s = u"abc\u00E4z";
  StringToUpper(s);
  EXPECT_EQ(u"ABC\u00E4Z", s);
  StringToLower(s);
  EXPECT_EQ(u"abc\u00E4z", s);

  EXPECT_EQ(0, StringCompareNoCase(u"Smart", u"SMART"));
  EXPECT_LT(StringCompareNoCase(u"abc", u"abd"), 0);
  EXPECT_GT(StringCompareNoCase(u"abc", u"ab"), 0);
  EXPECT_EQ(0, StringCompareNoCase(std::u16string(u"ab\0x", 4),
                                   std::u16string(u"AB\0y", 4)));
}

TEST(StringUtilTest, CutsAndTokens) {
  base::string16 s = u"key: value: more";
  EXPECT_EQ(u"key", StringCutBefore(s, u": "));
  EXPECT_EQ(u"value: more", s);
  // Without the separator the whole rest is handed out and s becomes empty.
  EXPECT_EQ(u"value: more", StringCutBefore(s, u"#"));
  EXPECT_EQ(u"", s);

  s = u"x<a>y</a>rest";
  EXPECT_EQ(u"y", StringCutBetween(s, u"<a>", u"</a>"));
  EXPECT_EQ(u"rest", s);
  s = u"x<a>y";
  EXPECT_EQ(u"", StringCutBetween(s, u"<a>", u"</a>"));
  EXPECT_EQ(u"x<a>y", s);

  EXPECT_EQ(3, StringFindLastChar(u"a\\b\\c", u'\\'));
  EXPECT_EQ(-1, StringFindLastChar(u"", u'\\'));

  const base::string16 text = u"  one\ttwo \r\n";
  int pos = 0;
  EXPECT_EQ(u"one", StringNextToken(text, pos));
  // pos stops just behind the token, here on the tab. It becomes -1 once the text is used up,
  // which can happen together with the last token, as for " end" below.
  EXPECT_EQ(5, pos);
  EXPECT_EQ(u"two", StringNextToken(text, pos));
  EXPECT_EQ(9, pos);
  EXPECT_EQ(u"", StringNextToken(text, pos));
  EXPECT_EQ(-1, pos);
  pos = 0;
  EXPECT_EQ(u"end", StringNextToken(u" end", pos));
  EXPECT_EQ(-1, pos);

  pos = 0;
  EXPECT_EQ(u"a", StringNextField(u"a,,b", pos, u","));
  // Unlike tokens, fields may be empty: the second call returns what lies between the two commas.
  EXPECT_EQ(u"", StringNextField(u"a,,b", pos, u","));
  EXPECT_EQ(u"b", StringNextField(u"a,,b", pos, u","));
  EXPECT_EQ(-1, pos);
  EXPECT_EQ(u"", StringNextField(u"a,,b", pos, u","));
}

TEST(StringUtilTest, RawTexts) {
  EXPECT_EQ(0u, WideLength(nullptr));
  EXPECT_EQ(3u, WideLength(u"abc"));
  EXPECT_EQ(0u, NarrowLength(nullptr));
  EXPECT_EQ(2u, NarrowLength("ab"));
  char16_t buffer[9] = u"abcdef";
  // Seven units, NUL included, move to index 2 and fill the array exactly. A plain front-to-back
  // copy would overwrite the NUL at index 6 before reading it.
  WideCopy(buffer + 2, buffer);  // overlapping
  EXPECT_EQ(base::string16(u"ababcdef"), base::string16(buffer, 8));
}

}  // namespace
