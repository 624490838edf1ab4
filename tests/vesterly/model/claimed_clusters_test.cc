#include <gtest/gtest.h>

#include "model/ClaimedClusters.h"

namespace {

// Runs added in any order merge where they overlap or touch; a lookup skips
// a whole run at once.
TEST(ClaimedClustersTest, RunsMergeAndLookupsSkipThem) {
  ClaimedClusters claims;
  claims.Add(10, 12);
  claims.Add(20, 25);
  claims.Add(12, 14);  // touches the first
  claims.Add(5, 5);    // empty: nothing
  claims.Add(22, 30);  // overlaps the second
  EXPECT_EQ(2u, claims.runs());
  struct Case {
    uint64_t from, firstUnclaimed;
  } cases[] = {{9, 9}, {10, 14}, {13, 14}, {14, 14}, {19, 19}, {20, 30}, {29, 30}, {30, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    EXPECT_EQ(c.firstUnclaimed, claims.FirstUnclaimedFrom(c.from));
    EXPECT_EQ(c.firstUnclaimed != c.from, claims.Contains(c.from));
  }
  claims.Add(13, 21);  // bridges both
  EXPECT_EQ(1u, claims.runs());
  EXPECT_EQ(30u, claims.FirstUnclaimedFrom(10));

  ClaimedClusters other;
  other.Add(40, 41);
  other.Add(50, 60);
  claims.Absorb(&other);
  EXPECT_TRUE(other.empty());
  EXPECT_EQ(3u, claims.runs());
  EXPECT_EQ(60u, claims.FirstUnclaimedFrom(55));
  EXPECT_FALSE(claims.Contains(41));
}

}  // namespace
