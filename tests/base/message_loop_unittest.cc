/*
 * Drives a message loop through its task queue, delayed tasks, nesting, shutdown and native
 * events. Tasks go in through the loop itself or through its task runner, which other threads may
 * hold and which can outlive the loop. They run on the thread that calls Run or RunUntilIdle. The
 * timing tests replace the loop's clock with one that moves only when advanced, so they do not
 * wait. The native event test feeds a fake source, polled through an eventfd, into a dispatcher
 * whose false result ends the run.
 */
#include "base/message_loop/message_loop.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/run_loop.h"
#include "base/test/simple_test_tick_clock.h"
#include "base/timer/timer.h"

namespace base {
namespace {

TEST(MessageLoopTest, PostedTasksRunInFifoOrder) {
  MessageLoopForUI loop;
  std::vector<int> order;
  for (int i = 0; i < 50; ++i)
    loop.PostTask(FROM_HERE, [&order, i] { order.push_back(i); });
  // A task posted by a task runs after those already queued.
  loop.PostTask([&] { loop.PostTask([&] { order.push_back(100); }); });
  // Queued before the loop starts, so it precedes 100, which joins the queue only when the task
  // above runs. The order is 0 to 50, then 100.
  loop.PostTask([&] { order.push_back(50); });
  loop.RunUntilIdle();
  ASSERT_EQ(order.size(), 52u);
  for (int i = 0; i <= 50; ++i)
    EXPECT_EQ(order[i], i);
  EXPECT_EQ(order.back(), 100);
}

TEST(MessageLoopTest, TasksPostedFromManyThreadsAllArriveInPerThreadOrder) {
  MessageLoop loop;
  constexpr int kThreads = 8;
  constexpr int kPerThread = 2000;
  // One list for each posting thread. The tasks that fill them all run on the loop's thread, so
  // the lists need no lock.
  std::vector<std::vector<int>> seen(kThreads);
  auto runner = loop.task_runner();
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([runner, &seen, t] {
      for (int i = 0; i < kPerThread; ++i)
        EXPECT_TRUE(runner->PostTask([&seen, t, i] { seen[t].push_back(i); }));
    });
  }
  std::atomic<int> done{0};
  // Joins the eight posters before it posts the quit, which puts the quit task behind all 16000
  // others. Posting it earlier could end the loop with numbers still missing.
  std::thread quitter([&] {
    for (auto& th : threads)
      th.join();
    runner->PostTask([&] { done = 1; MessageLoop::current()->QuitWhenIdle(); });
  });
  loop.Run();  // blocks until the quitter's task arrives (eventfd wake-up)
  quitter.join();
  EXPECT_EQ(done.load(), 1);
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(seen[t].size(), static_cast<size_t>(kPerThread));
    for (int i = 0; i < kPerThread; ++i)
      ASSERT_EQ(seen[t][i], i);
  }
}

TEST(MessageLoopTest, DelayedTasksRunByTheLoopsClock) {
  MessageLoop loop;
  SimpleTestTickClock clock;
  loop.SetTickClock(&clock);
  std::vector<std::string> ran;
  // The due times are 200, 100 and 200 ms, posted out of order on purpose. At 99 ms none is due,
  // at 100 ms only a1 runs, and the jump of five seconds releases the other two. Tasks with equal
  // due times keep their posting order, so b2 precedes b2'.
  loop.PostDelayedTask(FROM_HERE, [&] { ran.push_back("b2"); }, TimeDelta::FromMilliseconds(200));
  loop.PostDelayedTask(FROM_HERE, [&] { ran.push_back("a1"); }, TimeDelta::FromMilliseconds(100));
  loop.PostDelayedTask(FROM_HERE, [&] { ran.push_back("b2'"); }, TimeDelta::FromMilliseconds(200));
  loop.PostTask([&] { ran.push_back("now"); });
  loop.RunUntilIdle();
  EXPECT_EQ(ran, (std::vector<std::string>{"now"}));
  clock.Advance(TimeDelta::FromMilliseconds(99));
  loop.RunUntilIdle();
  EXPECT_EQ(ran.size(), 1u);
  clock.Advance(TimeDelta::FromMilliseconds(1));
  loop.RunUntilIdle();
  EXPECT_EQ(ran, (std::vector<std::string>{"now", "a1"}));
  clock.Advance(TimeDelta::FromSeconds(5));
  loop.RunUntilIdle();
  EXPECT_EQ(ran, (std::vector<std::string>{"now", "a1", "b2", "b2'"}));
}

