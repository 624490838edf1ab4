/*
 * Runs a whole scan through the real windows on a clock the test moves by hand, records the
 * progress text and bar after each event, and checks the record. The scan thread blocks in the
 * pacer after a progress report or at the stalling clock reading. The UI thread meanwhile polls
 * the pacer, lets the window show what was posted, moves the clock on and only then releases the
 * scan. The recorder stands in as the scan's observer and passes events to the frame before it
 * reads the bar. The stall's start time is kept in the fixture, so the time-left check needs a
 * recording made before it.
 */
#include "scan_progress_recorder.h"

#include <stdio.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "base/strings/utf_string_conversions.h"
#include "controller/RecoverController.h"
#include "controller/ScanController.h"
#include "dui/VesterlyBaseWindow.h"
#include "dui/VesterlyFrame.h"
#include "model/AbstractFileSystemModeler.h"
#include "model/BaseFileSystemModeler.h"
#include "model/DeepFileSystemModeler.h"
#include "model/FileSystemModelerFactory.h"
#include "uibase/progress.h"

namespace windows_test {

namespace {

// Holds the scan until the test lets it go: after each progress report,
// and at the stalling reading of its clock.
class Pacer {
 public:
  enum Hold { kNone, kReport, kStall };
  explicit Pacer(int stallAtReading) : stallAtReading_(stallAtReading) {}

  void Reported() { HoldHere(kReport); }
  // Runs on the scan thread. The count goes up before it is compared, so 3 stalls the third
  // reading, and 0 never matches.
  void ClockRead() {
    bool stall;
    {
      std::lock_guard<std::mutex> hold(lock_);
      stall = ++readings_ == stallAtReading_;
    }
    // Decided outside the block above, because HoldHere takes the same mutex, which a thread may
    // not lock twice.
    if (stall)
      HoldHere(kStall);
  }
  // Where the scan waits now.
  Hold Waiting() {
    std::lock_guard<std::mutex> hold(lock_);
    return waiting_;
  }
  void Release() {
    std::lock_guard<std::mutex> hold(lock_);
    // Going back to kNone both ends the wait and tells the polling thread that nothing is held.
    // Otherwise it could move the clock a second time for the same hold.
    waiting_ = kNone;
    changed_.notify_all();
  }
  // From now on nothing is held.
  void Open() {
    std::lock_guard<std::mutex> hold(lock_);
    open_ = true;
    changed_.notify_all();
  }

 private:
  void HoldHere(Hold where) {
    std::unique_lock<std::mutex> hold(lock_);
    if (open_)
      return;
    waiting_ = where;
    // The wait gives up the lock, so Waiting, Release and Open can get in while the scan is held.
    // The condition also guards against spurious wake-ups.
    changed_.wait(hold, [this] { return waiting_ == kNone || open_; });
  }

  const int stallAtReading_;
  std::mutex lock_;
  std::condition_variable changed_;
  int readings_ = 0;
  Hold waiting_ = kNone;
  bool open_ = false;
};

// The reader the program makes for the volume, held after each report.
class PacedModeler : public AbstractFileSystemModeler {
 public:
  PacedModeler(AbstractFileSystemModeler* reader, std::shared_ptr<Pacer> pacer)
      : reader_(reader), pacer_(std::move(pacer)) {}
  int Open() override { return reader_->Open(); }
  int64_t Scan(PartitionerInfo* volume, const std::atomic<uint32_t>* stopFlag,
               base::WaitableEvent* pauseEvent, const FileFoundCallback& onFile,
               const ScanProgressCallback& onProgress) override {
    return reader_->Scan(volume, stopFlag, pauseEvent, onFile, [&](double percent, int seconds) {
      if (onProgress)
        onProgress(percent, seconds);
      // Comes after the report is passed on, so that the report is already on its way to the page
      // when the scan stops here. It holds even if no progress callback was given.
      pacer_->Reported();
    });
  }
  int Extract(const RecoverFileInfo* info, const base::string16& targetPath, int* unused,
              const ExtractProgressCallback& onProgress) override {
    return reader_->Extract(info, targetPath, unused, onProgress);
  }
  void Close() override { reader_->Close(); }

 private:
  // Owned: the reader made by the factory is deleted together with this wrapper.
  std::unique_ptr<AbstractFileSystemModeler> reader_;
  std::shared_ptr<Pacer> pacer_;
};

// Hands every event on to the main window and notes what the page shows.
class Recorder : public ui::VesterlyBaseWindow {
 public:
  Recorder(ui::VesterlyFrame* frame, uibase::CProgressUI* bar,
           const base::SimpleTestTickClock* clock, base::TimeTicks start)
      : frame_(frame), bar_(bar), clock_(clock), start_(start) {}
  const char16_t* GetWindowClassName() const override { return u"ProgressRecorder"; }
  base::string16 GetSkinFile() override { return base::string16(); }

