// Shares of a folder-tree walk and the units of a folder chain.
#include "model/WalkShare.h"

#include <map>

#include "gtest/gtest.h"

namespace {

TEST(WalkShareTest, PartsAndHalves) {
  const WalkShare whole{0.5, 0.25};
  struct Case {
    WalkShare got;
    double start, size;
  } cases[] = {
      {whole.Part(0, 4), 0.5, 0.0625},
      {whole.Part(3, 4), 0.6875, 0.0625},
      {whole.Part(4, 4), 0.75, 0},  // past the last: empty, at the end
      {whole.Part(0, 0), 0.75, 0},
      {whole.Half(0), 0.5, 0.125},
      {whole.Half(1), 0.625, 0.0625},
      {whole.Half(2), 0.6875, 0.03125},
      {whole.Half(1u << 30), 0.75, 0},  // far on: at the end, in no time
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    SCOPED_TRACE(i);
    EXPECT_DOUBLE_EQ(cases[i].start, cases[i].got.start);
    EXPECT_DOUBLE_EQ(cases[i].size, cases[i].got.size);
  }
}

TEST(WalkShareTest, ChainUnitsEndAtTheEndAWalkedClusterALoopOrTheLimit) {
  // 2 -> 3 -> 4 -> 5 -> 3 (a loop back), 7 -> 8 -> end.
  const std::map<uint32_t, uint32_t> table = {{2, 3}, {3, 4}, {4, 5}, {5, 3}, {7, 8}, {8, 0}};
  auto next = [&](uint32_t c) {
    auto it = table.find(c);
    return it == table.end() ? 0u : it->second;
  };
  auto none = [](uint32_t) { return false; };
  struct Case {
    uint32_t first;
    uint64_t most;
    uint32_t walked;  // 0: none
    uint64_t units;
  } cases[] = {
      {7, 100, 0, 2},  // to the chain's end
      {2, 100, 0, 4},  // up to the loop
      {2, 3, 0, 3},    // the limit
      {2, 100, 4, 2},  // up to a cluster walked before
      {4, 100, 4, 1},  // at least one
      {0, 100, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    auto walked = [&](uint32_t cluster) { return c.walked != 0 && cluster == c.walked; };
    EXPECT_EQ(c.units, c.walked ? CountChainUnits(c.first, c.most, next, walked)
                                : CountChainUnits(c.first, c.most, next, none));
  }
}

}  // namespace
