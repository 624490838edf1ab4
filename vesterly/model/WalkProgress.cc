#include "model/WalkProgress.h"

#include <algorithm>

#include "model/ScanProgressMeter.h"

void WalkProgress::Walking(const WalkShare& share) {
  walkingTo_ = share.start + share.size;
  if (inSpan_) {
    spanWalked_ = std::max(spanWalked_, (share.start - span_.start) / span_.size);
    TellSpan();
  } else {
    walked_ = std::max(walked_, share.start);
  }
  Tell();
}

void WalkProgress::ClustersRead(uint64_t cluster, uint64_t count) {
  read_ += count;
  if (inSpan_) {
    if (cluster + count > spanFirst_)
      spanReached_ = std::max(spanReached_, std::min(cluster + count, spanEnd_) - spanFirst_);
    TellSpan();
  }
  Tell();
}

void WalkProgress::TellSpan() {
  // A half by the share walked, a quarter by how far the walk has reached
  // and a quarter by what it has read: each cluster at most twice, once
  // looked at for the folder's next cluster and once as a file's data.
  const double length = static_cast<double>(spanEnd_ - spanFirst_);
  const double reached = static_cast<double>(spanReached_) / length;
  const double read = std::min(1.0, static_cast<double>(read_ - spanReadBefore_) / (2 * length));
  const double done = spanWalked_ / 2 + (reached + read) / 4;
  walked_ = std::max(walked_, span_.start + span_.size * done);
}

void WalkProgress::FileFound() {
  ++files_;
  Tell();
}

void WalkProgress::SetWorkAhead(uint64_t clusters, uint64_t files) {
  workAhead_ = clusters + files * fileWork_;
  Tell();
}

bool WalkProgress::BeginSpan(const WalkShare& share, uint64_t first, uint64_t end) {
  if (inSpan_ || end <= first || share.size <= 0) return false;
  inSpan_ = true;
  span_ = share;
  spanFirst_ = first;
  spanEnd_ = end;
  spanReached_ = 0;
  spanWalked_ = 0.0;
  spanReadBefore_ = read_;
  return true;
}

void WalkProgress::EndSpan() { inSpan_ = false; }

void WalkProgress::Tell() {
  if (!meter_) return;
  double done = walked_;
  if (workAhead_ > 0)
    done = std::min(walkingTo_, static_cast<double>(work()) / static_cast<double>(workAhead_));
  meter_->Update(done, 1.0);
}
