#ifndef BASE_THREADING_SLEEPER_H_
#define BASE_THREADING_SLEEPER_H_

#include "base/time/time.h"

namespace base {

// What PlatformThread::Sleep pauses through. Tests install their own so that
// program code that paces itself never waits for real.
class Sleeper {
 public:
  virtual ~Sleeper() = default;
  virtual void Sleep(TimeDelta duration) = 0;
};

// Sleeps for real.
class RealSleeper : public Sleeper {
 public:
  static RealSleeper* GetInstance();
  void Sleep(TimeDelta duration) override;
};

}  // namespace base

#endif  // BASE_THREADING_SLEEPER_H_
