#include "base/test/test_sleeper.h"

#include "base/test/simple_test_tick_clock.h"

namespace base {

TestSleeper::TestSleeper(SimpleTestTickClock* clock) : clock_(clock) {}

void TestSleeper::Sleep(TimeDelta duration) {
  std::function<void(TimeDelta)> hook;
  {
    std::lock_guard<std::mutex> hold(lock_);
    sleeps_.push_back(duration);
    hook = hook_;
  }
  if (clock_)
    clock_->Advance(duration);
  if (hook)
    hook(duration);
}

void TestSleeper::set_hook(std::function<void(TimeDelta)> hook) {
  std::lock_guard<std::mutex> hold(lock_);
  hook_ = std::move(hook);
}

std::vector<TimeDelta> TestSleeper::sleeps() const {
  std::lock_guard<std::mutex> hold(lock_);
  return sleeps_;
}

size_t TestSleeper::sleep_count() const {
  std::lock_guard<std::mutex> hold(lock_);
  return sleeps_.size();
}

TimeDelta TestSleeper::total_slept() const {
  std::lock_guard<std::mutex> hold(lock_);
  TimeDelta total;
  for (TimeDelta d : sleeps_)
    total += d;
  return total;
}

}  // namespace base
