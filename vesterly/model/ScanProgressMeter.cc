/*
 * Turns the work done by a scan into percent and seconds left, and sends them through a callback.
 * The scan's thread drives a meter with Update and End, while another thread can ask a board for
 * the last percent again. A thread-local pointer, set by a Scope, tells a new meter which board to
 * join, so the Scope must be in place before the meter is made. Time spent at a closed pause gate
 * is taken out of the rate.
 */
#include "model/ScanProgressMeter.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <mutex>

#include "base/synchronization/waitable_event.h"

namespace {

thread_local ScanProgressBoard* t_board = nullptr;

}  // namespace

// static
int64_t RunningTime::SteadyNow() {
  const auto since = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100;
}

// running_ takes its start from clock_, so clock_ has to stay declared before it.
ScanProgressMeter::ScanProgressMeter(const ScanProgressCallback& callback, const Clock& clock)
    : callback_(callback),
      clock_(clock ? clock : Clock(RunningTime::SteadyNow)),
      board_(ScanProgressBoard::Current()),
      running_(clock_()) {
  if (board_) board_->Attach(this);
}

ScanProgressMeter::~ScanProgressMeter() {
  if (board_) board_->Detach(this);
}

int64_t ScanProgressMeter::Now() const { return clock_(); }

void ScanProgressMeter::HoldTiming() {
  const int64_t now = Now();
  base::AutoLock hold(lock_);
  running_.Hold(now);
}

void ScanProgressMeter::ResumeTiming() {
  const int64_t now = Now();
  base::AutoLock hold(lock_);
  running_.Resume(now);
}

// With 25 of 100 units done after 50000000 ticks, which is 5 seconds, the rate is 5 units a second
// and the remaining 75 take 15 seconds.
int ScanProgressMeter::SecondsLeft(double done, double total, int64_t running) {
  if (total > 0 && done >= total) return 0;
  if (running < kRateKnownAfter || done <= 0) return kUnknownSecondsLeft;
  const double elapsed = static_cast<double>(running) / 10000000.0;
  const double rate = done / elapsed;
  const double left = (total - done) / rate;
  if (left <= 0) return 0;
  return left >= INT_MAX ? INT_MAX : static_cast<int>(left);
}

void ScanProgressMeter::Update(double done, double total) {
  const double percent = std::min(total > 0 ? done * 100.0 / total : 0.0, kMostBeforeEnd);
  if (percent - lastSent_ < kStep) return;  // only this thread writes it
  // The clock is read only for a send.
  const int64_t now = Now();
  base::AutoLock hold(lock_);
  Send(percent, SecondsLeft(done, total, running_.At(now)));
}

void ScanProgressMeter::End(double finalPercent, double reachedPercent) {
  reachedPercent = std::min(reachedPercent, kMostBeforeEnd);
  base::AutoLock hold(lock_);
  ended_ = true;
  // If reachedPercent is sent here, finalPercent still follows, even when both are equal.
  if (reachedPercent - lastSent_ >= kStep)
    Send(reachedPercent, 0);
  else if (sentAny_ && lastSent_ == finalPercent && lastSeconds_ == 0)
    return;
  Send(finalPercent, 0);
}

bool ScanProgressMeter::Resend(const ScanProgressCallback& to) {
  // A send under way is newer than anything to be sent here.
  if (!lock_.Try()) return false;
  std::lock_guard<base::Lock> hold(lock_, std::adopt_lock);
  if (!sentAny_ || ended_) return false;
  // The last percent stands in for the work done out of 100, so the estimate needs no unit counts.
  if (to) to(lastSent_, SecondsLeft(lastSent_, 100.0, running_.At(Now())));
  return true;
}

void ScanProgressMeter::Send(double percent, int seconds) {
  lastSent_ = percent;
  lastSeconds_ = seconds;
  sentAny_ = true;
  if (callback_) callback_(percent, seconds);
}

ScanProgressBoard::Scope::Scope(ScanProgressBoard* board) : previous_(t_board) {
  t_board = board;
}

ScanProgressBoard::Scope::~Scope() { t_board = previous_; }

ScanProgressBoard* ScanProgressBoard::Current() { return t_board; }

void ScanProgressBoard::Attach(ScanProgressMeter* meter) {
  base::AutoLock hold(lock_);
  meter_ = meter;
}

void ScanProgressBoard::Detach(ScanProgressMeter* meter) {
  base::AutoLock hold(lock_);
  if (meter_ == meter) meter_ = nullptr;
}

bool ScanProgressBoard::Resend(const ScanProgressCallback& to) {
  // The lock is kept during the call, so a meter being destroyed waits in Detach until its resend
  // has returned.
  base::AutoLock hold(lock_);
  return meter_ && meter_->Resend(to);
}

void PassScanPauseGate(base::WaitableEvent* gate, ScanProgressMeter* meter,
                       const std::function<void(base::WaitableEvent*)>& wait) {
  if (!gate) return;
  // An open gate is passed without reading the clock.
  const bool open = gate->IsSignaled();  // takes the signal
  const bool timed = !open && meter;
  if (timed) meter->HoldTiming();
  if (wait) {
    // IsSignaled has consumed the signal of an open gate, so it is given back before wait looks
    // for it.
    if (open) gate->Signal();
    wait(gate);
  } else {
    if (!open) gate->Wait();
    gate->Signal();
  }
  if (timed) meter->ResumeTiming();
}
