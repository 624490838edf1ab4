/*
 * Drives a growable byte block through appends at the back and cuts at either end, including the
 * calls it must refuse. Each test keeps one buffer for its whole chain of calls, so a step starts
 * from the bytes the step before left. Contents() copies those bytes into a string for comparison.
 */
#include "common/byte_buffer.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

// An emptied buffer has a null Data() and size 0, which gives an empty string here.
std::string Contents(const ByteBuffer& buffer) {
  return std::string(reinterpret_cast<const char*>(buffer.Data()),
                     static_cast<size_t>(buffer.Size()));
}

TEST(ByteBufferTest, AppendAndDropFront) {
  ByteBuffer buffer;
  EXPECT_EQ(nullptr, buffer.Data());
  EXPECT_FALSE(buffer.Append("abc", 0));
  EXPECT_FALSE(buffer.Append(nullptr, 3));
  EXPECT_EQ(0u, buffer.Size());
  ASSERT_TRUE(buffer.Append("abc", 3));
  ASSERT_TRUE(buffer.Append("defg", 4));
  EXPECT_EQ("abcdefg", Contents(buffer));

  struct Case {
    int32_t count;
    bool ok;
    std::string left;
  } const cases[] = {
      {0, false, "abcdefg"},
      {-1, false, "abcdefg"},
      {8, false, "abcdefg"},
      {3, true, "defg"},
      {4, true, ""},
  };
  // The order matters: the three refused counts leave 7 bytes, 3 then leaves "defg", and 4 takes
  // exactly the rest.
  for (const Case& c : cases) {
    EXPECT_EQ(c.ok, buffer.DropFront(c.count)) << c.count;
    EXPECT_EQ(c.left, Contents(buffer));
  }
  EXPECT_EQ(nullptr, buffer.Data());
  EXPECT_FALSE(buffer.DropFront(1));  // no block
  ASSERT_TRUE(buffer.Append("x", 1));  // reusable after being emptied
  EXPECT_EQ("x", Contents(buffer));
  buffer.Clear();
  EXPECT_EQ(0u, buffer.Size());
}

TEST(ByteBufferTest, TruncateOnlyShortens) {
  ByteBuffer buffer;
  buffer.Truncate(0);
  EXPECT_EQ(0u, buffer.Size());
  ASSERT_TRUE(buffer.Append("abcdef", 6));
  const std::pair<uint64_t, std::string> cases[] = {
      {10, "abcdef"}, {6, "abcdef"}, {4, "abcd"}, {1, "a"}, {0, ""}};
  // 10 is more than the 6 bytes held and changes nothing.
  for (const auto& [size, left] : cases) {
    buffer.Truncate(size);
    EXPECT_EQ(left, Contents(buffer)) << size;
  }
  EXPECT_EQ(nullptr, buffer.Data());
  ASSERT_TRUE(buffer.Append("x", 1));
  EXPECT_EQ("x", Contents(buffer));
}

TEST(ByteBufferTest, GrowthBeyondTheLimitFailsAndChangesNothing) {
  ByteBuffer buffer;
  ASSERT_TRUE(buffer.Append("abc", 3));
  const uint8_t* before = buffer.Data();
  // Each of these would wrap a 32-bit size computation.
  const uint64_t counts[] = {ByteBuffer::kMaxSize - 2, 0x100000000ull,
                             0x100000003ull, ~0ull};
  // With 3 bytes held, kMaxSize - 2 is one past the limit. Cut to 32 bits, 0x100000003 would be 3
  // and look harmless.
  for (uint64_t count : counts) {
    EXPECT_FALSE(buffer.Append("z", count)) << count;
    EXPECT_EQ(3u, buffer.Size());
    EXPECT_EQ(before, buffer.Data());
    EXPECT_EQ("abc", Contents(buffer));
  }
}

}  // namespace
