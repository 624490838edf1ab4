/*
 * Keeps a locked map from each registered thumbnail cell to its ticket, so that a reply from the
 * worker can be checked before its cell pointer is used.
 */
#include "dui/ThumbCellRegistry.h"

ThumbCellRegistry* ThumbCellRegistry::GetInstance() {
  static ThumbCellRegistry* instance = new ThumbCellRegistry();
  return instance;
}

uint64_t ThumbCellRegistry::Add(ThumbBar* cell) {
  if (!cell) return 0;
  std::lock_guard<std::mutex> hold(lock_);
  const uint64_t ticket = nextTicket_++;
  // Adding a cell again replaces its ticket, so replies made for the earlier one no longer match;
  // tickets count up from 1.
  cells_[cell] = ticket;
  return ticket;
}

void ThumbCellRegistry::Remove(ThumbBar* cell) {
  std::lock_guard<std::mutex> hold(lock_);
  cells_.erase(cell);
}

bool ThumbCellRegistry::Contains(ThumbBar* cell) const {
  if (!cell) return false;
  std::lock_guard<std::mutex> hold(lock_);
  return cells_.count(cell) != 0;
}

bool ThumbCellRegistry::Contains(ThumbBar* cell, uint64_t ticket) const {
  if (!cell) return false;
  std::lock_guard<std::mutex> hold(lock_);
  auto it = cells_.find(cell);
  return it != cells_.end() && it->second == ticket;
}

void ThumbCellRegistry::Clear() {
  std::lock_guard<std::mutex> hold(lock_);
  cells_.clear();
}

size_t ThumbCellRegistry::size() const {
  std::lock_guard<std::mutex> hold(lock_);
  return cells_.size();
}
