/*
 * Tests an event that threads signal and wait for, first its state on a single thread, then waits
 * across threads, then time limits. A manual event stays signalled until Reset, while an automatic
 * one is used up by the first wait or successful test. The limits tried run from negative to
 * nearly the largest TimeDelta.
 */
#include "base/synchronization/waitable_event.h"

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace base {
namespace {

using RP = WaitableEvent::ResetPolicy;
using IS = WaitableEvent::InitialState;

TEST(WaitableEventTest, StateAfterEachStep) {
  // S = Signal, R = Reset, 1/0 = IsSignaled expected true/false.
  struct Case {
    RP policy;
    IS initial;
    const char* steps;
  };
  const Case cases[] = {
      {RP::MANUAL, IS::NOT_SIGNALED, "0S11R0"},
      {RP::MANUAL, IS::SIGNALED, "11R0S1"},
      // An automatic event lets one test pass per signal; signals do not add up.
      {RP::AUTOMATIC, IS::NOT_SIGNALED, "0S10SS10"},
      {RP::AUTOMATIC, IS::SIGNALED, "10"},
      {RP::AUTOMATIC, IS::NOT_SIGNALED, "SR0"},
  };
  for (const Case& c : cases) {
    WaitableEvent event(c.policy, c.initial);
    // A digit step is itself a call to IsSignaled, which uses up an automatic event's signal. In
    // "0S10" the 1 consumes it and the 0 then finds nothing.
    for (const char* p = c.steps; *p; ++p) {
      if (*p == 'S')
        event.Signal();
      else if (*p == 'R')
        event.Reset();
      else
        EXPECT_EQ(event.IsSignaled(), *p == '1') << c.steps << " at " << (p - c.steps);
    }
  }
}

TEST(WaitableEventTest, SignalBeforeWaitIsNotLost) {
  for (RP policy : {RP::MANUAL, RP::AUTOMATIC}) {
    WaitableEvent event(policy, IS::NOT_SIGNALED);
    std::thread signaller([&] { event.Signal(); });
    signaller.join();  // the signal is certainly before the wait
    event.Wait();      // must not block
    // The wait has consumed the automatic event's signal, while the manual event is still set.
    EXPECT_EQ(event.IsSignaled(), policy == RP::MANUAL);
  }
}

TEST(WaitableEventTest, ManualEventReleasesEveryWaiter) {
  WaitableEvent event(RP::MANUAL, IS::NOT_SIGNALED);
  std::atomic<int> passed{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 4; ++i)
    waiters.emplace_back([&] {
      event.Wait();
      ++passed;
    });
  // Some threads may not have reached Wait yet. The event stays set, so late ones pass as well.
  event.Signal();
  for (auto& t : waiters)
    t.join();
  EXPECT_EQ(passed.load(), 4);
  EXPECT_TRUE(event.IsSignaled());
}

TEST(WaitableEventTest, TimedWaitOnAnUnsignalledEventTimesOut) {
  WaitableEvent event(RP::MANUAL, IS::NOT_SIGNALED);
  EXPECT_FALSE(event.TimedWait(TimeDelta()));
  // A limit of zero or less means no waiting, not an endless wait.
  EXPECT_FALSE(event.TimedWait(TimeDelta::FromMilliseconds(-5)));
  EXPECT_FALSE(event.TimedWait(TimeDelta::FromMicroseconds(1)));
}

TEST(WaitableEventTest, HugeTimedWaitWaitsForTheSignal) {
  // A million days is 8.64e19 ns, more than a signed 64-bit count can hold. A deadline computed
  // without care would wrap into the past, and the wait could end before the signal.
  for (TimeDelta huge : {TimeDelta::FromDays(1000000), TimeDelta::Max() - TimeDelta::FromSeconds(1)}) {
    WaitableEvent event(RP::AUTOMATIC, IS::NOT_SIGNALED);
    std::thread signaller([&] { event.Signal(); });
    EXPECT_TRUE(event.TimedWait(huge));
    signaller.join();
  }
}

}  // namespace
}  // namespace base
