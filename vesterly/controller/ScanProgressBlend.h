#ifndef VESTERLY_CONTROLLER_SCANPROGRESSBLEND_H_
#define VESTERLY_CONTROLLER_SCANPROGRESSBLEND_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>

#include "model/ScanProgressMeter.h"

// The progress the scanning page shows for one volume: the reader's percent
// and time left, with the found files still waiting to be shown counted in.
// They are shown at a fixed pace; while showing them takes longer than the
// reading left, the time left is theirs, the percent no more than the share
// of the time the reader has run, and it moves on towards 100 at the rate
// their time left gives, so that it never stands still while files come.
// Never more than kMost before the reader has ended and every file has been
// shown. Any thread.
class ScanProgressBlend {
 public:
  using Clock = ScanProgressMeter::Clock;
  static constexpr double kMost = 100.0 - 0.01;

  // |pace|: the seconds each waiting file takes to be shown. |clock| empty:
  // the steady clock.
  ScanProgressBlend(double pace, Clock clock);

  // A volume's reading begins: nothing shown yet, the time runs from now.
  void Begin();
  // What the reader told: its percent and seconds left (-1: not known yet);
  // 100 is told only at its end.
  void Reading(double percent, int seconds);
  // The reader has ended; what it told last stands once no file waits.
  void ReaderEnded();
  // Files found and not shown yet.
  void Waiting(size_t files);
  // The scan is paused from now until Resume: not running time.
  void Hold();
  void Resume();

  // What to show now; false when it is what was shown last, and before the
  // reader has told anything.
  bool Next(double* percent, int* seconds);

 private:
  // Running seconds since Begin; |lock_| held.
  double Running() const;

  const double pace_;
  Clock clock_;
  mutable std::mutex lock_;
  RunningTime running_;
  double reading_ = 0;
  int readingSeconds_ = -1;
  bool ended_ = false;
  size_t waiting_ = 0;
  double shown_ = 0;
  int shownSeconds_ = -1;
  bool sentAny_ = false;
  bool told_ = false;    // the reader has told its progress
  double shownAt_ = -1;  // running seconds at the last send (-1: none)
  // The time the reader had run by its own rate, and when that was.
  double readerRun_ = 0;
  double readerRunAt_ = -1;
};

#endif  // VESTERLY_CONTROLLER_SCANPROGRESSBLEND_H_
