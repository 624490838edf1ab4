/*
 * Splits a cluster number into page, 64-bit word and bit; a page not yet allocated reads as all
 * clear. Reset must come first, as until then every cluster lies past the end.
 */
#include "model/ClusterBitSet.h"

namespace {

constexpr uint32_t kWordsPerPage = ClusterBitSet::kPageBits / 64;

}  // namespace

void ClusterBitSet::Reset(uint64_t clusters) {
  Clear();
  clusters_ = clusters;
  // Rounded up so that a partly used last page exists: 65537 clusters need two pages.
  pages_.resize(static_cast<size_t>((clusters + kPageBits - 1) / kPageBits));
}

bool ClusterBitSet::Insert(uint64_t cluster) {
  if (cluster >= clusters_) return false;
  std::unique_ptr<uint64_t[]>& page = pages_[cluster / kPageBits];
  if (!page) {
    page.reset(new uint64_t[kWordsPerPage]());
    ++pagesInUse_;
  }
  const uint32_t bit = cluster % kPageBits;
  uint64_t& word = page[bit / 64];
  const uint64_t mask = uint64_t{1} << (bit % 64);
  if (word & mask) return false;
  word |= mask;
  return true;
}

bool ClusterBitSet::Contains(uint64_t cluster) const {
  if (cluster >= clusters_) return false;
  const std::unique_ptr<uint64_t[]>& page = pages_[cluster / kPageBits];
  if (!page) return false;
  const uint32_t bit = cluster % kPageBits;
  return (page[bit / 64] >> (bit % 64)) & 1;
}

void ClusterBitSet::Erase(uint64_t cluster) {
  if (cluster >= clusters_) return;
  std::unique_ptr<uint64_t[]>& page = pages_[cluster / kPageBits];
  if (!page) return;
  const uint32_t bit = cluster % kPageBits;
  // The page stays allocated even when its last bit is cleared, so pagesInUse_ does not change.
  page[bit / 64] &= ~(uint64_t{1} << (bit % 64));
}

void ClusterBitSet::Clear() {
  // Swapping with an empty vector also gives up the page table's own memory, which clear() would
  // keep.
  std::vector<std::unique_ptr<uint64_t[]>>().swap(pages_);
  clusters_ = 0;
  pagesInUse_ = 0;
}