  void OnScanStarted() override { frame_->OnScanStarted(); }
  void OnFileFound(PartitionerInfo* volume, RecoverFileInfo* file) override {
    frame_->OnFileFound(volume, file);
    Note(true);
  }
  void OnScanEvent(int32_t value) override { frame_->OnScanEvent(value); }
  void OnVolumeScanFailed(PartitionerInfo* volume) override { frame_->OnVolumeScanFailed(volume); }
  void OnScanFinished() override {
    // Set before the frame handles the end. A failed volume does not set it: recording goes on
    // until the scan finishes or is stopped.
    ended = true;
    frame_->OnScanFinished();
  }
  void OnScanStopped() override {
    ended = true;
    frame_->OnScanStopped();
  }
  void OnScanProgress(double percent, int32_t seconds) override {
    frame_->OnScanProgress(percent, seconds);
    Note(false);
  }
  void OnRestoreStarted() override { frame_->OnRestoreStarted(); }

  std::vector<ShownProgress> shown;
  bool ended = false;

 private:
  // Must run after the frame has handled the event, since it reads back what the bar holds now.
  void Note(bool file) {
    ShownProgress now;
    now.ms = (clock_->NowTicks() - start_).InMilliseconds();
    now.bar = bar_->GetValue();
    now.file = file;
    const std::string text = base::UTF16ToUTF8(bar_->GetText());
    // Returns the text between two markers: "扫描进度：38%{/b}" gives "38%". A missing first marker
    // gives an empty string, which the checks take as no progress yet; a missing second one gives
    // the rest of the text.
    const auto Between = [&text](const std::string& from, const std::string& to) {
      const size_t at = text.find(from);
      if (at == std::string::npos)
        return std::string();
      const size_t end = text.find(to, at + from.size());
      return text.substr(at + from.size(), end == std::string::npos ? end : end - at - from.size());
    };
    now.percent = Between("扫描进度：", "{/b}");
    now.timeLeft = Between("预计剩余时间：", " {/c}");
    shown.push_back(now);
  }

  ui::VesterlyFrame* frame_;
  uibase::CProgressUI* bar_;
  const base::SimpleTestTickClock* clock_;
  base::TimeTicks start_;
};

}  // namespace

int ShownProgress::Seconds() const {
  int h = 0, m = 0, s = 0;
  // "01:02:05" gives 3600 + 120 + 5 = 3725. Text without all three numbers, empty text included,
  // gives -1.
  if (sscanf(timeLeft.c_str(), "%d:%d:%d", &h, &m, &s) != 3)
    return -1;
  return h * 3600 + m * 60 + s;
}

std::vector<ShownProgress> ScanProgressRecordTest::RecordScan(bool deep,
                                                              const ProgressPace& pace) {
  base::SimpleTestTickClock* clock = &env_->clock();
  // Shared, because the factory set below stays in the scan controller after this method returns
  // and still refers to the pacer.
  auto pacer = std::make_shared<Pacer>(pace.stallAtReading);
  // The readers measure their rate on the test clock (100 ns units).
  const std::thread::id ui = std::this_thread::get_id();
  // Readings on the UI thread are neither counted nor held: that thread releases the scan and
  // would wait for itself. The hold comes before the time is taken, so a stalled reading returns
  // the time after the stall.
  const ScanProgressMeter::Clock readerClock = [clock, pacer, ui] {
    if (std::this_thread::get_id() != ui)
      pacer->ClockRead();
    return clock->NowTicks().ToInternalValue() * 10;
  };
  controller_->GetScanController()->SetModelerFactory(
      [readerClock, pacer](PartitionerInfo* volume, bool deepMode) -> AbstractFileSystemModeler* {
        AbstractFileSystemModeler* reader = nullptr;
        if (deepMode) {
          auto* engine = static_cast<DeepFileSystemModeler*>(CreateModeler(1, volume));
          engine->SetClock(readerClock);
          reader = engine;
        } else if ((reader = CreateFileSystemModeler(volume))) {
          static_cast<BaseFileSystemModeler*>(reader)->SetClock(readerClock);
        }
        return reader ? new PacedModeler(reader, pacer) : nullptr;
      });
  if (!frame_)
    OpenWindow();
  auto* bar = driver().FindAs<uibase::CProgressUI>(u"scanProgress", u"Progress");
  // Not an ASSERT, which can't be used in a function that returns a value.
  EXPECT_NE(bar, nullptr);
  if (!bar)
    return {};
  SelectRow(3);
  driver().Click(u"btnNext");
  if (deep)
    driver().Click(u"optDeepScan");
  driver().Click(u"btnNext");
  const base::TimeTicks start = clock->NowTicks();
  Recorder recorder(frame_.get(), bar, clock, start);
  controller_->SetScanObserver(&recorder);
  // Forgets the stall of an earlier recording, so that a scan which never stalls can't pass on an
  // old time.
  stallStartMs_ = -1;
  bool ended = false;
  sleeper_.HoldNextScan();
  AnswerBoxes([&] {
    driver().Click(u"btnStartScan");
    if (!sleeper_.WaitUntilHeld()) {
      ADD_FAILURE() << "the scan did not start";
      return;
    }
    sleeper_.Release();
    // Real time, since the test clock stands still unless this loop moves it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!recorder.ended && std::chrono::steady_clock::now() < deadline) {
      env_->RunUntilIdle();
      const Pacer::Hold held = pacer->Waiting();
      if (held == Pacer::kNone) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      // What the scan posted before it waited is shown now.
      env_->RunUntilIdle();
      // Taken before the clock moves, so it marks the stall's first moment.
      if (held == Pacer::kStall)
        stallStartMs_ = (clock->NowTicks() - start).InMilliseconds();
      env_->Advance(static_cast<int>(held == Pacer::kStall ? pace.stallMs : pace.msPerReport),
                    100);
      // Released only after the clock has moved, so the scan's next reading includes the time that
      // passed.
      pacer->Release();
    }
    // Copied before the pacer opens: a scan that ends only after the deadline still counts as not
    // ended.
    ended = recorder.ended;
    // A scan still held here would never end, and the wait for its thread would hang.
    pacer->Open();
    controller_->GetScanController()->WaitForThread();
  });
  // Delivers what is still queued while the recorder is the observer. The frame must then take its
  // place back before the local recorder is destroyed.
  env_->RunUntilIdle();
  controller_->SetScanObserver(frame_.get());
  EXPECT_TRUE(ended) << "the scan did not end within two minutes";
  return recorder.shown;
}

