/*
 * Checks a byte buffer that either owns a copy or borrows the caller's memory, and a pattern
 * search that is fed in chunks. Size is the room a block has and Length the part in use;
 * comparing, appending and dumping go by Length. The search keeps its partial match and running
 * offset between SetData calls until one of them asks for a restart.
 */
#include "common/byte_block.h"
#include "common/byte_pattern_search.h"

#include <stdio.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Widens byte by byte, which is right for ASCII only. The expected dumps qualify, as bytes outside
// the printable range appear there as dots.
base::string16 Wide(const std::string& s) {
  return base::string16(s.begin(), s.end());
}

TEST(ByteBlockTest, AssignOwnsOrBorrows) {
  const char data[] = "0123456789";
  // Null with ownership reserves ten zeroed bytes but uses none of them. Null without ownership,
  // further down, gives a block of size 0.
  ByteBlock zeroed(nullptr, 10, true);
  EXPECT_EQ(10u, zeroed.Size());
  EXPECT_EQ(0u, zeroed.Length());
  ASSERT_NE(nullptr, zeroed.Data());
  EXPECT_EQ(std::string(10, '\0'),
            std::string(reinterpret_cast<const char*>(zeroed.Data()), 10));

  ByteBlock borrowed(data, 10, false);
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(data), borrowed.Data());
  EXPECT_EQ(10u, borrowed.Length());
  ByteBlock copied(data, 10, true);
  EXPECT_NE(reinterpret_cast<const uint8_t*>(data), copied.Data());
  EXPECT_EQ(0, copied.Compare(borrowed));
  ByteBlock none(nullptr, 10, false);
  EXPECT_EQ(0u, none.Size());

  EXPECT_EQ('3', borrowed.ByteAt(3));
  borrowed.SetLength(3);
  EXPECT_EQ(0, borrowed.ByteAt(3));                  // past the length
  EXPECT_NE(nullptr, borrowed.PointerAt(9));          // within the size
  EXPECT_EQ(nullptr, borrowed.PointerAt(10));
  // A length beyond the size is cut back to it, here from 99 to 10.
  borrowed.SetLength(99);
  EXPECT_EQ(10u, borrowed.Length());
}

TEST(ByteBlockTest, CompareSubBlockAndAppend) {
  ByteBlock two("zz", 2, true);
  ByteBlock three("aaa", 3, true);
  // Length decides before content: "zz" comes before "aaa" because it is shorter.
  EXPECT_LT(two.Compare(three), 0);
  EXPECT_GT(three.Compare(two), 0);
  EXPECT_TRUE(two.Less(three));
  // Bytes compare as unsigned; as signed values 0x80 would be -128 and sort first.
  EXPECT_EQ(1, ByteBlock("\x80", 1, true).Compare(ByteBlock("\x7F", 1, true)));
  // Five reserved bytes with a length of 0 equal an empty block.
  EXPECT_EQ(0, ByteBlock().Compare(ByteBlock(nullptr, 5, true)));

  ByteBlock eight("ABCDEFGH", 8, true);
  // The count is cut at the end: offset 5 of 8 leaves three bytes, starting at F. An offset at or
  // past the end gives an empty block.
  struct Case {
    uint32_t offset, count, size;
    char first;
  } const cases[] = {{5, 10, 3, 'F'}, {0, 2, 2, 'A'}, {8, 1, 0, 0}, {99, 1, 0, 0}};
  for (const Case& c : cases) {
    ByteBlock sub = eight.SubBlock(c.offset, c.count);
    EXPECT_EQ(c.size, sub.Size());
    EXPECT_EQ(c.size, sub.Length());
    if (c.size) {
      EXPECT_EQ(c.first, sub.ByteAt(0));
    }
  }

  const char text[] = "xyz";
  ByteBlock grow(text, 3, false);
  // Appending nothing keeps the borrowed memory; the first real append has to move to an owned
  // copy, or it would write past the caller's array.
  EXPECT_EQ(0u, grow.AppendBlock(ByteBlock()));
  EXPECT_TRUE(grow.IsBorrowed());
  EXPECT_EQ(5u, grow.AppendBlock(ByteBlock("12", 2, false)));
  EXPECT_FALSE(grow.IsBorrowed());
  // Source and target are the same buffer, which may move as it grows from 5 to 10 bytes.
  EXPECT_EQ(10u, grow.AppendBlock(grow));  // appending itself
  EXPECT_EQ("xyz12xyz12",
            std::string(reinterpret_cast<const char*>(grow.Data()), grow.Length()));
  EXPECT_EQ("xyz", std::string(text));  // the borrowed memory is untouched
}

TEST(ByteBlockTest, ReadFromStreamAndHandle) {
  FILE* file = tmpfile();
  ASSERT_NE(nullptr, file);
  fputs("0123456789", file);
  // The later read through the file handle bypasses the stream's buffer, so the bytes must already
  // be in the file.
  fflush(file);
  ByteBlock block(nullptr, 4, true);
  // A count of 0 fills the whole block, here four bytes from position 2. A position of -1 below
  // carries on where the stream stands.
  EXPECT_EQ(4u, block.ReadFromStream(file, 0, 2));
  EXPECT_EQ("2345", std::string(reinterpret_cast<const char*>(block.Data()), 4));
  EXPECT_EQ(2u, block.ReadFromStream(file, 2, -1));  // goes on without a seek
  EXPECT_EQ("67", std::string(reinterpret_cast<const char*>(block.Data()), 2));
  EXPECT_EQ(2u, block.ReadFromHandle(fileno(file), 0, 8));  // short at the end
  EXPECT_EQ(2u, block.Length());
  EXPECT_EQ(0u, block.ReadFromStream(nullptr, 0, 0));
  EXPECT_EQ(0u, block.ReadFromHandle(-1, 0, 0));
  EXPECT_EQ(0u, ByteBlock().ReadFromHandle(fileno(file), 0, 0));
  fclose(file);
}