TEST(MessageLoopTest, NestedLoopRunsPostedTasksAndTimers) {
  MessageLoopForUI loop;
  SimpleTestTickClock clock;
  loop.SetTickClock(&clock);
  std::vector<std::string> events;
  RepeatingTimer timer;
  // The outer task stays on the stack while the nested loop serves the same queue. "posted" moves
  // the clock to one second, which makes the timer due, but "in nested" was already queued and
  // goes first. The first tick advances the clock by another second, and the second tick quits.
  // Only then does the outer task go on and post "after", which runs in the outer loop.
  loop.PostTask([&] {
    RunLoop nested;
    int ticks = 0;
    timer.Start(FROM_HERE, TimeDelta::FromSeconds(1), [&] {
      events.push_back("tick");
      // The clock is not advanced on the second tick, so the timer does not come due again once
      // nested and ticks are gone.
      if (++ticks == 2)
        nested.Quit();
      else
        clock.Advance(TimeDelta::FromSeconds(1));
    });
    loop.PostTask([&] {
      events.push_back("posted");
      clock.Advance(TimeDelta::FromSeconds(1));
    });
    loop.PostTask([&] {
      EXPECT_TRUE(loop.IsNested());
      events.push_back("in nested");
    });
    EXPECT_FALSE(loop.IsNested());
    nested.Run();
    events.push_back("nested ended");
    loop.PostTask([&] {
      EXPECT_FALSE(loop.IsNested());
      events.push_back("after");
    });
  });
  loop.RunUntilIdle();
  EXPECT_EQ(events, (std::vector<std::string>{"posted", "in nested", "tick", "tick", "nested ended",
                                              "after"}));
}

TEST(MessageLoopTest, PostAfterTheLoopEndedIsDroppedAndReportsFalse) {
  std::shared_ptr<SingleThreadTaskRunner> runner;
  auto witness = std::make_shared<int>(0);
  bool ran = false;
  {
    MessageLoop loop;
    runner = loop.task_runner();
    // Pending at destruction: dropped, and its bound state released.
    EXPECT_TRUE(runner->PostTask([witness, &ran] { ran = true; }));
  }
  // Only the local pointer is left, which proves that the dropped task was destroyed together with
  // its captured copy.
  EXPECT_EQ(witness.use_count(), 1);
  EXPECT_FALSE(runner->PostTask([&ran] { ran = true; }));
  EXPECT_FALSE(runner->PostDelayedTask([&ran] { ran = true; }, TimeDelta::FromSeconds(1)));
  EXPECT_FALSE(runner->BelongsToCurrentThread());
  EXPECT_FALSE(ran);
}

TEST(MessageLoopTest, WorkerPostingWhileTheLoopIsDestroyedDoesNotCrash) {
  std::atomic<bool> refused{false};
  std::atomic<int> accepted{0};
  // Declared outside the block so that it can be joined after the loop is gone. The worker stops
  // only when a post is refused, and that needs the loop's destruction; a join inside the block
  // would never return.
  std::thread worker;
  {
    MessageLoop loop;
    auto runner = loop.task_runner();
    worker = std::thread([runner, &refused, &accepted] {
      while (runner->PostTask([] {}))
        ++accepted;
      refused = true;
    });
    // The loop goes while the worker is in the middle of posting.
    while (accepted.load() < 100) {
    }
  }
  worker.join();
  EXPECT_TRUE(refused.load());
}

TEST(MessageLoopTest, QuitEndsAfterTheCurrentTaskQuitWhenIdleAfterReadyWork) {
  struct Case {
    bool when_idle;
    std::vector<int> expected;
  };
  // Quit leaves 2 and 3 unrun, while QuitWhenIdle lets both finish because they were already
  // queued. Each row has its own loop, so leftovers do not reach the next one.
  for (const Case& c : {Case{false, {1}}, Case{true, {1, 2, 3}}}) {
    MessageLoop loop;
    std::vector<int> ran;
    loop.PostTask([&] {
      ran.push_back(1);
      if (c.when_idle)
        loop.QuitWhenIdle();
      else
        loop.Quit();
    });
    loop.PostTask([&] { ran.push_back(2); });
    loop.PostTask([&] { ran.push_back(3); });
    loop.Run();
    EXPECT_EQ(ran, c.expected) << "when_idle=" << c.when_idle;
  }
}

TEST(MessageLoopTest, ThrowingTaskIsLoggedAndTheLoopGoesOn) {
  MessageLoop loop;
  bool after = false;
  // If the loop let the exception through, it would leave RunUntilIdle and end the test before the
  // second task ran.
  loop.PostTask([] { throw std::runtime_error("Error decrypting"); });
  loop.PostTask([&] { after = true; });
  loop.RunUntilIdle();
  EXPECT_TRUE(after);
}

