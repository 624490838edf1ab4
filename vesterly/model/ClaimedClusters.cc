/*
 * Keeps disjoint runs in an ordered map, so a lookup needs only the last run that starts at or
 * before a cluster.
 */
#include "model/ClaimedClusters.h"

#include <algorithm>
#include <iterator>
#include <utility>

void ClaimedClusters::Add(uint64_t first, uint64_t end) {
  if (first >= end) return;
  // Runs that overlap or touch [first, end) are merged into it.
  auto it = runs_.upper_bound(first);
  if (it != runs_.begin()) {
    auto before = std::prev(it);
    // A run ending exactly at |first| counts too: adding [5, 8) to [2, 5) leaves the single run
    // [2, 8).
    if (before->second >= first) it = before;
  }
  while (it != runs_.end() && it->first <= end) {
    first = std::min(first, it->first);
    end = std::max(end, it->second);
    it = runs_.erase(it);
  }
  runs_.emplace_hint(it, first, end);
}

bool ClaimedClusters::Contains(uint64_t cluster) const {
  return FirstUnclaimedFrom(cluster) != cluster;
}

uint64_t ClaimedClusters::FirstUnclaimedFrom(uint64_t cluster) const {
  auto it = runs_.upper_bound(cluster);
  if (it == runs_.begin()) return cluster;
  --it;
  // Runs never touch, so the end of the run holding |cluster| is itself unclaimed and one step is
  // enough.
  return it->second > cluster ? it->second : cluster;
}

void ClaimedClusters::Absorb(ClaimedClusters* other) {
  // The smaller set goes into the larger one.
  if (other->runs_.size() > runs_.size()) runs_.swap(other->runs_);
  for (const auto& [first, end] : other->runs_) Add(first, end);
  other->runs_.clear();
}
