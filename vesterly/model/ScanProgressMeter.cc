#include "model/ScanProgressMeter.h"

#include <chrono>
#include <climits>

#include "base/synchronization/waitable_event.h"

namespace {

int64_t SteadyNow() {
  const auto since = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100;
}

}  // namespace

ScanProgressMeter::ScanProgressMeter(const ScanProgressCallback& callback, const Clock& clock)
    : callback_(callback), clock_(clock ? clock : Clock(SteadyNow)), start_(clock_()) {}

int64_t ScanProgressMeter::Now() const { return clock_(); }

void ScanProgressMeter::AddPaused(int64_t duration) {
  if (duration > 0) paused_ += duration;
}

int ScanProgressMeter::SecondsLeft(double done, double total, int64_t running) {
  const double elapsed = static_cast<double>(running) / 10000000.0;
  if (elapsed <= 0 || done <= 0 || total <= done) return 0;
  const double rate = done / elapsed;
  const double left = (total - done) / rate;
  if (left <= 0) return 0;
  return left >= INT_MAX ? INT_MAX : static_cast<int>(left);
}

void ScanProgressMeter::Update(double done, double total) {
  const double percent = total > 0 ? done * 100.0 / total : 0.0;
  if (percent - lastSent_ < kStep) return;
  Send(percent, SecondsLeft(done, total, Now() - start_ - paused_));
}

void ScanProgressMeter::End(double finalPercent, double reachedPercent) {
  if (reachedPercent - lastSent_ >= kStep) Send(reachedPercent, 0);
  if (sentAny_ && lastSent_ == finalPercent && lastSeconds_ == 0) return;
  Send(finalPercent, 0);
}

void ScanProgressMeter::Send(double percent, int seconds) {
  lastSent_ = percent;
  lastSeconds_ = seconds;
  sentAny_ = true;
  if (callback_) callback_(percent, seconds);
}

void PassScanPauseGate(base::WaitableEvent* gate, ScanProgressMeter* meter,
                       const std::function<void(base::WaitableEvent*)>& wait) {
  if (!gate) return;
  // An open gate is passed without reading the clock.
  const bool open = gate->IsSignaled();  // takes the signal
  const bool timed = !open && meter;
  const int64_t since = timed ? meter->Now() : 0;
  if (wait) {
    if (open) gate->Signal();
    wait(gate);
  } else {
    if (!open) gate->Wait();
    gate->Signal();
  }
  if (timed) meter->AddPaused(meter->Now() - since);
}
