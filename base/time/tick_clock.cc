/*
 * Supplies TimeTicks::Now() behind the TickClock interface, through one shared instance without
 * state.
 */
#include "base/time/tick_clock.h"

namespace base {

const DefaultTickClock* DefaultTickClock::GetInstance() {
  static const DefaultTickClock clock;
  return &clock;
}

TimeTicks DefaultTickClock::NowTicks() const { return TimeTicks::Now(); }

}  // namespace base
