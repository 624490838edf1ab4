#ifndef VESTERLY_MODEL_SCANPROGRESSMETER_H_
#define VESTERLY_MODEL_SCANPROGRESSMETER_H_

#include <cstdint>
#include <functional>

#include "base/synchronization/lock.h"
#include "model/AbstractFileSystemModeler.h"

namespace base {
class WaitableEvent;
}

class ScanProgressBoard;

// The running time of a scan: the time since its start, less the time it was
// held (at a closed pause gate). Times in 100 ns units; not locked.
class RunningTime {
 public:
  // The steady clock, in 100 ns units from any fixed origin.
  static int64_t SteadyNow();

  // Started at |start|.
  explicit RunningTime(int64_t start = 0) : start_(start) {}
  void Start(int64_t now) { *this = RunningTime(now); }
  // Held from |now| until Resume.
  void Hold(int64_t now) {
    if (heldSince_ < 0) heldSince_ = now;
  }
  void Resume(int64_t now) {
    if (heldSince_ < 0) return;
    if (now > heldSince_) paused_ += now - heldSince_;
    heldSince_ = -1;
  }
  // Running time up to |now|.
  int64_t At(int64_t now) const {
    const int64_t held = heldSince_ >= 0 && now > heldSince_ ? now - heldSince_ : 0;
    return now - start_ - paused_ - held;
  }

 private:
  int64_t start_ = 0;
  int64_t paused_ = 0;
  int64_t heldSince_ = -1;  // -1: not held
};

// The progress of one volume's scan as the page shows it: the percent done
// and the seconds left, estimated from the rate so far once the scan has run
// long enough for a rate to be known. A new percent is sent
// once it has grown by kStep since the last one sent; 100 is sent only at
// the end. The rate is measured on running time only: time spent paused is
// left out. A meter made on a thread that has a board up is on that board
// for its lifetime, where another thread can have it resend its percent
// with the time left estimated anew.
class ScanProgressMeter {
 public:
  // Now in 100 ns units, from any fixed origin.
  using Clock = std::function<int64_t()>;
  static constexpr double kStep = 0.01;
  // The most a scan that has not ended sends.
  static constexpr double kMostBeforeEnd = 100.0 - kStep;

  // Notes the start time. |callback| may be empty; |clock| empty: the steady
  // clock.
  ScanProgressMeter(const ScanProgressCallback& callback, const Clock& clock);
  ~ScanProgressMeter();
  ScanProgressMeter(const ScanProgressMeter&) = delete;
  ScanProgressMeter& operator=(const ScanProgressMeter&) = delete;

  // |done| units of |total| are done (0 percent when |total| is 0).
  void Update(double done, double total);
  // At the scan's end (also a stopped one): sends |reachedPercent| with 0
  // seconds when it has grown by a step, then |finalPercent| with 0 seconds
  // unless that was just sent.
  void End(double finalPercent = 100.0, double reachedPercent = 0.0);

  // Any thread: sends |to| the percent last sent and the seconds left at
  // the rate measured up to now, in order with the meter's own sends. False
  // (nothing sent) before the first send, after the end and while a send of
  // the meter's own is under way.
  bool Resend(const ScanProgressCallback& to);

  int64_t Now() const;
  // The scan is held (at a closed pause gate) from now until ResumeTiming:
  // that time is not running time.
  void HoldTiming();
  void ResumeTiming();

  // The seconds left while no rate is known yet.
  static constexpr int kUnknownSecondsLeft = -1;
  // Running time (100 ns units) before the rate so far tells the time left.
  static constexpr int64_t kRateKnownAfter = 10000000;

  // The seconds left after |done| of |total| units in |running| (100 ns
  // units) of running time: kUnknownSecondsLeft before kRateKnownAfter or
  // while nothing is done yet; 0 once all is done.
  static int SecondsLeft(double done, double total, int64_t running);

 private:
  // |lock_| held.
  void Send(double percent, int seconds);

  ScanProgressCallback callback_;
  Clock clock_;
  ScanProgressBoard* board_;
  // Held over each send (the callback too) and guards the fields below,
  // which Resend reads from other threads.
  base::Lock lock_;
  RunningTime running_;  // guarded by lock_
  double lastSent_ = 0.0;
  bool sentAny_ = false;
  bool ended_ = false;
  int lastSeconds_ = 0;
};

// Where another thread finds the progress of the scan that runs now: the
// meter made on a thread while the board is up there.
class ScanProgressBoard {
 public:
  // Puts |board| up on the calling thread for the scope's lifetime.
  class Scope {
   public:
    explicit Scope(ScanProgressBoard* board);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    ScanProgressBoard* previous_;
  };

  ScanProgressBoard() = default;
  ScanProgressBoard(const ScanProgressBoard&) = delete;
  ScanProgressBoard& operator=(const ScanProgressBoard&) = delete;

  // Any thread: ScanProgressMeter::Resend of the meter on the board now;
  // false when there is none.
  bool Resend(const ScanProgressCallback& to);

 private:
  friend class ScanProgressMeter;
  static ScanProgressBoard* Current();
  void Attach(ScanProgressMeter* meter);
  void Detach(ScanProgressMeter* meter);

  base::Lock lock_;
  ScanProgressMeter* meter_ = nullptr;  // guarded by lock_
};

// Passes a scan's pause gate: takes its signal and gives it back, waiting
// while it is closed; the time a closed gate holds the scan is left out of
// |meter|'s running time (|meter| may be null). |wait|, when set, stands in
// for the wait and the giving back (tests).
void PassScanPauseGate(base::WaitableEvent* gate, ScanProgressMeter* meter,
                       const std::function<void(base::WaitableEvent*)>& wait);

#endif  // VESTERLY_MODEL_SCANPROGRESSMETER_H_
