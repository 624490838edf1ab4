#ifndef BASE_TEST_SIMPLE_TEST_TICK_CLOCK_H_
#define BASE_TEST_SIMPLE_TEST_TICK_CLOCK_H_

#include <mutex>

#include "base/time/tick_clock.h"

namespace base {

// A clock that moves only when told to. Starts at a non-null point.
class SimpleTestTickClock : public TickClock {
 public:
  SimpleTestTickClock();
  TimeTicks NowTicks() const override;
  void Advance(TimeDelta delta);
  void SetNowTicks(TimeTicks ticks);

 private:
  mutable std::mutex lock_;
  TimeTicks now_;
};

}  // namespace base

#endif  // BASE_TEST_SIMPLE_TEST_TICK_CLOCK_H_
