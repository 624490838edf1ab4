#ifndef VESTERLY_MODEL_CLUSTERBITSET_H_
#define VESTERLY_MODEL_CLUSTERBITSET_H_

#include <cstdint>
#include <memory>
#include <vector>

// One bit per cluster of a volume, kept in pages that are allocated on first
// use: memory follows the clusters marked, not the volume's size.
class ClusterBitSet {
 public:
  static constexpr uint32_t kPageBits = 1u << 16;

  // Room for clusters 0 to |clusters| - 1, all clear.
  void Reset(uint64_t clusters);
  // Sets the bit of |cluster|; false when it was set already or lies past
  // the end (nothing is set then).
  bool Insert(uint64_t cluster);
  bool Contains(uint64_t cluster) const;
  // Clears the bit of |cluster|.
  void Erase(uint64_t cluster);
  // Frees every page; there is room for nothing until the next Reset.
  void Clear();

  size_t pages_in_use() const { return pagesInUse_; }

 private:
  uint64_t clusters_ = 0;
  std::vector<std::unique_ptr<uint64_t[]>> pages_;
  size_t pagesInUse_ = 0;
};

#endif  // VESTERLY_MODEL_CLUSTERBITSET_H_
