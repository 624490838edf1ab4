#ifndef VESTERLY_MODEL_CLAIMEDCLUSTERS_H_
#define VESTERLY_MODEL_CLAIMEDCLUSTERS_H_

#include <cstddef>
#include <cstdint>
#include <map>

// Runs of clusters known to be taken, for example by the files a deleted
// folder names: reading such a folder on passes over them. Memory follows
// the runs added, not the volume's size.
class ClaimedClusters {
 public:
  // Claims [first, end).
  void Add(uint64_t first, uint64_t end);
  bool Contains(uint64_t cluster) const;
  // The first cluster at or after |cluster| that no run claims.
  uint64_t FirstUnclaimedFrom(uint64_t cluster) const;
  // Takes over every run of |other|, which is left empty.
  void Absorb(ClaimedClusters* other);
  void Clear() { runs_.clear(); }
  // One past the last cluster claimed; 0 when none is.
  uint64_t End() const { return runs_.empty() ? 0 : runs_.rbegin()->second; }
  bool empty() const { return runs_.empty(); }
  size_t runs() const { return runs_.size(); }

 private:
  // First cluster -> end of each run; runs neither overlap nor touch.
  std::map<uint64_t, uint64_t> runs_;
};

#endif  // VESTERLY_MODEL_CLAIMEDCLUSTERS_H_
