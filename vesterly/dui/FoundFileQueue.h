#ifndef VESTERLY_DUI_FOUNDFILEQUEUE_H_
#define VESTERLY_DUI_FOUNDFILEQUEUE_H_

#include <cstddef>
#include <deque>
#include <vector>

#include "base/synchronization/lock.h"

class RecoverFileInfo;

// Found files waiting to be added to the result trees, oldest first. The
// records belong to the found-file store. Every operation takes the lock.
class FoundFileQueue {
 public:
  // Files one drain moves at most.
  static constexpr size_t kBatchLimit = 1000;

  // Made on first use (safe against concurrent first calls), kept to the end.
  static FoundFileQueue* GetInstance();

  FoundFileQueue();
  ~FoundFileQueue();
  FoundFileQueue(const FoundFileQueue&) = delete;
  FoundFileQueue& operator=(const FoundFileQueue&) = delete;

  // Nothing for null.
  void Push(RecoverFileInfo* file);
  // Appends the oldest files, at most kBatchLimit, to |out| in arrival order
  // and takes them off the queue; false when the queue was empty.
  bool TakeUpTo(std::vector<RecoverFileInfo*>* out);
  // Drops every waiting file.
  void Clear();
  size_t size() const;
  bool empty() const { return size() == 0; }

 private:
  mutable base::Lock lock_;
  std::deque<RecoverFileInfo*> files_;
};

#endif  // VESTERLY_DUI_FOUNDFILEQUEUE_H_
