#include "wendmoor/carver/forward_search.h"

namespace wendmoor {

uint64_t ForwardSearch::Next(DataView& view, uint64_t to) {
  if (reached_ >= to) return to;
  // A marker starting before |to| may end after it.
  const uint64_t end = std::min(view.size(), to + marker_.size() - 1);
  const uint64_t at = reached_ < end ? view.Find(reached_, end, marker_) : end;
  if (at < to) {
    reached_ = at + 1;
    return at;
  }
  // A stopped or failed read ends the search here, as it ends every walk.
  reached_ = to;
  return to;
}

}  // namespace wendmoor
