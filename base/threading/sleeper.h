#ifndef BASE_THREADING_SLEEPER_H_
#define BASE_THREADING_SLEEPER_H_

#include "base/time/time.h"

namespace base {

class WaitableEvent;

// What PlatformThread::Sleep pauses through. Tests install their own so that
// program code that paces itself never waits for real.
class Sleeper {
 public:
  virtual ~Sleeper() = default;
  virtual void Sleep(TimeDelta duration) = 0;
  // Like Sleep, but ends early once |wake| (a manual-reset event, may be
  // null) is signalled; true when it was. This form only tests |wake| before
  // and after its Sleep.
  virtual bool SleepUnless(TimeDelta duration, WaitableEvent* wake);
};

// Sleeps for real.
class RealSleeper : public Sleeper {
 public:
  static RealSleeper* GetInstance();
  void Sleep(TimeDelta duration) override;
  // Waits on |wake| itself, so a signal ends the pause at once.
  bool SleepUnless(TimeDelta duration, WaitableEvent* wake) override;
};

}  // namespace base

#endif  // BASE_THREADING_SLEEPER_H_
