#ifndef VESTERLY_MODEL_SCANPROGRESSMETER_H_
#define VESTERLY_MODEL_SCANPROGRESSMETER_H_

#include <cstdint>
#include <functional>

#include "model/AbstractFileSystemModeler.h"

namespace base {
class WaitableEvent;
}

// The progress of one volume's scan as the page shows it: the percent done
// and the seconds left, estimated from the rate so far. A new percent is sent
// once it has grown by kStep since the last one sent. The rate is measured on
// running time only: time spent paused is left out.
class ScanProgressMeter {
 public:
  // Now in 100 ns units, from any fixed origin.
  using Clock = std::function<int64_t()>;
  static constexpr double kStep = 0.01;

  // Notes the start time. |callback| may be empty; |clock| empty: the steady
  // clock.
  ScanProgressMeter(const ScanProgressCallback& callback, const Clock& clock);

  // |done| units of |total| are done (0 percent when |total| is 0).
  void Update(double done, double total);
  // At the scan's end (also a stopped one): sends |reachedPercent| with 0
  // seconds when it has grown by a step, then |finalPercent| with 0 seconds
  // unless that was just sent.
  void End(double finalPercent = 100.0, double reachedPercent = 0.0);

  int64_t Now() const;
  // Leaves |duration| (100 ns units) out of the running time.
  void AddPaused(int64_t duration);

  // The seconds left after |done| of |total| units in |running| (100 ns
  // units) of running time; 0 while nothing is done yet.
  static int SecondsLeft(double done, double total, int64_t running);

 private:
  void Send(double percent, int seconds);

  ScanProgressCallback callback_;
  Clock clock_;
  int64_t start_ = 0;
  int64_t paused_ = 0;
  double lastSent_ = 0.0;
  bool sentAny_ = false;
  int lastSeconds_ = 0;
};

// Passes a scan's pause gate: takes its signal and gives it back, waiting
// while it is closed; the time a closed gate holds the scan is left out of
// |meter|'s running time (|meter| may be null). |wait|, when set, stands in
// for the wait and the giving back (tests).
void PassScanPauseGate(base::WaitableEvent* gate, ScanProgressMeter* meter,
                       const std::function<void(base::WaitableEvent*)>& wait);

#endif  // VESTERLY_MODEL_SCANPROGRESSMETER_H_
