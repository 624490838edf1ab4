#include "base/synchronization/condition_variable.h"

#include <chrono>

namespace base {

void ConditionVariable::Wait() {
  std::unique_lock<std::mutex> held(lock_->mutex_, std::adopt_lock);
  cv_.wait(held);
  held.release();
}

void ConditionVariable::TimedWait(TimeDelta max_time) {
  std::unique_lock<std::mutex> held(lock_->mutex_, std::adopt_lock);
  // At most a day per call (callers re-test their condition anyway), so that
  // a huge delta cannot overflow the clock's arithmetic.
  const TimeDelta kLongest = TimeDelta::FromDays(1);
  const TimeDelta wait = max_time < kLongest ? max_time : kLongest;
  cv_.wait_for(held, std::chrono::microseconds(wait.InMicroseconds()));
  held.release();
}

}  // namespace base
