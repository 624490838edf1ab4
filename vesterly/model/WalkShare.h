#ifndef VESTERLY_MODEL_WALKSHARE_H_
#define VESTERLY_MODEL_WALKSHARE_H_

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_set>

// A part of a folder-tree walk, as a share of the whole walk (0 to 1): a
// folder's share is split evenly among its units, a unit's among its
// entries, and a subfolder is walked within its entry's share.
struct WalkShare {
  double start = 0.0;
  double size = 1.0;

  // Part |i| of |n| equal parts; a part past the last is empty, at the end.
  WalkShare Part(uint64_t i, uint64_t n) const {
    if (n == 0 || i >= n) return WalkShare{start + size, 0.0};
    return WalkShare{start + size * static_cast<double>(i) / static_cast<double>(n),
                     size / static_cast<double>(n)};
  }
  // Part |i| of a number of parts not known ahead: each takes half of what
  // the parts before it left, so that the end is reached only once the walk
  // is done.
  WalkShare Half(uint64_t i) const {
    const int k = static_cast<int>(std::min<uint64_t>(i, 2000));
    const double part = std::ldexp(size, -k - 1);
    return WalkShare{start + size - 2 * part, part};
  }
};

// The units of a folder chain from |first| that a walk reads: the chain
// |next| gives (0 ends it) up to a cluster |walked| already, one met twice,
// or |most| units; at least 1.
template <typename Next, typename Walked>
uint64_t CountChainUnits(uint32_t first, uint64_t most, Next next, Walked walked) {
  std::unordered_set<uint32_t> seen;
  uint64_t n = 0;
  for (uint32_t c = first; c != 0 && n < most && !walked(c) && seen.insert(c).second; c = next(c))
    ++n;
  return n == 0 ? 1 : n;
}

#endif  // VESTERLY_MODEL_WALKSHARE_H_
