#ifndef TESTS_VESTERLY_WINDOWS_SCAN_PROGRESS_RECORDER_H_
#define TESTS_VESTERLY_WINDOWS_SCAN_PROGRESS_RECORDER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "result_window_fixture.h"

namespace windows_test {

// One progress text of the scanning page as it was shown, or a found file
// as it reached the page (|file| set, the text fields those of the last
// progress shown).
struct ShownProgress {
  int64_t ms = 0;  // on the test clock, from the scan's start
  int bar = 0;
  std::string percent;   // "38%"
  std::string timeLeft;  // "01:02:05"
  bool file = false;

  int PercentValue() const { return std::stoi(percent); }
  int Seconds() const;
};

// How a recorded scan is paced on the test clock, which the readers measure
// their rate on: each progress report holds the scan until |msPerReport| has
// passed, as if its work up to the next one took that long; the reading of
// the clock numbered |stallAtReading| (from 1; 0: none) holds it for
// |stallMs|, as a read that takes long would. A reader reads its clock when
// it starts and before each progress report.
struct ProgressPace {
  int64_t msPerReport = 250;
  int stallAtReading = 0;
  int64_t stallMs = 0;
};

// The main window over the machine of ResultWindowTest (a subclass may make
// its own): scans volume D: through the windows and records every progress
// text the scanning page shows, whichever reader the volume gets.
class ScanProgressRecordTest : public ResultWindowTest {
 protected:
  // Runs a quick scan (a deep scan with |deep|) of D: to its end, paced as
  // |pace|; what the page showed, in order.
  std::vector<ShownProgress> RecordScan(bool deep, const ProgressPace& pace);

  // The percent shown never falls, never grows by more than |maxStep| points
  // from one text to the next (nor to 100% at the end), and reaches 100%;
  // 100% is shown only once every file has come.
  static void ExpectSteadyToOneHundredAtTheEnd(const std::vector<ShownProgress>& shown,
                                               int maxStep = 100);
  // Over a stall of |pace| at a percent that leaves more than is done, the
  // time left shown grows at each second, as the measured rate falls.
  void ExpectTimeLeftFollowsTheRate(const std::vector<ShownProgress>& shown,
                                    const ProgressPace& pace);

  // The test clock when the stalled reading came (-1: none yet).
  int64_t stallStartMs_ = -1;
};

}  // namespace windows_test

#endif  // TESTS_VESTERLY_WINDOWS_SCAN_PROGRESS_RECORDER_H_
