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
// one ended, without reading the bytes again. One place is kept per block of
// the volume and state: the first the walk steps on in that block (walks
// that have met step on the same ones).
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
      uint64_t place;
      std::string more;
    };
    std::vector<Place> places_;
    uint64_t lastKey_ = ~uint64_t{0};
  };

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

  struct Known {
    uint64_t place;
    std::string more;
    uint64_t end;
  };
  // By block and state.
  std::map<uint64_t, Known> known_;
  uint64_t lastStart_ = 0;
};

}  // namespace wendmoor

#endif  // WENDMOOR_CARVER_WALK_MEMO_H_
