/*
 * Exercises threads that run posted tasks, threads that run one delegate, and the replaceable
 * sleeper behind PlatformThread's sleeps. In the thread tests, what the other thread writes is
 * checked after a step that waits for it: an event, Stop, Join or the thread's destructor. The
 * sleeper tests install a TestSleeper for a scope, so that pauses are recorded instead of waited
 * out; one pause runs on the real sleeper and is ended by its event.
 */
#include "base/threading/thread.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/synchronization/waitable_event.h"
#include "base/test/test_sleeper.h"
#include "base/threading/platform_thread.h"
#include "base/threading/simple_thread.h"

namespace base {
namespace {

TEST(ThreadTest, RunsPostedTasksOnItsOwnNamedThread) {
  Thread thread("worker thread");
  ASSERT_TRUE(thread.Start());
  EXPECT_TRUE(thread.IsRunning());
  WaitableEvent done(WaitableEvent::ResetPolicy::MANUAL, WaitableEvent::InitialState::NOT_SIGNALED);
  std::string name;
  PlatformThreadId id = 0;
  bool belongs = false;
  auto runner = thread.task_runner();
  EXPECT_FALSE(runner->BelongsToCurrentThread());
  // The task writes the test's locals by reference, so the test must neither read them nor return
  // before done is signalled.
  runner->PostTask(FROM_HERE, [&] {
    name = PlatformThread::GetName();
    id = PlatformThread::CurrentId();
    belongs = runner->BelongsToCurrentThread();
    done.Signal();
  });
  done.Wait();
  EXPECT_EQ(name, "worker thread");
  EXPECT_NE(id, PlatformThread::CurrentId());
  EXPECT_EQ(id, thread.GetThreadId());
  EXPECT_TRUE(belongs);
}

TEST(ThreadTest, StopRunsTasksAlreadyPostedThenPostsFail) {
  Thread thread("stopper");
  ASSERT_TRUE(thread.Start());
  auto runner = thread.task_runner();
  std::atomic<int> ran{0};
  for (int i = 0; i < 100; ++i)
    runner->PostTask([&] { ++ran; });
  // Nothing waited for the tasks so far, so Stop itself has to let the queue drain for the count
  // to reach 100. A post after it returns false and its task is not run.
  thread.Stop();
  EXPECT_FALSE(thread.IsRunning());
  EXPECT_EQ(ran.load(), 100);
  EXPECT_FALSE(runner->PostTask([&] { ++ran; }));
  EXPECT_EQ(ran.load(), 100);
}

TEST(ThreadTest, ThreadNamesAreCutTo15Bytes) {
  struct Case {
    const char* name;
    const char* expected;
  };
  // Linux keeps 16 bytes for a thread name, the closing zero included. The second name has 16
  // characters and loses its last; the third has exactly 15 and stays whole.
  const Case cases[] = {
      {"scan thread", "scan thread"},
      {"AnsyThumb thread", "AnsyThumb threa"},
      {"loadtext_thread", "loadtext_thread"},
  };
  for (const Case& c : cases) {
    class NameReader : public DelegateSimpleThread::Delegate {
     public:
      void Run() override { name = PlatformThread::GetName(); }
      std::string name;
    } reader;
    DelegateSimpleThread thread(&reader, c.name);
    // The object keeps the full name; only the name read back from the running thread is cut.
    EXPECT_EQ(thread.name(), c.name);
    ASSERT_TRUE(thread.Start());
    // Run writes reader.name on the other thread without a lock, so Join has to come before the
    // name is read.
    thread.Join();
    EXPECT_TRUE(thread.HasBeenJoined());
    EXPECT_EQ(reader.name, c.expected);
  }
}

TEST(ThreadTest, DelegateSimpleThreadDestroyedWithoutJoinWaitsForItsRun) {
  class Blocking : public DelegateSimpleThread::Delegate {
   public:
    void Run() override {
      started.Signal();
      release.Wait();
      finished = true;
    }
    WaitableEvent started{false, false};
    WaitableEvent release{false, false};
    std::atomic<bool> finished{false};
  } delegate;
  {
    // The delegate lives outside this block because the thread's destructor still waits for its
    // Run. Release is signalled before the block ends, or Run and the destructor would both wait
    // without end.
    DelegateSimpleThread thread(&delegate, "restore thread");
    ASSERT_TRUE(thread.Start());
    delegate.started.Wait();
    delegate.release.Signal();
  }
  EXPECT_TRUE(delegate.finished.load());
}

TEST(SleeperTest, PlatformThreadSleepGoesThroughTheInstalledSleeper) {
  TestSleeper sleeper;
  {
    ScopedSleeperOverride override_sleeper(&sleeper);
    PlatformThread::Sleep(TimeDelta::FromSeconds(1));
    PlatformThread::Sleep(TimeDelta::FromMilliseconds(5));
  }
  EXPECT_EQ(sleeper.sleeps(),
            (std::vector<TimeDelta>{TimeDelta::FromSeconds(1), TimeDelta::FromMilliseconds(5)}));
  EXPECT_EQ(sleeper.total_slept(), TimeDelta::FromMilliseconds(1005));
  // Leaving the block must take the test sleeper out of use, since later sleeps would otherwise
  // reach an object local to this test.
  EXPECT_NE(PlatformThread::GetSleeper(), &sleeper);
}

TEST(SleeperTest, SleepUnlessEndsWhenItsEventIsSignalled) {
  // A day's pause on the real sleeper ends at the signal.
  WaitableEvent wake(WaitableEvent::ResetPolicy::MANUAL,
                     WaitableEvent::InitialState::NOT_SIGNALED);
  // Lets the test give up after 30 seconds, where a plain join could last the whole day if the
  // signal were missed.
  WaitableEvent ended(WaitableEvent::ResetPolicy::MANUAL,
                      WaitableEvent::InitialState::NOT_SIGNALED);
  std::atomic<bool> woken{false};
  std::thread sleeper([&] {
    woken = PlatformThread::SleepUnless(TimeDelta::FromDays(1), &wake);
    ended.Signal();
  });
  // The signal may come before or after the thread begins its pause. The event is manual and stays
  // signalled, so both orders end the pause.
  wake.Signal();
  const bool in_time = ended.TimedWait(TimeDelta::FromSeconds(30));
  EXPECT_TRUE(in_time);
  if (!in_time)
    sleeper.detach();
  else
    sleeper.join();
  EXPECT_TRUE(woken.load());
  // A signalled event, or none, with a test sleeper: the pause is recorded.
  TestSleeper test_sleeper;
  ScopedSleeperOverride override_sleeper(&test_sleeper);
  // wake is still signalled, so this returns true at once and its 2 seconds are not recorded. With
  // no event the pause runs its course, returns false, and its 3 seconds are the only entry.
  EXPECT_TRUE(PlatformThread::SleepUnless(TimeDelta::FromSeconds(2), &wake));
  EXPECT_FALSE(PlatformThread::SleepUnless(TimeDelta::FromSeconds(3), nullptr));
  EXPECT_EQ(test_sleeper.sleeps(), (std::vector<TimeDelta>{TimeDelta::FromSeconds(3)}));
}

}  // namespace
}  // namespace base
