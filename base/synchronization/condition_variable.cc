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
  cv_.wait_for(held, std::chrono::microseconds(max_time.InMicroseconds()));
  held.release();
}

}  // namespace base
