// Walks to a stated end through the walk memo: from every start, in scan
// order, with random targets (places and weights), the place reached, the
// last place before it and the marks and weights passed are those of a plain
// walk, and each place is stepped on once per state.
#include "wendmoor/carver/walk_memo.h"

#include <map>
#include <random>
#include <vector>

#include "gtest/gtest.h"
#include "wendmoor/carver/byte_source.h"

namespace wendmoor {
namespace {

// The item at a place: a byte of 0 breaks the walk; otherwise the walk steps
// on by the byte (in state 1, by twice the byte), marks bit (byte % 3) and
// weighs the byte.
bool Item(const std::vector<uint8_t>& bytes, uint64_t place, uint8_t state, uint64_t* next,
          uint8_t* mark, uint32_t* weight) {
  if (place >= bytes.size() || bytes[place] == 0) return false;
  *next = place + bytes[place] * (state + 1u);
  *mark = static_cast<uint8_t>(1u << (bytes[place] % 3));
  *weight = bytes[place];
  return true;
}

WalkMemo::Reached PlainWalk(const std::vector<uint8_t>& bytes, uint64_t from, uint8_t state,
                            uint64_t target, uint64_t weightTarget) {
  WalkMemo::Reached reached;
  reached.last = from;
  for (uint64_t at = from;;) {
    if (at >= target || reached.weight >= weightTarget) {
      reached.place = at;
      return reached;
    }
    uint64_t next = 0;
    uint8_t mark = 0;
    uint32_t weight = 0;
    reached.last = at;
    if (!Item(bytes, at, state, &next, &mark, &weight)) return reached;
    reached.marks |= mark;
    reached.weight += weight;
    at = next;
  }
}

TEST(WalkMemoTest, WalksToAStatedEndAnswerAsPlainWalksAndStepOnEachPlaceOnce) {
  for (const int zeros : {0, 50, 400}) {
    SCOPED_TRACE("one byte in " + std::to_string(1000 / (zeros + 1)) + " breaks");
    std::mt19937 random(7 + zeros);
    std::vector<uint8_t> bytes(64 << 10);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(1 + random() % 40);
    for (int i = 0; i < zeros; ++i) bytes[random() % bytes.size()] = 0;
    MemorySource source(bytes);
    DataView view(&source);
    const int owner = 0;
    std::map<std::pair<uint64_t, uint8_t>, int> steps;
    for (uint64_t start = 0; start < bytes.size(); start += 1 + random() % 64) {
      const uint8_t state = static_cast<uint8_t>(random() % 2);
      const uint64_t from = start + random() % 16;
      const uint64_t target = from + random() % (bytes.size() + 100 - from);
      if (target > view.Limit(start)) continue;
      // Half the walks also end where their weights reach a random sum.
      const uint64_t weightTarget = random() % 2 ? random() % 20000 : ~uint64_t{0};
      const WalkMemo::Reached got = WalkMemo::Reach(
          view, &owner, start, from, state, target,
          [&](uint64_t place, uint64_t* next, uint8_t* mark, uint32_t* weight) {
            ++steps[{place, state}];
            return Item(bytes, place, state, next, mark, weight);
          },
          weightTarget);
      const WalkMemo::Reached want = PlainWalk(bytes, from, state, target, weightTarget);
      ASSERT_EQ(got.place, want.place) << "from " << from << " to " << target;
      ASSERT_EQ(got.last, want.last) << "from " << from << " to " << target;
      if (want.place) {
        ASSERT_EQ(got.marks, want.marks) << "from " << from << " to " << target;
        ASSERT_EQ(got.weight, want.weight) << "from " << from << " to " << target;
      }
    }
    for (const auto& [place, count] : steps) ASSERT_EQ(count, 1) << "place " << place.first;
  }
}

// A chain of more tiny items than the memo keeps: walks still answer as plain
// walks, and the places kept stay within the bound.
TEST(WalkMemoTest, AChainOfTinyItemsKeepsNoMorePlacesThanTheBound) {
  std::vector<uint8_t> bytes(WalkMemo::kMaxKeptPlaces * 2 + 4096, 1);
  bytes[bytes.size() - 10] = 0;
  MemorySource source(bytes);
  DataView view(&source);
  const int owner = 0;
  for (const uint64_t start : {uint64_t{0}, uint64_t{512}, uint64_t{4096}}) {
    for (const uint64_t target : {start + 1000, uint64_t{bytes.size() - 20}, uint64_t{bytes.size()}}) {
      SCOPED_TRACE("from " + std::to_string(start) + " to " + std::to_string(target));
      const WalkMemo::Reached got = WalkMemo::Reach(
          view, &owner, start, start, 0, target,
          [&](uint64_t place, uint64_t* next, uint8_t* mark, uint32_t* weight) {
            return Item(bytes, place, 0, next, mark, weight);
          });
      const WalkMemo::Reached want = PlainWalk(bytes, start, 0, target, ~uint64_t{0});
      ASSERT_EQ(got.place, want.place);
      EXPECT_EQ(got.last, want.last);
      if (want.place) {
        EXPECT_EQ(got.marks, want.marks);
        EXPECT_EQ(got.weight, want.weight);
      }
      EXPECT_LE(WalkMemo::KeptPlaces(view, &owner), WalkMemo::kMaxKeptPlaces);
    }
  }
}

}  // namespace
}  // namespace wendmoor