TEST(MessageLoopTest, RunLoopQuitBeforeRunReturnsAtOnce) {
  MessageLoop loop;
  bool ran = false;
  loop.PostTask([&] { ran = true; });
  RunLoop run_loop;
  // The quit is remembered, so the Run that follows returns without taking a task. The posted task
  // is not lost: it stays in the loop's queue for RunUntilIdle.
  run_loop.Quit();
  run_loop.Run();
  EXPECT_FALSE(ran);
  loop.RunUntilIdle();
  EXPECT_TRUE(ran);
}

// A window-system stand-in: events queued by any thread, an eventfd to poll.
class FakeEventSource : public NativeEventSource {
 public:
  // Non-blocking, so that the read in DispatchEvents returns at once even when no wake-up is
  // waiting.
  FakeEventSource() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
  ~FakeEventSource() override { close(fd_); }

  // The events arrive together, with one wake-up.
  void Push(std::initializer_list<int> events) {
    {
      std::lock_guard<std::mutex> hold(lock_);
      events_.insert(events_.end(), events);
    }
    // Written after the events are in the queue, so a loop woken by it finds them there.
    uint64_t one = 1;
    ASSERT_EQ(write(fd_, &one, sizeof(one)), static_cast<ssize_t>(sizeof(one)));
  }

  int GetFd() override { return fd_; }
  bool HasPendingEvents() override {
    std::lock_guard<std::mutex> hold(lock_);
    return !events_.empty();
  }
  bool DispatchEvents(MessagePumpDispatcher* dispatcher) override {
    // Reading resets the eventfd's counter, without which the descriptor would stay readable and
    // keep waking the loop. The count itself is not used; the queue tells how many events there
    // are.
    uint64_t count;
    (void)!read(fd_, &count, sizeof(count));
    while (true) {
      int event;
      {
        // Held only while one event is taken out. The mutex is not recursive, so a handler that
        // called Push during Dispatch would deadlock if the lock were still held.
        std::lock_guard<std::mutex> hold(lock_);
        if (events_.empty())
          return true;
        event = events_.front();
        events_.pop_front();
      }
      // Points to a local variable, so the event is valid only during Dispatch; the recorder
      // copies the number out.
      void* native = &event;
      if (dispatcher && !dispatcher->Dispatch(native))
        return false;
    }
  }

 private:
  int fd_;
  std::mutex lock_;
  std::deque<int> events_;
};

class RecordingDispatcher : public MessagePumpDispatcher {
 public:
  bool Dispatch(const NativeEvent& event) override {
    int value = *static_cast<int*>(event);
    seen.push_back(value);
    // May be empty, and calling an empty std::function throws.
    if (on_event)
      on_event(value);
    return value != 0;  // event 0 plays the quit message
  }
  std::vector<int> seen;
  std::function<void(int)> on_event;
};

TEST(MessageLoopTest, NativeEventsReachTheDispatcherAndFalseEndsTheLoop) {
  MessageLoopForUI loop;
  ASSERT_EQ(MessageLoopForUI::current(), &loop);
  FakeEventSource source;
  loop.SetNativeEventSource(&source);
  RecordingDispatcher dispatcher;
  std::vector<std::string> tasks;
  // Events from another thread wake the blocked loop through the fd. A task
  // posted while event 1 is handled is queued when the quit event (0) comes
  // in the same batch: the quit ends the loop before it.
  dispatcher.on_event = [&](int value) {
    if (value == 1)
      loop.PostTask([&] { tasks.push_back("posted before the quit"); });
  };
  std::thread window_system;
  loop.PostTask([&] {
    tasks.push_back("task");
    // Started from within a task, so the loop is already running when the events are pushed.
    window_system = std::thread([&] { source.Push({1, 2, 0}); });
  });
  RunLoop run_loop(&dispatcher);
  run_loop.Run();
  window_system.join();
  EXPECT_EQ(dispatcher.seen, (std::vector<int>{1, 2, 0}));
  EXPECT_EQ(tasks, (std::vector<std::string>{"task"}));
  // The task stays queued for the next run.
  dispatcher.on_event = nullptr;
  loop.RunUntilIdle();
  EXPECT_EQ(tasks, (std::vector<std::string>{"task", "posted before the quit"}));
  // The source is declared after the loop and so is destroyed before it; the loop must let go of
  // the pointer first.
  loop.SetNativeEventSource(nullptr);
}

}  // namespace
}  // namespace base
