#ifndef WENDMOOR_CARVER_FORWARD_SEARCH_H_
#define WENDMOOR_CARVER_FORWARD_SEARCH_H_

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "wendmoor/carver/data_view.h"

namespace wendmoor {

// A search for one marker that goes through the volume once for all the
// candidates of a scan: each place is looked at once, however many
// candidates want the markers after them.
class ForwardSearch {
 public:
  explicit ForwardSearch(std::string_view marker) : marker_(marker) {}

  // Every place of the marker before this one has been handed out.
  uint64_t reached() const { return reached_; }
  // Goes on from |offset| without looking at the places before it.
  void SkipTo(uint64_t offset) { reached_ = std::max(reached_, offset); }
  // The next place of the marker in [reached(), to), or |to| when there is
  // none (then reached() is |to|).
  uint64_t Next(DataView& view, uint64_t to);

 private:
  std::string marker_;
  uint64_t reached_ = 0;
};

}  // namespace wendmoor

#endif  // WENDMOOR_CARVER_FORWARD_SEARCH_H_
