#include "wendmoor/carver/walk_memo.h"

namespace wendmoor {

void WalkMemo::Forget(uint64_t start) {
  // A start before the last has a smaller size cap: nothing known holds.
  if (start < lastStart_) known_.clear();
  lastStart_ = start;
  known_.erase(known_.begin(), known_.lower_bound((start / kBlock) << 8));
}

std::optional<uint64_t> WalkMemo::Walk::Step(uint64_t place, uint8_t state,
                                             std::string_view more) {
  const uint64_t key = (place / kBlock) << 8 | state;
  if (key == lastKey_) return std::nullopt;
  lastKey_ = key;
  const auto it = memo_->known_.find(key);
  if (it != memo_->known_.end() && it->second.place == place && it->second.more == more)
    return it->second.end;
  places_.push_back({key, place, std::string(more)});
  return std::nullopt;
}

void WalkMemo::Finish(const Walk& walk, uint64_t end) {
  for (const Walk::Place& p : walk.places_) known_.emplace(p.key, Known{p.place, p.more, end});
}

}  // namespace wendmoor
