/*
 * Checks the limits of the random functions exactly, and their randomness only where a chance
 * failure is practically impossible.
 */
#include "base/rand_util.h"

#include <climits>
#include <set>

#include <gtest/gtest.h>

namespace base {
namespace {

TEST(RandUtilTest, RandIntStaysInItsRange) {
  struct Case {
    int min, max;
  };
  // For {INT_MIN, INT_MAX} the range has 2^32 values, so computing max - min + 1 in int would
  // overflow.
  const Case cases[] = {{0, 0}, {5, 5}, {-3, 3}, {0, 1}, {INT_MIN, INT_MAX}, {INT_MAX - 1, INT_MAX}};
  for (const Case& c : cases) {
    for (int i = 0; i < 200; ++i) {
      int v = RandInt(c.min, c.max);
      ASSERT_GE(v, c.min);
      ASSERT_LE(v, c.max);
    }
  }
  // Both ends of a small range come up.
  std::set<int> seen;
  // Stops once all three values have come up; 1000 draws are just the limit.
  for (int i = 0; i < 1000 && seen.size() < 3; ++i)
    seen.insert(RandInt(0, 2));
  EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));
}

TEST(RandUtilTest, BytesAndNumbersVary) {
  std::string a = RandBytesAsString(32), b = RandBytesAsString(32);
  EXPECT_EQ(a.size(), 32u);
  EXPECT_NE(a, b);
  EXPECT_NE(a, std::string(32, '\0'));
  EXPECT_NE(RandUint64(), RandUint64());
  for (int i = 0; i < 100; ++i) {
    double d = RandDouble();
    ASSERT_GE(d, 0.0);
    ASSERT_LT(d, 1.0);
    ASSERT_LT(RandGenerator(7), 7u);
  }
}

}  // namespace
}  // namespace base
