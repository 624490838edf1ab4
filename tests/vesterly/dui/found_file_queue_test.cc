/*
 * Checks that a FoundFileQueue gives its pointers back in push order, at most a thousand per take,
 * and that GetInstance returns the same non-null queue on repeated calls.
 */
#include "dui/FoundFileQueue.h"

#include <gtest/gtest.h>

#include <vector>

#include "model/RecoverFileInfo.h"

namespace {

TEST(FoundFileQueueTest, DrainsInBatchesOfAThousandInOrder) {
  FoundFileQueue queue;
  std::vector<RecoverFileInfo> files(2500);
  for (RecoverFileInfo& f : files)
    queue.Push(&f);
  // A null push is dropped: the size stays at 2500.
  queue.Push(nullptr);
  EXPECT_EQ(queue.size(), 2500u);

  std::vector<size_t> batches;
  std::vector<RecoverFileInfo*> taken;
  for (;;) {
    const size_t before = taken.size();
    if (!queue.TakeUpTo(&taken))
      break;
    // TakeUpTo appends, so a batch is the growth of taken.
    batches.push_back(taken.size() - before);
  }
  EXPECT_EQ(batches, (std::vector<size_t>{1000, 1000, 500}));
  ASSERT_EQ(taken.size(), files.size());
  for (size_t i = 0; i < files.size(); ++i)
    ASSERT_EQ(taken[i], &files[i]) << i;
  EXPECT_TRUE(queue.empty());
}

TEST(FoundFileQueueTest, OneProcessWideQueue) {
  EXPECT_NE(FoundFileQueue::GetInstance(), nullptr);
  EXPECT_EQ(FoundFileQueue::GetInstance(), FoundFileQueue::GetInstance());
}

}  // namespace
