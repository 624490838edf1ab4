/*
 * Exercises bounds-checked little-endian reads and writes over a buffer that the caller owns. The
 * read tests mostly share the ten bytes of kBytes, whose last three have the top bit set so that
 * sign extension shows. A request is checked as a whole before bytes move: one that does not fit
 * gives zero or false and leaves its target alone. The write tests therefore compare the complete
 * buffer after the refused calls, not just the bytes aimed at.
 */
#include "base/le_bytes.h"

#include <array>
#include <cstring>
#include <string>

#include "gtest/gtest.h"

namespace base {
namespace {

const uint8_t kBytes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x88, 0xFE, 0xFF};

// One row holds the expected answers of Fits, Uint and Int for the same offset and width. Fitting
// and having a value are separate: nine bytes at offset 0 lie within the buffer, yet read as 0
// because they exceed a uint64_t.
struct ReadCase {
  uint64_t offset;
  unsigned width;
  bool fits;
  uint64_t unsignedValue;
  int64_t signedValue;
};

TEST(LeReaderTest, ReadsTable) {
  // Row {4, 6} takes the bytes 05 06 07 88 FE FF, low byte first, as 0xFFFE88070605. Bit 47 is
  // set, so the signed value is that less 2^48, which is -0x177F8F9FB. In the row with offset ~0,
  // offset plus width wraps round to 1, so a bounds check that simply added the two would wrongly
  // pass.
  const ReadCase cases[] = {
      {0, 1, true, 0x01, 0x01},
      {0, 2, true, 0x0201, 0x0201},
      {0, 4, true, 0x04030201, 0x04030201},
      {0, 8, true, 0x8807060504030201, static_cast<int64_t>(0x8807060504030201)},
      {4, 6, true, 0xFFFE88070605, -0x177F8F9FB},  // sign from the top bit
      {7, 1, true, 0x88, -0x78},
      {8, 2, true, 0xFFFE, -2},
      {9, 1, true, 0xFF, -1},
      {9, 2, false, 0, 0},   // runs past the end
      {10, 1, false, 0, 0},  // starts at the end
      {10, 0, true, 0, 0},   // empty at the end fits
      {11, 0, false, 0, 0},  // past the end
      {~uint64_t{0}, 2, false, 0, 0},
      {0, 9, true, 0, 0},  // wider than a number: no value
  };
  const LeReader r(kBytes, sizeof(kBytes));
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "offset " << c.offset << " width " << c.width);
    EXPECT_EQ(c.fits, r.Fits(c.offset, c.width));
    EXPECT_EQ(c.unsignedValue, r.Uint(c.offset, c.width));
    EXPECT_EQ(c.signedValue, r.Int(c.offset, c.width));
  }
}

TEST(LeReaderTest, BothCallStylesAgree) {
  const LeReader r(kBytes, sizeof(kBytes));
  uint8_t u8 = 0;
  uint16_t u16 = 0;
  uint32_t u32 = 0;
  uint64_t u64 = 0;
  EXPECT_TRUE(r.U8(7, &u8));
  EXPECT_TRUE(r.U16(8, &u16));
  EXPECT_TRUE(r.U32(2, &u32));
  EXPECT_TRUE(r.U64(1, &u64));
  EXPECT_EQ(r.U8(7), u8);
  EXPECT_EQ(0x88, u8);
  EXPECT_EQ(r.U16(8), u16);
  EXPECT_EQ(0xFFFE, u16);
  EXPECT_EQ(r.U32(2), u32);
  EXPECT_EQ(0x06050403u, u32);
  EXPECT_EQ(r.U64(1), u64);
  EXPECT_EQ(0xFE88070605040302u, u64);

  // A read that does not fit leaves the value as it was.
  u32 = 0xAAAAAAAA;
  // Four bytes from offset 7 would need index 10, one past the last. Only the pointer form can
  // tell a failed read from a stored zero, since the other form returns 0 for both.
  EXPECT_FALSE(r.U32(7, &u32));
  EXPECT_EQ(0xAAAAAAAAu, u32);
  EXPECT_EQ(0u, r.U32(7));
  u64 = 5;
  EXPECT_FALSE(r.U64(3, &u64));
  EXPECT_EQ(5u, u64);
}

TEST(LeReaderTest, SubIsCutToTheBuffer) {
  const LeReader r(kBytes, sizeof(kBytes));
  const LeReader inner = r.Sub(7, 2);
  EXPECT_EQ(2u, inner.size());
  // The part points into the same bytes and copies nothing, so it must not outlive the buffer.
  EXPECT_EQ(kBytes + 7, inner.data());
  EXPECT_EQ(0xFE88, inner.U16(0));
  EXPECT_FALSE(inner.Fits(1, 2));  // the rest of the buffer is outside the part

  // Only three bytes remain from offset 7, so the length 100 is cut to 3. A start at or past the
  // end gives an empty reader.
  EXPECT_EQ(3u, r.Sub(7, 100).size());
  EXPECT_EQ(0u, r.Sub(10, 1).size());
  const LeReader outside = r.Sub(50, 1);
  EXPECT_EQ(0u, outside.size());
  EXPECT_EQ(0u, outside.U8(0));
  EXPECT_EQ(0u, LeReader().size());
}

