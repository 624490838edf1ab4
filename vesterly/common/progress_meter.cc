/*
 * Turns amounts of work into a percentage and limits how often it is shown: Begin must set a total
 * first, then Update returns true only for growth of at least 0.01 points.
 */
#include "common/progress_meter.h"

void ProgressMeter::Reset() { *this = ProgressMeter(); }

bool ProgressMeter::Begin(uint64_t total) {
  if (total == 0) return false;
  total_ = total;
  base_ = end_;
  scale_ = (100.0 - base_) / 100.0;
  end_ = 100.0;
  current_ = 0;
  percent_ = 0;
  lastReported_ = 0;
  return true;
}

bool ProgressMeter::Update(uint64_t done) {
  if (done == current_ || total_ == 0) return false;
  percent_ = static_cast<double>(done) * 100.0 / static_cast<double>(total_) * scale_;
  current_ = done;
  if (percent_ - lastReported_ >= 0.01) {
    lastReported_ = percent_;
    return true;
  }
  return false;
}