void ScanProgressRecordTest::ExpectSteadyToOneHundredAtTheEnd(
    const std::vector<ShownProgress>& shown, int maxStep) {
  ASSERT_FALSE(shown.empty()) << "the page showed no progress";
  // Starting from 0 holds the first percent shown to the step limit as well.
  int before = 0;
  size_t firstHundred = shown.size();
  for (size_t i = 0; i < shown.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "text " << i << " at " << shown[i].ms << " ms: "
                                    << shown[i].percent << " " << shown[i].timeLeft);
    if (shown[i].percent.empty())
      continue;  // a file before any progress
    const int percent = shown[i].PercentValue();
    EXPECT_GE(percent, before) << "the percent fell";
    EXPECT_LE(percent - before, maxStep) << "the percent jumped";
    // The bar is the percent cut down, the text the percent rounded.
    EXPECT_LE(shown[i].bar, percent);
    EXPECT_LE(percent - shown[i].bar, 1);
    // At 37.6 the bar is 37 and the text 38%, which passes. At 99.6 they would be 99 and 100%,
    // which fails here: the text may not round up to 100% early.
    EXPECT_EQ(shown[i].bar == 100, percent == 100);
    before = percent;
    if (percent == 100 && firstHundred == shown.size())
      firstHundred = i;
    if (i > firstHundred) {
      EXPECT_FALSE(shown[i].file) << "a file came after 100% was shown";
    }
  }
  EXPECT_EQ(before, 100) << "the scan ended short of 100%";
  EXPECT_FALSE(shown.back().file);
}

void ScanProgressRecordTest::ExpectTimeLeftFollowsTheRate(const std::vector<ShownProgress>& shown,
                                                          const ProgressPace& pace) {
  ASSERT_GE(stallStartMs_, 0) << "the scan read its clock too few times to stall";
  // The last text shown at each whole second of the stall, before it ends.
  std::vector<ShownProgress> atSeconds;
  // A stall of 5000 ms gives five samples, at 0 to 4 seconds; its very end is left out.
  for (int64_t at = stallStartMs_; at < stallStartMs_ + pace.stallMs; at += 1000) {
    const ShownProgress* last = nullptr;
    // Entries are in time order, so the last match is the text on show at that moment.
    for (const ShownProgress& one : shown)
      if (one.ms <= at && !one.percent.empty())
        last = &one;
    ASSERT_NE(last, nullptr) << "nothing shown by " << at << " ms";
    atSeconds.push_back(*last);
  }
  ASSERT_GE(atSeconds.size(), 3u);
  // Below half done, a second more for the same share adds at least a second.
  ASSERT_LE(atSeconds.front().PercentValue(), 50);
  // At 10% done, nine times the elapsed time is left, so a stalled second adds about nine; at 50%
  // it adds one, still visible in whole seconds.
  for (size_t k = 1; k < atSeconds.size(); ++k) {
    SCOPED_TRACE(testing::Message() << "second " << k << " of the stall");
    EXPECT_EQ(atSeconds[k].percent, atSeconds[0].percent);
    // A later sample whose time can't be read counts as -1 and fails here.
    EXPECT_GT(atSeconds[k].Seconds(), atSeconds[k - 1].Seconds())
        << atSeconds[k - 1].timeLeft << " still shown at " << atSeconds[k].ms << " ms";
  }
}

}  // namespace windows_test
