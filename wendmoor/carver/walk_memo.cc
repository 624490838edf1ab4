/*
 * Remembers where earlier walks ended, so that a later walk meeting one of their places need not
 * read on. A walk asks Step at each place, and Finish then records its end under all the places it
 * noted. Chains does the same for walks with a target: Keep links their places into paths and Find
 * follows them. Both maps sort by place first and state second, so everything behind a new start
 * is erased as one range.
 */
#include "wendmoor/carver/walk_memo.h"

namespace wendmoor {

void WalkMemo::Forget(uint64_t start) {
  // A start before the last has a smaller size cap: nothing known holds.
  if (start < lastStart_) known_.clear();
  lastStart_ = start;
  known_.erase(known_.begin(), known_.lower_bound(start << 8));
}

std::optional<uint64_t> WalkMemo::Walk::Step(uint64_t place, uint8_t state,
                                             std::string_view more) {
  // Places 4100 and 5000 share block 1, so in one state only the first is looked up and noted.
  const uint64_t block = (place / kBlock) << 8 | state;
  if (block == lastBlock_) return std::nullopt;
  lastBlock_ = block;
  const uint64_t key = place << 8 | state;
  const auto it = memo_->known_.find(key);
  if (it != memo_->known_.end() && it->second.more == more)
    return it->second.end;
  places_.push_back({key, std::string(more)});
  return std::nullopt;
}

void WalkMemo::Finish(const Walk& walk, uint64_t end) {
  for (const Walk::Place& p : walk.places_) {
    if (known_.size() >= kMaxKeptPlaces) break;
    // emplace leaves an existing entry alone: of two walks that differ only in what they carry,
    // the first recorded stays.
    known_.emplace(p.key, Known{p.more, end});
  }
}

size_t WalkMemo::KeptPlaces(DataView& view, const void* owner) {
  return view.State<Chains>(owner).size();
}

void WalkMemo::Chains::Forget(uint64_t start) {
  // Later places point only forward, at places kept longer.
  nodes_.erase(nodes_.begin(), nodes_.lower_bound(Key(start, 0)));
}

void WalkMemo::Chains::Keep(const std::vector<Place>& places, uint8_t state, uint64_t parent,
                            uint64_t exit) {
  // Last place first, because each node copies depth and jump data from its parent, which must
  // already be stored.
  for (size_t i = places.size(); i-- > 0;) {
    const uint64_t key = Key(places[i].place, state);
    Node node{parent, key, 0, 0, places[i].mark, 0, places[i].weight, 0};
    if (parent == kRoot) {
      node.exit = exit;
    } else {
      const Node& up = nodes_.at(parent);
      node.depth = up.depth + 1;
      node.jump = parent;
      node.jumpMarks = node.mark;
      node.jumpWeight = node.weight;
      if (up.parent != kRoot) {
        const Node& upJump = nodes_.at(up.jump);
        if (upJump.parent != kRoot) {
          const Node& upJumpJump = nodes_.at(upJump.jump);
          // Two equal jumps in a row merge into one. At depth 7 the parent (6) jumps to 3 and 3
          // jumps to 0, both three steps, so 7 jumps straight to 0.
          if (up.depth - upJump.depth == upJump.depth - upJumpJump.depth) {
            node.jump = upJump.jump;
            node.jumpMarks = node.mark | up.jumpMarks | upJump.jumpMarks;
            node.jumpWeight = node.weight + up.jumpWeight + upJump.jumpWeight;
          }
        }
      }
    }
    nodes_.emplace(key, node);
    parent = key;
  }
}

WalkMemo::Reached WalkMemo::Chains::Find(uint64_t key, uint64_t target, uint64_t weightTarget,
                                          Reached reached) const {
  for (;;) {
    if ((key >> 8) >= target || reached.weight >= weightTarget) {
      reached.place = key >> 8;
      return reached;
    }
    const Node& node = nodes_.at(key);
    reached.last = key >> 8;
    if (node.parent == kRoot) {
      reached.marks |= node.mark;
      reached.weight += node.weight;
      if (node.exit) reached.place = node.exit;
      return reached;
    }
    // A jump is taken only if it lands short of both targets; otherwise one single step is made,
    // so the first place that meets a target is not passed over.
    if (node.jump != node.parent && (node.jump >> 8) < target &&
        reached.weight + node.jumpWeight < weightTarget) {
      reached.marks |= node.jumpMarks;
      reached.weight += node.jumpWeight;
      key = node.jump;
    } else {
      reached.marks |= node.mark;
      reached.weight += node.weight;
      key = node.parent;
    }
  }
}

}  // namespace wendmoor
