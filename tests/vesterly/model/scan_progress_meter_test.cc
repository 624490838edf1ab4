// The percent and time left that a scan sends: the step between sends, the
// estimate from the running rate, pauses left out, 100 only at the end, and
// the estimate read from another thread through the board.
#include "model/ScanProgressMeter.h"

#include <climits>
#include <memory>
#include <utility>
#include <vector>

#include "base/synchronization/waitable_event.h"
#include "gtest/gtest.h"

namespace {

constexpr int64_t kSecond = 10000000;

TEST(ScanProgressMeterTest, SecondsLeftFromTheRunningRate) {
  struct Case {
    double done, total;
    int64_t running;
    int seconds;
  } cases[] = {
      {16, 32, 1 * kSecond, 1},     // 16 a second, 16 left
      {1, 4, 10 * kSecond, 30},     // a quarter in ten seconds
      {1, 3, 1 * kSecond, 2},       // exactly two more
      {2, 3, 1 * kSecond, 0},       // half a second, cut down
      {0, 10, 5 * kSecond, -1},     // no rate yet
      {5, 10, 0, -1},               // no time yet
      {5, 10, kSecond - 1, -1},     // too short a time for a rate
      {5, 10, -kSecond, -1},        // a clock that went back
      {10, 10, 0, 0},               // done at once
      {10, 10, 5 * kSecond, 0},     // done
      {12, 10, 5 * kSecond, 0},     // past the end
      {1, 1e12, kSecond, INT_MAX},  // more than an int holds
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.done << "/" << c.total << " in " << c.running);
    EXPECT_EQ(c.seconds, ScanProgressMeter::SecondsLeft(c.done, c.total, c.running));
  }
}

TEST(ScanProgressMeterTest, SendsEachGrowthOfAStepAndEndsOnce) {
  int64_t now = 0;
  std::vector<std::pair<double, int>> sent;
  ScanProgressMeter meter([&](double p, int s) { sent.emplace_back(p, s); }, [&] { return now; });
  now = 2 * kSecond;
  meter.Update(0.00009, 1);  // below a step: nothing
  meter.Update(0.0001, 1);   // 0.01%
  meter.Update(0.00015, 1);  // 0.005% more: nothing
  meter.Update(0.0001, 1);   // back: nothing
  now = 10 * kSecond;
  meter.Update(0.5, 1);
  meter.Update(3, 6);  // the same share: nothing
  meter.End();
  meter.End();  // 100 is sent once
  const std::vector<std::pair<double, int>> expected = {
      {0.01, 19998}, {50, 10}, {100, 0}};
  ASSERT_EQ(expected.size(), sent.size());
  for (size_t i = 0; i < sent.size(); ++i) {
    EXPECT_DOUBLE_EQ(expected[i].first, sent[i].first) << i;
    EXPECT_EQ(expected[i].second, sent[i].second) << i;
  }
}

TEST(ScanProgressMeterTest, EndSendsThePercentReachedThenTheFinalOne) {
  struct Case {
    double reached, final;
    std::vector<std::pair<double, int>> sent;
  } cases[] = {
      {40, 100, {{40, 0}, {100, 0}}},
      {0, 100, {{100, 0}}},
      {0, 0, {{0, 0}}},  // nothing to scan: 0 once
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reached);
    std::vector<std::pair<double, int>> sent;
    ScanProgressMeter meter([&](double p, int s) { sent.emplace_back(p, s); }, [] { return 0; });
    meter.End(c.final, c.reached);
    EXPECT_EQ(c.sent, sent);
  }
}

TEST(ScanProgressMeterTest, TimeHeldAtAClosedGateIsNotRunningTime) {
  int64_t now = 0;
  std::vector<std::pair<double, int>> sent;
  ScanProgressMeter meter([&](double p, int s) { sent.emplace_back(p, s); }, [&] { return now; });
  base::WaitableEvent gate(false, true);
  int waits = 0;
  auto hold = [&](base::WaitableEvent* e) {
    ++waits;
    if (waits == 2) {
      // Closed: an hour passes before it opens.
      now += 3600 * kSecond;
      e->Signal();
    }
  };
  // (Looking at the automatic gate takes its signal; it is given back.)
  now = kSecond;
  PassScanPauseGate(&gate, &meter, hold);  // open: nothing held
  EXPECT_TRUE(gate.IsSignaled());
  PassScanPauseGate(&gate, &meter, hold);
  EXPECT_TRUE(gate.IsSignaled());
  gate.Signal();
  now += kSecond;
  // Two seconds of running time for a quarter: six left.
  meter.Update(1, 4);
  ASSERT_EQ(1u, sent.size());
  EXPECT_EQ(std::make_pair(25.0, 6), sent[0]);
  EXPECT_EQ(2, waits);
  // No gate, or no meter: passed without a wait or a reading.
  PassScanPauseGate(nullptr, &meter, hold);
  PassScanPauseGate(&gate, nullptr, nullptr);
  EXPECT_TRUE(gate.IsSignaled());
  EXPECT_EQ(2, waits);
}

