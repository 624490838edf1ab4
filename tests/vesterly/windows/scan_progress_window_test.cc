// The result page while a scan runs: its progress bar and text move with a
// FAT quick scan and with a deep scan, and the page is shot half-way.
#include <stdio.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "base/strings/utf_string_conversions.h"
#include "base/synchronization/waitable_event.h"
#include "controller/RecoverController.h"
#include "controller/ScanController.h"
#include "model/AbstractFileSystemModeler.h"
#include "model/BaseFileSystemModeler.h"
#include "model/DeepFileSystemModeler.h"
#include "model/FileSystemModelerFactory.h"
#include "result_window_fixture.h"
#include "uibase/progress.h"

namespace windows_test {
namespace {

// The reader the program makes, whose scan is held at its first progress
// report from |from| percent on below 100, until released.
class HeldProgressModeler : public AbstractFileSystemModeler {
 public:
  struct Hold {
    double from = 0;
    std::atomic<double> percent{-1};
    base::WaitableEvent reached{base::WaitableEvent::ResetPolicy::MANUAL,
                                base::WaitableEvent::InitialState::NOT_SIGNALED};
    base::WaitableEvent release{base::WaitableEvent::ResetPolicy::MANUAL,
                                base::WaitableEvent::InitialState::NOT_SIGNALED};
  };

  HeldProgressModeler(AbstractFileSystemModeler* reader, Hold* hold)
      : reader_(reader), hold_(hold) {}

  int Open() override { return reader_->Open(); }
  int64_t Scan(PartitionerInfo* volume, const std::atomic<uint32_t>* stopFlag,
               base::WaitableEvent* pauseEvent, const FileFoundCallback& onFile,
               const ScanProgressCallback& onProgress) override {
    return reader_->Scan(volume, stopFlag, pauseEvent, onFile, [&](double percent, int seconds) {
      if (onProgress) onProgress(percent, seconds);
      if (hold_->percent.load() < 0 && percent >= hold_->from && percent < 100) {
        hold_->percent = percent;
        hold_->reached.Signal();
        hold_->release.Wait();
      }
    });
  }
  int Extract(const RecoverFileInfo* info, const base::string16& targetPath, int* unused,
              const ExtractProgressCallback& onProgress) override {
    return reader_->Extract(info, targetPath, unused, onProgress);
  }
  void Close() override { reader_->Close(); }

 private:
  std::unique_ptr<AbstractFileSystemModeler> reader_;
  Hold* hold_;
};

class ScanProgressWindowTest : public ResultWindowTest {
 protected:
  // Scans D: (quick or deep), holds the scan at its first progress from 20%
  // on, checks the page's bar and text, shoots the window as |shot| and lets
  // the scan end. A small image is read at once: the readers' clock moves a
  // minute with each reading, so that some time is left to be shown.
  void ScanAndShootHalfWay(bool deep, const std::string& shot) {
    HeldProgressModeler::Hold hold;
    hold.from = 20;
    auto now = std::make_shared<std::atomic<int64_t>>(0);
    const ScanProgressMeter::Clock clock = [now] { return now->fetch_add(600000000) + 600000000; };
    controller_->GetScanController()->SetModelerFactory(
        [&hold, clock](PartitionerInfo* volume, bool deepMode) -> AbstractFileSystemModeler* {
          AbstractFileSystemModeler* reader = nullptr;
          if (deepMode) {
            auto* engine = static_cast<DeepFileSystemModeler*>(CreateModeler(1, volume));
            engine->SetClock(clock);
            reader = engine;
          } else if ((reader = CreateFileSystemModeler(volume))) {
            static_cast<BaseFileSystemModeler*>(reader)->SetClock(clock);
          }
          return reader ? new HeldProgressModeler(reader, &hold) : nullptr;
        });
    OpenWindow();
    SelectRow(3);
    driver().Click(u"btnNext");
    if (deep)
      driver().Click(u"optDeepScan");
    driver().Click(u"btnNext");
    sleeper_.HoldNextScan();
    driver().Click(u"btnStartScan");
    ASSERT_TRUE(sleeper_.WaitUntilHeld());
    sleeper_.Release();
    const bool reached = hold.reached.TimedWait(base::TimeDelta::FromMinutes(2));
    if (reached) {
      const double percent = hold.percent.load();
      // The report was posted before the scan was held: the page shows it
      // once the UI loop has run.
      auto* bar = driver().FindAs<uibase::CProgressUI>(u"scanProgress", u"Progress");
      ASSERT_NE(bar, nullptr);
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
      while (bar->GetValue() != static_cast<int>(percent) &&
             std::chrono::steady_clock::now() < deadline) {
        env_->RunUntilIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      EXPECT_GE(percent, 20);
      EXPECT_LT(percent, 100);
      EXPECT_EQ(bar->GetValue(), static_cast<int>(percent));
      EXPECT_TRUE(Visible(u"scanProgressCtl"));
      const std::string text = base::UTF16ToUTF8(bar->GetText());
      char shown[16];
      snprintf(shown, sizeof shown, "%.0f%%", percent);
      EXPECT_NE(text.find(std::string("扫描进度：") + shown), std::string::npos) << text;
      EXPECT_NE(text.find("预计剩余时间："), std::string::npos) << text;
      EXPECT_EQ(text.find("预计剩余时间：00:00:00"), std::string::npos) << text;
      Shot(shot);
    }
    AnswerBoxes([&] {
      hold.release.Signal();
      controller_->GetScanController()->WaitForThread();
    });
    ASSERT_TRUE(reached) << "the scan sent no progress from 20% to below 100%";
    EXPECT_FALSE(Visible(u"scanProgressCtl"));
  }
};

TEST_F(ScanProgressWindowTest, AFatQuickScanMovesTheProgressBar) {
  ScanAndShootHalfWay(false, "scan_progress_fat");
}

TEST_F(ScanProgressWindowTest, ADeepScanMovesTheProgressBar) {
  ScanAndShootHalfWay(true, "scan_progress_deep");
}

}  // namespace
}  // namespace windows_test
