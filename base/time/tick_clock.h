#ifndef BASE_TIME_TICK_CLOCK_H_
#define BASE_TIME_TICK_CLOCK_H_

#include "base/time/time.h"

namespace base {

// A source of monotonic time; implementations are thread-safe.
class TickClock {
 public:
  virtual ~TickClock() = default;
  virtual TimeTicks NowTicks() const = 0;
};

// The real monotonic clock.
class DefaultTickClock : public TickClock {
 public:
  static const DefaultTickClock* GetInstance();
  TimeTicks NowTicks() const override;
};

}  // namespace base

#endif  // BASE_TIME_TICK_CLOCK_H_
