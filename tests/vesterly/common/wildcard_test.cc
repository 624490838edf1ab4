/*
 * Checks wildcard matching done directly, by WildcardMatch, and through regular expressions built
 * from one pattern or a list separated by semicolons. Either way the pattern must cover the whole
 * text.
 */
#include "common/wildcard.h"

#include <gtest/gtest.h>

namespace {

// In "abcbcd" the star first takes nothing and "bcd" fails against "bcb"; it then takes "bc" and
// the rest fits. A null text or pattern matches nothing, not even "*".
TEST(WildcardTest, Match) {
  struct Case {
    const char16_t* text;
    const char16_t* pattern;
    bool ignore_case;
    bool match;
  } const cases[] = {
      {u"photo.jpg", u"*.jpg", false, true},
      {u"photo.JPG", u"*.jpg", false, false},
      {u"photo.JPG", u"*.jpg", true, true},
      {u"", u"*", false, true},
      {u"", u"?", false, false},
      {u"abc", u"a?c", false, true},
      {u"abcbcd", u"a*bcd", false, true},   // '*' takes more after a mismatch
      {u"abcbce", u"a*bcd", false, false},
      {u"abc", u"abc**", false, true},
      {u"abcd", u"abc", false, false},
      {nullptr, u"*", false, false},
      {u"x", nullptr, false, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.match, WildcardMatch(c.text, c.pattern, c.ignore_case))
        << (c.pattern ? std::string(c.pattern, c.pattern + 3) : "null");
}

TEST(WildcardTest, Regex) {
  EXPECT_EQ(u".*\\.txt", WildcardToRegex(u"*.txt"));
  // Each pattern gets its own group, the empty entry between the semicolons is dropped, ? becomes
  // a dot, and literal dots and parentheses are escaped.
  EXPECT_EQ(u"(.*\\.jpg)|(a.\\(1\\))", WildcardListToRegex(u"*.jpg;;a?(1)"));
  struct Case {
    const char16_t* text;
    const char16_t* list;
    bool match;
  } const cases[] = {
      {u"a.jpg", u"*.jpg;*.png", true},
      {u"a.png", u"*.jpg;*.png", true},
      {u"a.pngx", u"*.jpg;*.png", false},
      {u"ajpg", u"*.jpg", false},            // the dot is literal
      {u"a+b (1).txt", u"a+b (1).*", true},  // metacharacters are literal
      {u"aab (1).txt", u"a+b (1).*", false},
      {u"x", u"", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.match, WildcardListMatch(c.text, c.list));
  EXPECT_TRUE(WildcardListMatch(u"A.JPG", u"*.jpg", true));
  EXPECT_FALSE(WildcardListMatch(u"A.JPG", u"*.jpg", false));
}

}  // namespace
