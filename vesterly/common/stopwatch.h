#ifndef COMMON_STOPWATCH_H_
#define COMMON_STOPWATCH_H_

#include <stdint.h>

namespace base {
class TickClock;
}

// Measures elapsed time on the monotonic clock, in 100-nanosecond units
// inside. Starts running when made.
class Stopwatch {
 public:
  // |clock| (tests) must outlive the stopwatch; null means the real clock.
  explicit Stopwatch(const base::TickClock* clock = nullptr);

  void Start();
  // Stops and returns the elapsed seconds.
  double Stop();
  // The elapsed seconds; while running, up to now.
  double Elapsed();

 private:
  int64_t Now() const;

  const base::TickClock* clock_;
  bool stopped_ = false;
  int64_t start_ = 0;
  int64_t end_ = 0;
};

#endif  // COMMON_STOPWATCH_H_