TEST(ScanProgressMeterTest, OnlyTheEndSendsOneHundred) {
  struct Case {
    double done, total;
    std::vector<std::pair<double, int>> sent;
  } cases[] = {
      // All done before the scan has ended: just short of 100, then 100.
      {10, 10, {{ScanProgressMeter::kMostBeforeEnd, 0}, {100, 0}}},
      {12, 10, {{ScanProgressMeter::kMostBeforeEnd, 0}, {100, 0}}},
      {5, 10, {{50, 1}, {100, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.done);
    int64_t now = 0;
    std::vector<std::pair<double, int>> sent;
    ScanProgressMeter meter([&](double p, int s) { sent.emplace_back(p, s); },
                            [&] { return now; });
    now = kSecond;
    meter.Update(c.done, c.total);
    meter.End();
    EXPECT_EQ(c.sent, sent);
  }
}

// What Resend sends, or nothing.
std::vector<std::pair<double, int>> Resent(ScanProgressMeter* meter) {
  std::vector<std::pair<double, int>> sent;
  const bool any = meter->Resend([&](double p, int s) { sent.emplace_back(p, s); });
  EXPECT_EQ(any, !sent.empty());
  return sent;
}

TEST(ScanProgressMeterTest, ResendFollowsTheRateWhileNothingIsSent) {
  using Sent = std::vector<std::pair<double, int>>;
  int64_t now = 0;
  int sends = 0;
  ScanProgressMeter meter([&](double, int) { ++sends; }, [&] { return now; });
  EXPECT_EQ(Sent{}, Resent(&meter));  // nothing sent yet
  now = 2 * kSecond;
  meter.Update(1, 10);  // 10% in two seconds: 18 left
  ASSERT_EQ(1, sends);
  struct Step {
    int64_t at;
    bool held;
    int seconds;
  } steps[] = {
      {2 * kSecond, false, 18},
      {3 * kSecond, false, 27},  // stuck for a second: the rate has fallen
      {4 * kSecond, false, 36},
      {4 * kSecond, true, 36},   // held at the gate from here
      {60 * kSecond, true, 36},  // time held is no running time
      {60 * kSecond, false, 36},
      {61 * kSecond, false, 45},
  };
  bool held = false;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.at);
    now = step.at;
    if (step.held && !held) meter.HoldTiming();
    if (!step.held && held) meter.ResumeTiming();
    held = step.held;
    EXPECT_EQ((Sent{{10, step.seconds}}), Resent(&meter));
  }
  EXPECT_EQ(1, sends);  // the meter's own callback is not called
  meter.End();
  EXPECT_EQ(Sent{}, Resent(&meter));  // ended
}

TEST(ScanProgressMeterTest, NothingIsResentWhileASendIsUnderWay) {
  std::vector<std::pair<double, int>> resent;
  ScanProgressMeter* self = nullptr;
  ScanProgressMeter meter(
      [&](double, int) {
        EXPECT_FALSE(self->Resend([&](double p, int s) { resent.emplace_back(p, s); }));
      },
      [] { return kSecond; });
  self = &meter;
  meter.Update(1, 2);
  meter.End();
  EXPECT_TRUE(resent.empty());
}

TEST(ScanProgressMeterTest, TheBoardShowsTheMeterMadeOnItsThreadWhileItLives) {
  int64_t now = 0;
  ScanProgressBoard board;
  std::vector<std::pair<double, int>> sent;
  auto resend = [&] { return board.Resend([&](double p, int s) { sent.emplace_back(p, s); }); };
  ScanProgressMeter before(nullptr, [&] { return now; });
  now = kSecond;
  before.Update(1, 4);
  EXPECT_FALSE(resend());  // made before the board was up
  {
    ScanProgressBoard::Scope up(&board);
    auto meter = std::make_unique<ScanProgressMeter>(nullptr, [&] { return now; });
    EXPECT_FALSE(resend());  // nothing sent yet
    now = 2 * kSecond;
    meter->Update(1, 2);
    EXPECT_TRUE(resend());
    meter.reset();
    EXPECT_FALSE(resend());  // gone
  }
  ScanProgressMeter after(nullptr, [&] { return now; });
  after.Update(1, 2);
  EXPECT_FALSE(resend());  // the board is down
  EXPECT_EQ((std::vector<std::pair<double, int>>{{50, 1}}), sent);
}

}  // namespace
