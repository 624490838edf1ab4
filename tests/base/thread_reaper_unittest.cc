#include "base/threading/thread_reaper.h"

#include <atomic>
#include <memory>

#include <gtest/gtest.h>

#include "base/at_exit.h"
#include "base/synchronization/waitable_event.h"
#include "base/time/time.h"

namespace base {
namespace {

constexpr TimeDelta kDeadline = TimeDelta::FromSeconds(30);

// A started thread whose one task signals |started|, then waits for
// |release| (at most the deadline) and counts itself in |finished|.
struct HeldThread {
  HeldThread() : thread(std::make_unique<Thread>("held worker")) {
    EXPECT_TRUE(thread->Start());
    thread->task_runner()->PostTask(FROM_HERE, [this] {
      started.Signal();
      timedOut = !release.TimedWait(kDeadline);
      ++finished;
    });
  }
  std::unique_ptr<Thread> thread;
  WaitableEvent started{true, false};
  WaitableEvent release{true, false};
  std::atomic<bool> timedOut{false};
  std::atomic<int> finished{0};
};

TEST(ThreadReaperTest, HandingOverReturnsWhileTheThreadsTaskRunsAndTheTaskEnds) {
  HeldThread held;
  ASSERT_TRUE(held.started.TimedWait(kDeadline));
  StopThreadSoon(std::move(held.thread));
  // The caller did not wait for the task.
  EXPECT_EQ(held.finished.load(), 0);
  held.release.Signal();
  WaitForStoppedThreads();
  EXPECT_EQ(held.finished.load(), 1);
  EXPECT_FALSE(held.timedOut.load());
  StopThreadSoon(nullptr);
  WaitForStoppedThreads();
}

TEST(ThreadReaperTest, TheExitManagerStopsTheThreadsLeft) {
  HeldThread held;
  ASSERT_TRUE(held.started.TimedWait(kDeadline));
  {
    ShadowingAtExitManager exit_manager;
    StopThreadSoon(std::move(held.thread));
    EXPECT_EQ(held.finished.load(), 0);
    // Runs before the reaper's own exit task, which waits for the thread.
    AtExitManager::RegisterTask([&held] { held.release.Signal(); });
  }
  EXPECT_EQ(held.finished.load(), 1);
}

}  // namespace
}  // namespace base
