#ifndef BASE_SYNCHRONIZATION_WAITABLE_EVENT_H_
#define BASE_SYNCHRONIZATION_WAITABLE_EVENT_H_

#include <condition_variable>
#include <mutex>

#include "base/time/time.h"

namespace base {

// An event that threads wait on. A manual-reset event stays signalled until
// Reset(); an automatic-reset event lets exactly one waiter pass per Signal()
// and is reset by that pass. A Signal() that comes before the Wait() is kept:
// the wait passes at once.
class WaitableEvent {
 public:
  enum class ResetPolicy { MANUAL, AUTOMATIC };
  enum class InitialState { SIGNALED, NOT_SIGNALED };

  WaitableEvent(ResetPolicy reset_policy, InitialState initial_state);
  WaitableEvent(bool manual_reset, bool initially_signaled);
  WaitableEvent(const WaitableEvent&) = delete;
  WaitableEvent& operator=(const WaitableEvent&) = delete;
  ~WaitableEvent();

  void Signal();
  void Reset();
  // Blocks until signalled.
  void Wait();
  // Blocks at most |wait_delta| (real time); true when the event was
  // signalled. A zero or negative delta only tests it.
  bool TimedWait(TimeDelta wait_delta);
  // Tests the event without blocking. On an automatic-reset event a true
  // result consumes the signal, as a passing wait does.
  bool IsSignaled();

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  const bool manual_reset_;
  bool signaled_;
};

}  // namespace base

#endif  // BASE_SYNCHRONIZATION_WAITABLE_EVENT_H_
