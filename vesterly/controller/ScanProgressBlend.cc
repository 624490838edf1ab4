#include "controller/ScanProgressBlend.h"

#include <algorithm>
#include <climits>
#include <cmath>

ScanProgressBlend::ScanProgressBlend(double pace, Clock clock)
    : pace_(pace), clock_(clock ? std::move(clock) : Clock(RunningTime::SteadyNow)) {}

void ScanProgressBlend::Begin() {
  const int64_t now = clock_();
  std::lock_guard<std::mutex> hold(lock_);
  running_.Start(now);
  reading_ = 0;
  readingSeconds_ = -1;
  ended_ = false;
  waiting_ = 0;
  shown_ = 0;
  shownSeconds_ = -1;
  sentAny_ = false;
  told_ = false;
  shownAt_ = -1;
  readerRun_ = 0;
  readerRunAt_ = -1;
}

void ScanProgressBlend::Reading(double percent, int seconds) {
  std::lock_guard<std::mutex> hold(lock_);
  reading_ = percent;
  readingSeconds_ = seconds;
  told_ = true;
  if (percent > 0 && percent < 100 && seconds > 0) {
    readerRun_ = percent / (100.0 - percent) * seconds;
    readerRunAt_ = Running();
  }
  // A reader tells 100 only at its end.
  if (percent >= 100) ended_ = true;
}

void ScanProgressBlend::ReaderEnded() {
  std::lock_guard<std::mutex> hold(lock_);
  ended_ = true;
}

void ScanProgressBlend::Waiting(size_t files) {
  std::lock_guard<std::mutex> hold(lock_);
  waiting_ = files;
}

void ScanProgressBlend::Hold() {
  const int64_t now = clock_();
  std::lock_guard<std::mutex> hold(lock_);
  running_.Hold(now);
}

void ScanProgressBlend::Resume() {
  const int64_t now = clock_();
  std::lock_guard<std::mutex> hold(lock_);
  running_.Resume(now);
}

double ScanProgressBlend::Running() const {
  return static_cast<double>(std::max<int64_t>(0, running_.At(clock_()))) / 1e7;
}

bool ScanProgressBlend::Next(double* percent, int* seconds) {
  std::lock_guard<std::mutex> hold(lock_);
  if (!told_) return false;
  const double now = Running();
  const double readLeft = ended_ ? 0.0 : readingSeconds_;
  const double postLeft = waiting_ * pace_;
  double shown;
  int left;
  if (waiting_ == 0 && ended_) {
    // The reader's last word.
    shown = reading_;
    left = readingSeconds_;
  } else if (readLeft < 0) {
    // The reader's rate is not known yet: the files waiting take at least
    // their time, so no more than the share of the time run.
    const double byTime = postLeft > 0 ? 100.0 * now / (now + postLeft) : 100.0;
    shown = std::min(std::max(shown_, std::min(reading_, byTime)), kMost);
    left = -1;
  } else if (postLeft <= readLeft) {
    // The reading takes longer than showing what waits: the reader's own,
    // never falling, and never 0 seconds while work remains.
    shown = std::min(std::max(shown_, reading_), kMost);
    left = std::max(readingSeconds_, 1);
  } else {
    // The files waiting take longer: no more than the share of the time
    // run, and on towards the end at the rate their time left gives.
    // The time run as the reader's rate told it, and on by the clock since
    // (the two agree but for rounding; the reader's stands).
    const double run = readerRunAt_ >= 0 ? readerRun_ + (now - readerRunAt_) : now;
    const double byTime = 100.0 * run / (run + postLeft);
    const double step = shownAt_ >= 0 ? now - shownAt_ : 0.0;
    const double onward =
        step > 0 ? shown_ + (kMost - shown_) * step / (postLeft + step) : shown_;
    const double read = ended_ ? 100.0 : reading_;
    shown = std::min(std::max({shown_, std::min(read, byTime), onward}), kMost);
    left = static_cast<int>(std::min<double>(INT_MAX, std::max(1.0, std::ceil(postLeft))));
  }
  if (sentAny_ && shown - shown_ < 0.01 && left == shownSeconds_) return false;
  shownAt_ = now;
  sentAny_ = true;
  shown_ = shown;
  shownSeconds_ = left;
  *percent = shown;
  *seconds = left;
  return true;
}