TEST(ByteBlockTest, ParseHex) {
  // Spaces, tabs and line breaks between digits are skipped, and a lone last digit makes its own
  // byte, so "414" gives 41 and 04. In raw mode each character gives its low byte: U+4E2D becomes
  // 2D.
  struct Case {
    const char16_t* text;
    bool raw;
    std::vector<uint8_t> bytes;
  } const cases[] = {
      {u"41 00\t7f\r\nFF", false, {0x41, 0x00, 0x7F, 0xFF}},
      {u"414", false, {0x41, 0x04}},
      {u"", false, {}},
      {u"A\u4E2D", true, {0x41, 0x2D}},
  };
  for (const Case& c : cases) {
    // Starting from borrowed text shows that parsing replaces the old content and ends with owned
    // memory, even for an empty input.
    ByteBlock block("old", 3, false);
    EXPECT_EQ(c.bytes.size(), block.ParseHex(c.text, c.raw));
    EXPECT_FALSE(block.IsBorrowed());
    EXPECT_EQ(c.bytes, std::vector<uint8_t>(block.Data(), block.Data() + block.Length()));
  }
}

TEST(ByteBlockTest, HexDumpColumns) {
  // Short rows are padded with two blanks for each missing byte: three bytes leave 13 missing, so
  // 26 blanks. The text column has a blank after eight characters and no line breaks.
  struct Case {
    std::string bytes;
    std::string offsets, hex, text;
  } const cases[] = {
      {"", "", "", ""},
      {std::string("A\0\x7F", 3), "00000000  \n",
       " 41 00 7F" + std::string(26, ' ') + "   \n", "A.."},
      {"0123456789abcdef\x80", "00000000  \n00000010  \n",
       " 30 31 32 33 34 35 36 37 38 39 61 62 63 64 65 66   \n 80" +
           std::string(30, ' ') + "   \n",
       "01234567 89abcdef."},
  };
  for (const Case& c : cases) {
    ByteBlock block(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()), false);
    // The starting letters show that the dump is appended to each string rather than replacing it.
    base::string16 offsets = u"o", hex = u"h", text = u"t";
    block.FormatHexDump(&offsets, &hex, &text);
    EXPECT_EQ(u"o" + Wide(c.offsets), offsets);
    EXPECT_EQ(u"h" + Wide(c.hex), hex);
    EXPECT_EQ(u"t" + Wide(c.text), text);
  }
  // A full hexadecimal row is 52 characters with its line break.
  ByteBlock full("0123456789abcdef", 16, false);
  base::string16 hex;
  full.FormatHexDump(nullptr, &hex, nullptr);
  // Sixteen bytes at three characters each make 48, then three blanks and the line break. Columns
  // passed as null are left out.
  EXPECT_EQ(52u, hex.size());
}

TEST(ByteBlockTest, HexDumpText) {
  ByteBlock block("ABCDEFGHIJ", 10, false);
  // The start offset needs nine digits and must not be cut to eight. In the second row six missing
  // bytes take 12 blanks and the two group gaps 2 more, so 14 keep the text aligned.
  base::string16 out;
  block.FormatHexDumpText(&out, 0x100000000ull, 8);
  // Groups of four bytes, one more blank at the half row.
  EXPECT_EQ(u"100000000   41424344  45464748   ABCD EFGH\n"
            u"100000008   494A" + base::string16(14, u' ') + u"   IJ\n",
            out);
  base::string16 none;
  // Zero bytes per row produces no output.
  block.FormatHexDumpText(&none, 0, 0);
  EXPECT_EQ(u"", none);
}

TEST(BytePatternSearchTest, MatchesAcrossChunks) {
  BytePatternSearch search("ab");
  EXPECT_EQ(2u, search.SetData("xa", 2, true));
  EXPECT_EQ(-1, search.FindNext());
  search.SetData("bx", 2, false);
  // The match began in the previous chunk. Its offset 1 counts from the restart, not from the
  // start of "bx".
  EXPECT_EQ(1, search.FindNext());
  EXPECT_EQ(-1, search.FindNext());

  // Non-overlapping matches, offsets counted since the restart.
  BytePatternSearch aa("aa");
  aa.SetData("aaaaa", 5, true);
  EXPECT_EQ(0, aa.FindNext());
  EXPECT_EQ(2, aa.FindNext());
  EXPECT_EQ(-1, aa.FindNext());

  // KMP fallback inside a partial match.
  BytePatternSearch kmp("abab");
  kmp.SetData("abaabab", 7, true);
  // After "aba" the fourth byte does not fit, but it can itself begin a match, so the search
  // resumes there and finds "abab" at 3.
  EXPECT_EQ(3, kmp.FindNext());

  // A restart drops a partial match of the earlier data.
  BytePatternSearch restart("ab");
  restart.SetData("a", 1, true);
  EXPECT_EQ(-1, restart.FindNext());
  restart.SetData("bab", 3, true);
  // Without the reset, the leading b would complete the earlier a; the match found is the one at
  // 1.
  EXPECT_EQ(1, restart.FindNext());

  BytePatternSearch empty("");
  empty.SetData("abc", 3, true);
  EXPECT_EQ(-1, empty.FindNext());
  // Null data counts as zero bytes, whatever length is passed.
  EXPECT_EQ(0u, search.SetData(nullptr, 4, false));
  EXPECT_EQ(-1, search.FindNext());
}

}  // namespace
