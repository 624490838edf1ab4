#include "base/synchronization/waitable_event.h"

#include <chrono>

namespace base {

WaitableEvent::WaitableEvent(ResetPolicy reset_policy, InitialState initial_state)
    : manual_reset_(reset_policy == ResetPolicy::MANUAL),
      signaled_(initial_state == InitialState::SIGNALED) {}

WaitableEvent::WaitableEvent(bool manual_reset, bool initially_signaled)
    : manual_reset_(manual_reset), signaled_(initially_signaled) {}

WaitableEvent::~WaitableEvent() = default;

void WaitableEvent::Signal() {
  std::lock_guard<std::mutex> hold(mutex_);
  signaled_ = true;
  if (manual_reset_)
    cv_.notify_all();
  else
    cv_.notify_one();
}

void WaitableEvent::Reset() {
  std::lock_guard<std::mutex> hold(mutex_);
  signaled_ = false;
}

void WaitableEvent::Wait() {
  std::unique_lock<std::mutex> hold(mutex_);
  cv_.wait(hold, [this] { return signaled_; });
  if (!manual_reset_)
    signaled_ = false;
}

bool WaitableEvent::TimedWait(TimeDelta wait_delta) {
  std::unique_lock<std::mutex> hold(mutex_);
  if (!signaled_ && wait_delta > TimeDelta()) {
    if (wait_delta.is_max()) {
      cv_.wait(hold, [this] { return signaled_; });
    } else {
      // Waited in slices of at most a day, so that a huge delta cannot
      // overflow the clock's arithmetic and return at once.
      const TimeDelta kSlice = TimeDelta::FromDays(1);
      const TimeTicks deadline_base = TimeTicks::Now();
      TimeDelta remaining = wait_delta;
      while (!signaled_ && remaining > TimeDelta()) {
        TimeDelta slice = remaining < kSlice ? remaining : kSlice;
        cv_.wait_for(hold, std::chrono::microseconds(slice.InMicroseconds()),
                     [this] { return signaled_; });
        remaining = wait_delta - (TimeTicks::Now() - deadline_base);
      }
    }
  }
  if (!signaled_)
    return false;
  if (!manual_reset_)
    signaled_ = false;
  return true;
}

bool WaitableEvent::IsSignaled() { return TimedWait(TimeDelta()); }

}  // namespace base
