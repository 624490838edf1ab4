#ifndef BASE_TEST_TEST_SLEEPER_H_
#define BASE_TEST_TEST_SLEEPER_H_

#include <functional>
#include <mutex>
#include <vector>

#include "base/threading/sleeper.h"

namespace base {

class SimpleTestTickClock;

// A sleeper that returns at once. It records every sleep, advances an optional
// test clock by the duration, and calls an optional hook (on the sleeping
// thread), which lets a test act or block at a pacing point.
class TestSleeper : public Sleeper {
 public:
  explicit TestSleeper(SimpleTestTickClock* clock = nullptr);

  void Sleep(TimeDelta duration) override;

  void set_hook(std::function<void(TimeDelta)> hook);
  std::vector<TimeDelta> sleeps() const;
  size_t sleep_count() const;
  TimeDelta total_slept() const;

 private:
  SimpleTestTickClock* clock_;
  mutable std::mutex lock_;
  std::function<void(TimeDelta)> hook_;
  std::vector<TimeDelta> sleeps_;
};

}  // namespace base

#endif  // BASE_TEST_TEST_SLEEPER_H_
