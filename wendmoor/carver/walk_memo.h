#ifndef WENDMOOR_CARVER_WALK_MEMO_H_
#define WENDMOOR_CARVER_WALK_MEMO_H_

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "wendmoor/carver/data_view.h"

namespace wendmoor {

// The ends that walks of one format's structure came to in a scan. Walks
// from different starts that meet at the same place in the same state go on
// alike, so a walk that steps where an earlier one stepped ends where that
// one ended, without reading the bytes again. A walk keeps one place per
// block of the volume and state: the first it steps on in that block (walks
// that have met step on the same ones, so walks that have not met yet keep
// places of their own). At most kMaxKeptPlaces are kept ahead of the scan.
class WalkMemo : public ScanState {
 public:
  static constexpr uint64_t kBlock = 4096;
  // The end of a walk that found no whole file.
  static constexpr uint64_t kNoFile = ~uint64_t{0};

  // One walk: the places it steps on, and whether it met its size cap or a
  // failed read.
  class Walk {
   public:
    explicit Walk(WalkMemo* memo) : memo_(memo) {}
    // The walk steps on |place| in |state| (below 256), carrying |more|
    // (what else decides its end, compared whole). The end an earlier walk
    // came to from there (kNoFile: none), or nothing when none stepped there.
    std::optional<uint64_t> Step(uint64_t place, uint8_t state, std::string_view more = {});
    // The walk met its size cap or a failed read: it ends without a file.
    uint64_t Cut() {
      cut_ = true;
      return kNoFile;
    }

   private:
    friend class WalkMemo;
    WalkMemo* memo_;
    bool cut_ = false;
    struct Place {
      uint64_t key;
      std::string more;
    };
    std::vector<Place> places_;
    uint64_t lastBlock_ = ~uint64_t{0};
  };

  // Walks that end at a place their start names (a stated size): where the
  // walk from |from| in |state| first steps at or past |target|, or where
  // the weights of the places it stepped on reach |weightTarget|, and the
  // marks and weights of the places before. |step|(place, &next, &mark,
  // &weight) reads the item at a place: false when the walk cannot go on
  // there. The
  // scan's chains of |owner| serve and keep the places: a walk reads only
  // the places no walk in the same state stepped on before, runs on to where
  // its chain breaks, and is kept unless its size cap cut it. |target| is at
  // most one past the size cap of |start|. At most kMaxKeptPlaces places are
  // kept ahead of the scan: past that, a walk reads on alone and only to its
  // target, so crafted chains of tiny items cost time, never unbounded memory.
  static constexpr size_t kMaxKeptPlaces = size_t{1} << 20;
  // The places the scan's chains of |owner| keep now.
  static size_t KeptPlaces(DataView& view, const void* owner);
  struct Reached {
    std::optional<uint64_t> place;  // none: the walk broke before |target|
    uint8_t marks = 0;
    uint64_t weight = 0;
    // The last place stepped on before |place|, or where the walk broke
    // (|from| when it stepped on none).
    uint64_t last = 0;
  };
  template <typename StepFunction>
  static Reached Reach(DataView& view, const void* owner, uint64_t start, uint64_t from,
                       uint8_t state, uint64_t target, StepFunction step,
                       uint64_t weightTarget = ~uint64_t{0});

  // The end of the file at |start| (kNoFile: none) as |walk|(Walk*) finds
  // it; the scan's memo of |owner| serves and keeps what it finds. A walk
  // cut by the volume's end ends so from every start; one cut by its own
  // size cap or a stop request is not kept.
  template <typename WalkFunction>
  static uint64_t Run(DataView& view, const void* owner, uint64_t start, WalkFunction walk) {
    WalkMemo& memo = view.State<WalkMemo>(owner);
    memo.Forget(start);
    Walk places(&memo);
    const uint64_t end = walk(&places);
    if (!places.cut_ || (view.Limit(start) == view.size() && !view.Stopped()))
      memo.Finish(places, end);
    return end;
  }

 private:
  // Forgets the places before |start|: walks go forward from later starts,
  // which the scan measures in order.
  void Forget(uint64_t start);
  // The walk came to |end| through its bytes alone.
  void Finish(const Walk& walk, uint64_t end);

