/*
 * Checks that a bit set sized for 2^32 clusters takes up pages as clusters are marked, not as
 * Reset sizes it.
 */
#include <gtest/gtest.h>

#include "model/ClusterBitSet.h"

namespace {

TEST(ClusterBitSetTest, MemoryFollowsTheClustersMarked) {
  ClusterBitSet set;
  set.Reset(uint64_t{1} << 32);
  EXPECT_EQ(0u, set.pages_in_use());
  EXPECT_TRUE(set.Insert(0));
  // The last number in range; it lies on another page than cluster 0, so two pages are in use
  // below.
  EXPECT_TRUE(set.Insert(0xFFFFFFFF));
  EXPECT_FALSE(set.Insert(0xFFFFFFFF));
  EXPECT_FALSE(set.Insert(uint64_t{1} << 32));  // past the end
  EXPECT_EQ(2u, set.pages_in_use());
  EXPECT_TRUE(set.Contains(0xFFFFFFFF));
  EXPECT_FALSE(set.Contains(0xFFFFFFFE));
  EXPECT_FALSE(set.Contains(1));
  set.Erase(0xFFFFFFFF);
  EXPECT_FALSE(set.Contains(0xFFFFFFFF));
  EXPECT_TRUE(set.Insert(0xFFFFFFFF));
  set.Clear();
  EXPECT_EQ(0u, set.pages_in_use());
  EXPECT_FALSE(set.Insert(0));  // no room until the next Reset
}

}  // namespace
