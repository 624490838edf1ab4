/*
 * Runs timers on a message loop whose time comes from a test clock, so no test waits in real time.
 * Each test starts a timer, moves the clock with Step, and counts how often the task ran. Together
 * they cover periods, restarts, changes made from inside the running task, and destruction with a
 * run still pending.
 */
#include "base/timer/timer.h"

#include <memory>

#include <gtest/gtest.h>

#include "base/message_loop/message_loop.h"
#include "base/test/simple_test_tick_clock.h"

namespace base {
namespace {

class TimerTest : public ::testing::Test {
 protected:
  TimerTest() { loop_.SetTickClock(&clock_); }
  // Moves the clock first and then runs what has become due. Advancing alone would fire nothing,
  // because tasks run only inside the loop.
  void Step(int64_t ms) {
    clock_.Advance(TimeDelta::FromMilliseconds(ms));
    loop_.RunUntilIdle();
  }

  MessageLoopForUI loop_;
  SimpleTestTickClock clock_;
};

TEST_F(TimerTest, RepeatingTimerFiresOncePerPeriodOnTheTestClock) {
  RepeatingTimer timer;
  int fired = 0;
  timer.Start(FROM_HERE, TimeDelta::FromMilliseconds(500), [&] { ++fired; });
  EXPECT_TRUE(timer.IsRunning());
  struct StepCase {
    int64_t advance_ms;
    int expected_total;
  };
  // The clock stands at 0, 499, 500, 750, 1000, 1500, 1999 and 2000 ms after these steps, so the
  // timer fires on reaching 500, 1000, 1500 and 2000.
  const StepCase steps[] = {{0, 0}, {499, 0}, {1, 1}, {250, 1}, {250, 2}, {500, 3}, {499, 3}, {1, 4}};
  for (const StepCase& s : steps) {
    Step(s.advance_ms);
    EXPECT_EQ(fired, s.expected_total) << "after advancing " << s.advance_ms << " ms";
  }
  timer.Stop();
  EXPECT_FALSE(timer.IsRunning());
  Step(5000);
  EXPECT_EQ(fired, 4);
}

TEST_F(TimerTest, OneShotTimerFiresOnceAndResetRestartsIt) {
  OneShotTimer timer;
  int fired = 0;
  timer.Start(TimeDelta::FromSeconds(1), [&] { ++fired; });
  Step(1000);
  EXPECT_EQ(fired, 1);
  EXPECT_FALSE(timer.IsRunning());
  Step(5000);
  EXPECT_EQ(fired, 1);
  // Reset works on a timer that has already fired: it reuses the delay and task given to Start, so
  // the next run is a full second away.
  timer.Reset();
  EXPECT_TRUE(timer.IsRunning());
  Step(999);
  EXPECT_EQ(fired, 1);
  Step(1);
  EXPECT_EQ(fired, 2);
}

TEST_F(TimerTest, ResetPostponesAPendingRun) {
  RepeatingTimer timer;
  int fired = 0;
  timer.Start(TimeDelta::FromSeconds(2), [&] { ++fired; });
  Step(1500);
  // Called at 1.5 s, this moves the run from 2 s to 3.5 s. At 3 s nothing has fired; the last 500
  // ms bring it.
  timer.Reset();
  Step(1500);
  EXPECT_EQ(fired, 0);
  Step(500);
  EXPECT_EQ(fired, 1);
}

TEST_F(TimerTest, RestartReplacesThePendingRunAndTask) {
  RepeatingTimer timer;
  int first = 0, second = 0;
  timer.Start(TimeDelta::FromSeconds(1), [&] { ++first; });
  // Drops the first task's run, due at 1 s, and counts 3 s from now.
  timer.Start(TimeDelta::FromSeconds(3), [&] { ++second; });
  Step(1000);
  Step(1000);
  EXPECT_EQ(first, 0);
  Step(1000);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(timer.GetCurrentDelay(), TimeDelta::FromSeconds(3));
}

TEST_F(TimerTest, TaskMayStopOrDeleteItsTimer) {
  auto timer = std::make_unique<RepeatingTimer>();
  int fired = 0;
  timer->Start(TimeDelta::FromSeconds(1), [&] {
    ++fired;
    // The timer is destroyed while its own task is running, so the code that runs the task must
    // not touch the timer once the task returns.
    timer.reset();
  });
  Step(1000);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(timer, nullptr);
  Step(5000);
  EXPECT_EQ(fired, 1);

  RepeatingTimer stopping;
  int stopped_fired = 0;
  stopping.Start(TimeDelta::FromSeconds(1), [&] {
    ++stopped_fired;
    stopping.Stop();
  });
  Step(1000);
  Step(1000);
  EXPECT_EQ(stopped_fired, 1);
}

struct Receiver {
  void OnTick() { ++ticks; }
  int ticks = 0;
};

TEST_F(TimerTest, StartsWithAReceiverMethod) {
  Receiver receiver;
  RepeatingTimer timer;
  // The timer is handed only a pointer to the receiver, which is declared first and so outlives
  // it.
  timer.Start(FROM_HERE, TimeDelta::FromMilliseconds(500), &receiver, &Receiver::OnTick);
  Step(500);
  Step(500);
  EXPECT_EQ(receiver.ticks, 2);
}

TEST_F(TimerTest, DestroyedTimerNeverFires) {
  int fired = 0;
  {
    OneShotTimer timer;
    // The run due at 1 s is still pending when the block ends, and destruction has to cancel it.
    timer.Start(TimeDelta::FromSeconds(1), [&] { ++fired; });
  }
  Step(2000);
  EXPECT_EQ(fired, 0);
}

}  // namespace
}  // namespace base
