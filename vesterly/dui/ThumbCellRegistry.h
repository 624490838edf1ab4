#ifndef VESTERLY_DUI_THUMBCELLREGISTRY_H_
#define VESTERLY_DUI_THUMBCELLREGISTRY_H_

#include <cstdint>
#include <map>
#include <mutex>

class ThumbBar;

// The thumbnail cells that exist, each with the ticket it got when it was
// added: a reply carries the cell and its ticket, so a reply for a removed
// cell, or for a new cell made at the same address, is recognised and
// dropped. Every operation takes the registry's lock.
class ThumbCellRegistry {
 public:
  static ThumbCellRegistry* GetInstance();

  // Returns the cell's ticket (0 for a null cell, which is not added).
  uint64_t Add(ThumbBar* cell);
  void Remove(ThumbBar* cell);
  // False for a null cell.
  bool Contains(ThumbBar* cell) const;
  bool Contains(ThumbBar* cell, uint64_t ticket) const;
  void Clear();
  size_t size() const;

 private:
  mutable std::mutex lock_;
  std::map<ThumbBar*, uint64_t> cells_;
  uint64_t nextTicket_ = 1;
};

#endif  // VESTERLY_DUI_THUMBCELLREGISTRY_H_
