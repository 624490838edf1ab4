/*
 * Checks conversion between UTF-8 and UTF-16 and a set of classic string hashes. The plain
 * conversions put a replacement character in place of malformed input, while the strict ones
 * return false. The hashes work on bytes, so their wide forms depend on the conversion to UTF-8.
 */
#include "common/string_encoding.h"
#include "common/string_hash.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(StringEncodingTest, Utf8RoundTrip) {
  struct Case {
    base::string16 wide;
    std::string utf8;
  } const cases[] = {
      {u"", ""},
      {u"Config.ini", "Config.ini"},
      {u"\u00E4", "\xC3\xA4"},
      {u"\u8D44\u6E90", "\xE8\xB5\x84\xE6\xBA\x90"},
      {u"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.utf8, WideToUtf8(c.wide));
    EXPECT_EQ(c.utf8, WideToUtf8(c.wide.c_str()));
    EXPECT_EQ(c.wide, Utf8ToWide(c.utf8));
    EXPECT_EQ(c.wide, Utf8ToWide(c.utf8.c_str()));
  }
  // The cast picks the pointer overload, as a bare nullptr would not say which one is meant.
  EXPECT_EQ(std::string(), WideToUtf8(static_cast<const char16_t*>(nullptr)));
  EXPECT_EQ(base::string16(), Utf8ToWide(static_cast<const char*>(nullptr)));
}

TEST(StringEncodingTest, StopsAtNulAndReplacesMalformed) {
  // The explicit length of 5 carries the NUL and "cd" into the string, yet the conversion ends at
  // the NUL.
  EXPECT_EQ(u"ab", Utf8ToWide(std::string("ab\0cd", 5)));
  EXPECT_EQ("ab", WideToUtf8(base::string16(u"ab\0cd", 5)));
  EXPECT_EQ(u"a\uFFFDb", Utf8ToWide(std::string("a\xFF" "b")));
  EXPECT_EQ("a\xEF\xBF\xBD", WideToUtf8(base::string16(u"a\xDC00")));
}

TEST(StringEncodingTest, StrictFormsRefuseMalformedInput) {
  base::string16 wide = u"old";
  // The byte 0xC3 announces a second byte that is missing. On failure the output must keep its old
  // value.
  EXPECT_FALSE(Utf8ToWideStrict("a\xC3", &wide));
  EXPECT_EQ(u"old", wide);
  EXPECT_TRUE(Utf8ToWideStrict("\xC3\xA4", &wide));
  EXPECT_EQ(u"\u00E4", wide);
  std::string narrow = "old";
  // A high surrogate must be followed by a low one, and 'x' is not.
  EXPECT_FALSE(WideToUtf8Strict(u"\xD800x", &narrow));
  EXPECT_EQ("old", narrow);
  EXPECT_TRUE(WideToUtf8Strict(u"\xD83D\xDE00", &narrow));
  EXPECT_EQ("\xF0\x9F\x98\x80", narrow);
}

// Expected values worked out from the hash formulas independently.
TEST(StringHashTest, ClassicHashes) {
  using Hash = int32_t (*)(const char*);
  // The column for the empty text shows the start value of each hash. BKDR of "C:" is 67 * 131 +
  // 58 = 8835.
  struct Case {
    const char* name;
    Hash hash;
    int32_t empty, drive, text, cjk;
  } const cases[] = {
      {"SDBM", SDBMHash, 0, 4395191, 203153968, 1911438297},
      {"RS", RSHash, 0, 431117575, 1406946888, 1058682401},
      {"JS", JSHash, 1315423911, 615009759, 880380624, 446499781},
      {"PJW", PJWHash, 0, 1130, 230840724, 268370141},
      {"ELF", ELFHash, 0, 1130, 230840724, 268370141},
      {"BKDR", BKDRHash, 0, 8835, 408024808, 2146993625},
      {"DJB", DJBHash, 5381, 5862178, 788349041, 193344046},
      {"AP", APHash, 0, 2147346308, 1067308476, 124720634},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.empty, c.hash(""));
    EXPECT_EQ(c.drive, c.hash("C:"));
    EXPECT_EQ(c.text, c.hash("Reallocated Sectors Count"));
    // With DJB the three bytes count as -28, -72 and -83: 5381 * 33 - 28 = 177545, then 5858913,
    // then 193344046. Reading them as unsigned would change the results.
    EXPECT_EQ(c.cjk, c.hash("\xE4\xB8\xAD"));  // bytes of 0x80+ are negative
  }
}

TEST(StringHashTest, WideFormHashesTheUtf8Bytes) {
  // These numbers repeat those of the table above, so the wide and narrow forms must agree.
  EXPECT_EQ(2147346308, APHash(base::string16(u"C:")));
  EXPECT_EQ(124720634, APHash(base::string16(u"\u4E2D")));
  EXPECT_EQ(193344046, DJBHash(base::string16(u"\u4E2D")));
  EXPECT_EQ(0, APHash(base::string16()));
}

}  // namespace
