/*
 * Measures an interval as the difference between two tick readings, the second frozen by Stop.
 */
#include "common/stopwatch.h"

#include "base/time/tick_clock.h"

Stopwatch::Stopwatch(const base::TickClock* clock)
    : clock_(clock ? clock : base::DefaultTickClock::GetInstance()) {
  Start();
}

// Ticks are microseconds: 1.5 s reads 1,500,000, becomes 15,000,000 units here and 1.5 again after
// the division by 1e7.
int64_t Stopwatch::Now() const { return clock_->NowTicks().ToInternalValue() * 10; }

void Stopwatch::Start() {
  stopped_ = false;
  start_ = Now();
  end_ = start_;
}

double Stopwatch::Stop() {
  stopped_ = true;
  end_ = Now();
  return static_cast<double>(end_ - start_) / 1e7;
}

double Stopwatch::Elapsed() {
  if (!stopped_) end_ = Now();
  return static_cast<double>(end_ - start_) / 1e7;
}
