#ifndef COMMON_PROGRESS_METER_H_
#define COMMON_PROGRESS_METER_H_

#include <stdint.h>

// A percentage of work done in phases, telling when it has changed enough
// (0.01 percentage points) to be worth showing again.
class ProgressMeter {
 public:
  // All fields 0.
  void Reset();
  // Starts a phase of |total| units that covers the rest up to 100 percent.
  // Nothing happens for a total of 0; returns whether the total is not 0.
  bool Begin(uint64_t total);
  // Takes the amount done; true when the percentage grew by 0.01 or more
  // since the last change worth showing. False for the same amount again
  // and before a phase began.
  bool Update(uint64_t done);

  double Percent() const { return percent_; }

 private:
  uint64_t total_ = 0;
  uint64_t current_ = 0;
  double percent_ = 0;
  double lastReported_ = 0;
  double base_ = 0;
  double scale_ = 0;
  double end_ = 0;
};

#endif  // COMMON_PROGRESS_METER_H_
