#include "base/test/simple_test_tick_clock.h"

namespace base {

SimpleTestTickClock::SimpleTestTickClock()
    : now_(TimeTicks::FromInternalValue(1000000)) {}

TimeTicks SimpleTestTickClock::NowTicks() const {
  std::lock_guard<std::mutex> hold(lock_);
  return now_;
}

void SimpleTestTickClock::Advance(TimeDelta delta) {
  std::lock_guard<std::mutex> hold(lock_);
  now_ += delta;
}

void SimpleTestTickClock::SetNowTicks(TimeTicks ticks) {
  std::lock_guard<std::mutex> hold(lock_);
  now_ = ticks;
}

}  // namespace base
