// CRCs of ranges from the shared index agree with CRCs read directly,
// whether the ranges overlap, nest, lie far apart or go back.
#include <random>
#include <vector>

#include "gtest/gtest.h"
#include "wendmoor/carver/checksums.h"
#include "wendmoor/carver/crc_index.h"

namespace wendmoor {
namespace {

TEST(CrcIndexTest, RangesAgreeWithTheirBytesRead) {
  std::mt19937 gen(7);
  std::vector<uint8_t> bytes(3u << 20);
  for (auto& b : bytes) b = static_cast<uint8_t>(gen());
  MemorySource source(bytes);
  DataView view(&source);
  CrcIndex index;
  uint64_t start = 0;
  for (int i = 0; i < 400; ++i) {
    // Mostly forward from growing starts; now and then far ahead or back.
    if (i % 50 == 49) start = gen() % (bytes.size() / 2);
    else start += gen() % 9000;
    index.Forget(start);
    const uint64_t from = start + gen() % 70000;
    if (from >= bytes.size()) break;
    const uint64_t length = gen() % std::min<uint64_t>(bytes.size() - from, 1u << 20);
    uint32_t crc = 0;
    ASSERT_TRUE(index.Crc(view, from, length, &crc));
    EXPECT_EQ(crc, Crc32(0, bytes.data() + from, length)) << from << " " << length;
  }
}

}  // namespace
}  // namespace wendmoor
