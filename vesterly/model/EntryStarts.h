#ifndef VESTERLY_MODEL_ENTRYSTARTS_H_
#define VESTERLY_MODEL_ENTRYSTARTS_H_

#include <cstdint>
#include <vector>

#include "model/ClusterBitSet.h"

// The first clusters that a volume's entries name, of any entry and of live
// ones, as a folder walk reads them. The clusters a deleted file is taken to
// lie in (given out in turn, its chain gone) are its own only when they
// neither begin at a live entry's first cluster nor run on into any other
// entry's: there the bytes are the other file's, whatever the allocation
// table or bitmap says of them.
class EntryStarts {
 public:
  // Room for clusters 0 to |clusters| - 1, none noted.
  void Reset(uint64_t clusters) {
    any_.Reset(clusters);
    live_.Reset(clusters);
  }
  void Clear() {
    any_.Clear();
    live_.Clear();
  }
  void Note(uint64_t first, bool live) {
    any_.Insert(first);
    if (live) live_.Insert(first);
  }
  bool RunIsOwn(const std::vector<uint64_t>& clusters) const {
    if (!clusters.empty() && live_.Contains(clusters[0])) return false;
    for (size_t i = 1; i < clusters.size(); ++i)
      if (any_.Contains(clusters[i])) return false;
    return true;
  }

 private:
  ClusterBitSet any_;
  ClusterBitSet live_;
};

#endif  // VESTERLY_MODEL_ENTRYSTARTS_H_