TEST(LeReaderTest, NullBufferHasNoBytes) {
  // The stated length of 16 is ignored for a null pointer; with size 0 the ordinary bounds check
  // refuses the reads.
  const LeReader r(nullptr, 16);
  EXPECT_EQ(0u, r.size());
  EXPECT_FALSE(r.Fits(0, 1));
  EXPECT_EQ(0u, r.U32(0));
}

TEST(LeReaderTest, BytesCopiesOnlyWhatFits) {
  const LeReader r(kBytes, sizeof(kBytes));
  std::array<uint8_t, 4> out = {9, 9, 9, 9};
  EXPECT_TRUE(r.Bytes(6, 4, out.data()));
  EXPECT_EQ((std::array<uint8_t, 4>{0x07, 0x88, 0xFE, 0xFF}), out);
  out = {9, 9, 9, 9};
  // Three of the four bytes exist, but a partial copy is not made.
  EXPECT_FALSE(r.Bytes(7, 4, out.data()));
  EXPECT_EQ((std::array<uint8_t, 4>{9, 9, 9, 9}), out);
  EXPECT_TRUE(r.Bytes(10, 0, nullptr));
}

TEST(LeReaderTest, CStringStopsAtZeroOrTheEnd) {
  const char buffer[] = {'a', 'b', 0, 'c', 'd'};
  const LeReader r(buffer, sizeof(buffer));
  const char* text = nullptr;
  size_t length = 99;
  ASSERT_TRUE(r.CString(0, &text, &length));
  EXPECT_EQ("ab", std::string(text, length));
  // The caller has to go by the length, because text cut at the end of the buffer has no zero
  // after it.
  ASSERT_TRUE(r.CString(3, &text, &length));
  EXPECT_EQ("cd", std::string(text, length));  // no terminator: cut at the end
  EXPECT_FALSE(r.CString(5, &text, &length));
}

TEST(LeWriterTest, WritesLittleEndianAndDropsWhatDoesNotFit) {
  std::array<uint8_t, 8> buffer{};
  LeWriter w(buffer.data(), buffer.size());
  EXPECT_TRUE(w.U16(0, 0x0201));
  EXPECT_TRUE(w.U32(2, 0x06050403));
  EXPECT_TRUE(w.U8(6, 0x07));
  EXPECT_TRUE(w.Uint(7, 0xAB88, 1));  // only the low byte
  EXPECT_EQ((std::array<uint8_t, 8>{1, 2, 3, 4, 5, 6, 7, 0x88}), buffer);

  // Each of these five calls would end at offset 9, one byte past the buffer of eight.
  EXPECT_FALSE(w.U16(7, 0xFFFF));
  EXPECT_FALSE(w.U64(1, ~uint64_t{0}));
  EXPECT_FALSE(w.Uint(0, 0, 9));
  EXPECT_FALSE(w.Bytes(6, "xyz", 3));
  EXPECT_FALSE(w.Zero(4, 5));
  EXPECT_EQ((std::array<uint8_t, 8>{1, 2, 3, 4, 5, 6, 7, 0x88}), buffer);

  EXPECT_TRUE(w.U64(0, 0x1122334455667788));
  EXPECT_EQ(0x1122334455667788u, LeReader(buffer.data(), buffer.size()).U64(0));
  EXPECT_TRUE(w.Bytes(1, "xy", 2));
  EXPECT_TRUE(w.Zero(3, 2));
  EXPECT_EQ((std::array<uint8_t, 8>{0x88, 'x', 'y', 0, 0, 0x33, 0x22, 0x11}), buffer);

  EXPECT_FALSE(LeWriter(nullptr, 8).U8(0, 1));
}

TEST(LeWriterTest, BytesMayOverlapTheBuffer) {
  std::array<uint8_t, 6> buffer = {1, 2, 3, 4, 5, 6};
  LeWriter w(buffer.data(), buffer.size());
  // Source bytes 0 to 3 overlap target bytes 2 to 5. A plain forward copy would reread bytes it
  // had already replaced and give 1 2 1 2 1 2.
  EXPECT_TRUE(w.Bytes(2, buffer.data(), 4));
  EXPECT_EQ((std::array<uint8_t, 6>{1, 2, 1, 2, 3, 4}), buffer);
}

}  // namespace
}  // namespace base
