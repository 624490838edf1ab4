/*
 * Keeps file pointers in arrival order behind one lock: Push appends at the back, and TakeUpTo
 * moves a batch from the front to the caller's vector.
 */
#include "dui/FoundFileQueue.h"

#include <algorithm>

FoundFileQueue* FoundFileQueue::GetInstance() {
  static FoundFileQueue queue;
  return &queue;
}

FoundFileQueue::FoundFileQueue() = default;
FoundFileQueue::~FoundFileQueue() = default;

void FoundFileQueue::Push(RecoverFileInfo* file) {
  if (!file)
    return;
  base::AutoLock hold(lock_);
  files_.push_back(file);
}

bool FoundFileQueue::TakeUpTo(std::vector<RecoverFileInfo*>* out) {
  base::AutoLock hold(lock_);
  if (files_.empty())
    return false;
  // With 2500 files waiting, successive calls take 1000, 1000 and 500, and a fourth returns false.
  const size_t n = std::min(files_.size(), kBatchLimit);
  out->insert(out->end(), files_.begin(), files_.begin() + n);
  files_.erase(files_.begin(), files_.begin() + n);
  return true;
}

void FoundFileQueue::Clear() {
  base::AutoLock hold(lock_);
  files_.clear();
}

size_t FoundFileQueue::size() const {
  base::AutoLock hold(lock_);
  return files_.size();
}