  // The places that target-ended walks stepped on, as a forest: each points
  // at the next place of its walk; a root is where the walk broke or left
  // the volume. Skew-binary jump pointers find the first place at or past a
  // target in a number of hops logarithmic in the chain's length.
  class Chains;

  struct Known {
    std::string more;
    uint64_t end;
  };
  // By place and state.
  std::map<uint64_t, Known> known_;
  uint64_t lastStart_ = 0;
};

class WalkMemo::Chains : public ScanState {
 public:
  struct Node {
    uint64_t parent;  // key; kRoot for a root
    uint64_t jump;    // key of an ancestor (the node itself for a root)
    uint64_t exit;    // for a root: the place past the volume's end it steps to, or 0
    uint32_t depth;   // steps to the root
    uint8_t mark;
    uint8_t jumpMarks;  // of the nodes from this one up to its jump
    uint32_t weight;
    uint64_t jumpWeight;  // of the nodes from this one up to its jump
  };
  struct Place {
    uint64_t place;
    uint8_t mark;
    uint32_t weight;
  };
  static constexpr uint64_t kRoot = ~uint64_t{0};
  static uint64_t Key(uint64_t place, uint8_t state) { return place << 8 | state; }

  // Forgets the places before |start|.
  void Forget(uint64_t start);
  bool Has(uint64_t key) const { return nodes_.count(key) != 0; }
  size_t size() const { return nodes_.size(); }
  // Keeps the places of one walk, in order, that ended at |parent| (a key),
  // or as a root whose next place |exit| (0: none) lies past the volume.
  void Keep(const std::vector<Place>& places, uint8_t state,
            uint64_t parent, uint64_t exit);
  // From the node |key| on.
  Reached Find(uint64_t key, uint64_t target, uint64_t weightTarget, Reached reached) const;

 private:
  std::map<uint64_t, Node> nodes_;
};

template <typename StepFunction>
WalkMemo::Reached WalkMemo::Reach(DataView& view, const void* owner, uint64_t start,
                                  uint64_t from, uint8_t state, uint64_t target,
                                  StepFunction step, uint64_t weightTarget) {
  Chains& chains = view.State<Chains>(owner);
  chains.Forget(start);
  const uint64_t limit = view.Limit(start);
  std::vector<Chains::Place> places;
  uint64_t at = from, joined = Chains::kRoot, exit = 0;
  bool cut = false;
  // Whether the walk's places may still be kept; once not, it ends at its
  // target.
  bool keeping = true;
  Reached reached;
  reached.last = from;
  bool done = false;
  for (;;) {
    if (at >= view.size()) {
      exit = at;
      break;
    }
    if (at > limit) {
      cut = true;
      break;
    }
    if (chains.Has(Chains::Key(at, state))) {
      joined = Chains::Key(at, state);
      break;
    }
    if (!done && (at >= target || reached.weight >= weightTarget)) {
      reached.place = at;
      done = true;
      if (!keeping) return reached;
    }
    uint64_t next = 0;
    uint8_t mark = 0;
    uint32_t weight = 0;
    const bool goesOn = step(at, &next, &mark, &weight) && next > at;
    if (keeping) {
      places.push_back({at, mark, weight});
      if (places.size() + chains.size() > kMaxKeptPlaces) {
        keeping = false;
        std::vector<Chains::Place>().swap(places);
        if (done) return reached;
      }
    }
    if (!done) {
      reached.marks |= mark;
      reached.weight += weight;
      reached.last = at;
    }
    if (!goesOn) break;
    at = next;
  }
  if (keeping && !cut && !view.Stopped() && !places.empty())
    chains.Keep(places, state, joined, exit);
  if (done) return reached;
  if (joined != Chains::kRoot) {
    reached = chains.Find(joined, target, weightTarget, reached);
  } else if (cut || exit) {
    // Past the size cap or the volume, so past |target|.
    reached.place = at;
  }
  return reached;
}

}  // namespace wendmoor

#endif  // WENDMOOR_CARVER_WALK_MEMO_H_
