#ifndef BASE_TIMER_TIMER_H_
#define BASE_TIMER_TIMER_H_

#include <memory>

#include "base/callback.h"
#include "base/location.h"
#include "base/time/time.h"

namespace base {

class SingleThreadTaskRunner;

// Runs a task after a delay on the message loop of the thread that started
// it, timed by that loop's clock. Use a timer on one thread only; destroying
// or stopping it cancels the pending run. The task may stop, restart or
// delete its timer.
class TimerBase {
 public:
  TimerBase(const TimerBase&) = delete;
  TimerBase& operator=(const TimerBase&) = delete;
  virtual ~TimerBase();

  // Starts (or restarts) the timer. Does nothing on a thread without a loop.
  void Start(const Location& from_here, TimeDelta delay, Closure task);
  void Start(TimeDelta delay, Closure task) { Start(Location(), delay, std::move(task)); }
  template <class Receiver>
  void Start(const Location& from_here, TimeDelta delay, Receiver* receiver,
             void (Receiver::*method)()) {
    Start(from_here, delay, [receiver, method] { (receiver->*method)(); });
  }

  void Stop();
  bool IsRunning() const { return running_; }
  // Restarts the wait with the last delay and task (after Stop too).
  void Reset();
  TimeDelta GetCurrentDelay() const { return delay_; }

 protected:
  explicit TimerBase(bool repeating) : repeating_(repeating) {}

 private:
  void Schedule();
  void Fire();

  const bool repeating_;
  bool running_ = false;
  TimeDelta delay_;
  Closure task_;
  Location from_here_;
  std::shared_ptr<SingleThreadTaskRunner> runner_;
  // Identifies the pending run; a new one replaces it, Stop drops it.
  std::shared_ptr<TimerBase*> token_;
};

// Runs its task once per Start (or Reset).
class OneShotTimer : public TimerBase {
 public:
  OneShotTimer() : TimerBase(false) {}
};

// Runs its task every |delay| until stopped; the next run is counted from the
// time of the previous one.
class RepeatingTimer : public TimerBase {
 public:
  RepeatingTimer() : TimerBase(true) {}
};

}  // namespace base

#endif  // BASE_TIMER_TIMER_H_
