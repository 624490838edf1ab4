#include "controller/ScanController.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "base/at_exit.h"
#include "base/strings/utf_string_conversions.h"
#include "base/message_loop/message_loop.h"
#include "base/run_loop.h"
#include "base/threading/platform_thread.h"
#include "controller/RecoverController.h"
#include "controller_test_util.h"
#include "dui/ScanParams.h"
#include "fake_modeler.h"
#include "gtest/gtest.h"
#include "model/PartitionerManager.h"
#include "model/ScanResultStore.h"

namespace controller_test {
namespace {

constexpr int64_t kSecond = 1000000;
constexpr int64_t k5ms = 5000;

class ScanControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 3; ++i) {
      volumes_[i].SetName(std::u16string(1, static_cast<char16_t>(u'C' + i)) + u":");
      volumes_[i].SetRootPath(volumes_[i].GetName() + u"\\");
      volumes_[i].SetFileSystemType(kFileSystemNtfs);
    }
    params_.mode = 0;
    params_.fileType = 0;
    params_.scope = 0;
    controller_ = std::make_unique<RecoverController>();
    controller_->InitEngine();
    controller_->SetScanObserver(&observer_);
    scan()->SetModelerFactory([this](PartitionerInfo* volume, bool deep) -> AbstractFileSystemModeler* {
      deepSeen_.push_back(deep);
      if (factoryThrow_ && volume == &volumes_[0])
        factoryThrow_();
      auto it = scripts_.find(volume);
      if (it == scripts_.end())
        return nullptr;
      auto* modeler = new FakeModeler(it->second, &counters_);
      if (configure_)
        configure_(modeler);
      return modeler;
    });
  }

  void TearDown() override { controller_.reset(); }

  ScanController* scan() { return controller_->GetScanController(); }

  // Runs the UI loop until |scans| scans have ended, then joins the thread.
  std::vector<std::string> Finish(int scans = 1) {
    int ended = 0;
    base::RunLoop run;
    observer_.onScanEnd = [&] {
      if (++ended == scans)
        run.Quit();
    };
    run.Run();
    observer_.onScanEnd = nullptr;
    scan()->WaitForThread();
    loop_.RunUntilIdle();
    std::vector<std::string> events;
    events.swap(observer_.events);
    return events;
  }

  base::ShadowingAtExitManager atExit_;
  base::MessageLoop loop_{base::MessageLoop::Type::UI};
  RecordingSleeper sleeper_;
  base::ScopedSleeperOverride sleeperOverride_{&sleeper_};
  PartitionerInfo volumes_[3];
  ScanParams params_;
  RecordingObserver observer_;
  std::unique_ptr<RecoverController> controller_;
  std::map<PartitionerInfo*, std::vector<ScanStep>> scripts_;
  std::function<void(FakeModeler*)> configure_;
  std::function<void()> factoryThrow_;  // the reader of volumes_[0] cannot be made
  std::vector<bool> deepSeen_;
  FakeModeler::Counters counters_;
};

// The events other than progress, in order; and the progress ones.
std::vector<std::string> WithoutProgress(const std::vector<std::string>& events) {
  std::vector<std::string> rest;
  for (const std::string& e : events)
    if (e.rfind("progress ", 0) != 0) rest.push_back(e);
  return rest;
}
std::vector<std::string> ProgressOnly(const std::vector<std::string>& events) {
  std::vector<std::string> progress;
  for (const std::string& e : events)
    if (e.rfind("progress ", 0) == 0) progress.push_back(e);
  return progress;
}

TEST_F(ScanControllerTest, EventsArriveInOrderWithTheirPacing) {
  scripts_[&volumes_[0]] = {FileStep(u"dir\\", u"a.txt"),
                            ProgressStep(50),
                            FileStep(u"", u"b.jpg"),
                            ProgressStep(100)};
  // volumes_[1] holds no known file system and has no script: no reader is
  // made for it, it is passed over.
  volumes_[1].SetFileSystemType(kFileSystemUnknown);
  ASSERT_TRUE(controller_->StartScan({&volumes_[0], nullptr, &volumes_[1]}, &params_));
  const std::vector<std::string> events = Finish();
  // The files are shown by their own pacer while the reader reads on: among
  // the progress, in the order found, and all of them before the end.
  EXPECT_EQ(WithoutProgress(events),
            (std::vector<std::string>{"scan-started", "file C:\\dir\\a.txt", "file C:\\b.jpg",
                                      "scan-finished"}));
  const std::vector<std::string> progress = ProgressOnly(events);
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.front(), "progress 50 7");
  // The reader's last word comes once every file has been shown.
  EXPECT_EQ(progress.back(), "progress 100 7");
  EXPECT_EQ(events[events.size() - 2], "progress 100 7");
  std::vector<int64_t> sleeps = sleeper_.Take();
  std::sort(sleeps.begin(), sleeps.end());
  EXPECT_EQ(sleeps, (std::vector<int64_t>{k5ms, k5ms, kSecond, kSecond, kSecond, kSecond}));
  EXPECT_EQ(counters_.closed.load(), 1);
  EXPECT_EQ(counters_.deleted.load(), 1);
  EXPECT_EQ(ScanResultStore::GetInstance()->GetFileCount(), 2u);
  EXPECT_EQ(deepSeen_, (std::vector<bool>{false, false}));
}

TEST_F(ScanControllerTest, FilesFoundInABurstAreCountedInTheProgressUntilTheLastIsShown) {
  // The reader finds 400 files at once and ends; each is shown 5 ms after
  // the one before (the progress runs on a clock that the pacer's waits
  // move on).
  constexpr int kFiles = 400;
  std::vector<ScanStep> script = {ProgressStep(10)};
  for (int i = 0; i < kFiles; ++i)
    script.push_back(FileStep(u"", u"f" + base::ASCIIToUTF16(std::to_string(i)) + u".txt"));
  script.push_back(ProgressStep(100));
  scripts_[&volumes_[0]] = script;
  std::atomic<int64_t> clock{0};
  scan()->SetProgressClock([&clock] { return clock.load(); });
  // Sleeps 0 and 1 are the waits before the scan and the volume; the first
  // file is shown once the reader has ended.
  sleeper_.onSleep = [this, &clock](size_t index) {
    if (index == 2) {
      while (counters_.closed.load() == 0) std::this_thread::yield();
    }
    if (index >= 2) clock += 50000;
  };
  ASSERT_TRUE(controller_->StartScan({&volumes_[0]}, &params_));
  const std::vector<std::string> events = Finish();
  sleeper_.onSleep = nullptr;
  ASSERT_EQ(WithoutProgress(events).size(), kFiles + 2u);
  // Between the first file shown and the last, the percent rises at least
  // every fortieth file and the time left never reads 0; 100 only at the end.
  int files = 0, lastRise = 0, percent = -1;
  for (const std::string& e : events) {
    if (e.rfind("file ", 0) == 0) {
      ++files;
      if (files < kFiles) {
        EXPECT_LE(files - lastRise, 40) << "held at " << percent << "% from file " << lastRise;
      }
      continue;
    }
    if (e.rfind("progress ", 0) != 0) continue;
    int shown = 0, seconds = 0;
    ASSERT_EQ(sscanf(e.c_str(), "progress %d %d", &shown, &seconds), 2) << e;
    if (files < kFiles) {
      EXPECT_LT(shown, 100) << e;
      EXPECT_NE(seconds, 0) << e;
    }
    EXPECT_GE(shown, percent) << e;
    if (shown > percent) lastRise = files;
    percent = shown;
  }
  EXPECT_EQ(percent, 100);
}

TEST_F(ScanControllerTest, DeepModeAsksForTheDeepReader) {
  params_.mode = 1;
  ASSERT_TRUE(controller_->StartScan({&volumes_[0]}, &params_));
  EXPECT_EQ(Finish(), (std::vector<std::string>{"scan-started", "scan-finished"}));
  EXPECT_EQ(deepSeen_, (std::vector<bool>{true}));
}

TEST_F(ScanControllerTest, RefusesAnEmptyRequest) {
  EXPECT_FALSE(controller_->StartScan({}, &params_));
  EXPECT_FALSE(controller_->StartScan({&volumes_[0]}, nullptr));
  scan()->WaitForThread();
  loop_.RunUntilIdle();
  EXPECT_TRUE(observer_.events.empty());
  EXPECT_EQ(controller_->GetScanParams(), nullptr);
  EXPECT_TRUE(sleeper_.Take().empty());
}

TEST_F(ScanControllerTest, StopEndsTheScanWithTheStoppedEvent) {
  scripts_[&volumes_[0]] = {FileStep(u"", u"a.txt")};
  scripts_[&volumes_[1]] = {FileStep(u"", u"b.txt")};
  struct Case {
    const char* what;
    size_t stopAtSleep;
    std::vector<std::string> events;
    int readersMade;
  };
  const Case cases[] = {
      // During the wait after the started event: no reader is made.
      {"at once", 0, {"scan-started", "scan-stopped"}, 0},
      // During the wait before the first volume: its reader starts, sees the
      // flag and returns at once.
      {"before the first volume", 1, {"scan-started", "scan-stopped"}, 1},
      {"while the first file is posted", 2, {"scan-started", "file C:\\a.txt", "scan-stopped"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    deepSeen_.clear();
    sleeper_.onSleep = [this, &c](size_t index) {
      if (index == c.stopAtSleep)
        controller_->StopScan();
    };
    ASSERT_TRUE(controller_->StartScan({&volumes_[0], &volumes_[1]}, &params_));
    EXPECT_EQ(Finish(), c.events);
    EXPECT_EQ(static_cast<int>(deepSeen_.size()), c.readersMade);
    sleeper_.onSleep = nullptr;
    sleeper_.Take();
  }
  // A new scan after a stopped one runs to its end.
  ASSERT_TRUE(controller_->StartScan({&volumes_[0], &volumes_[1]}, &params_));
  EXPECT_EQ(Finish(), (std::vector<std::string>{"scan-started", "file C:\\a.txt",
                                                "file D:\\b.txt", "scan-finished"}));
}

TEST_F(ScanControllerTest, ReaderExceptionEndsOnlyItsVolume) {
  scripts_[&volumes_[0]] = {FileStep(u"", u"a.txt"),
                            Step(ScanStep::kThrow),
                            FileStep(u"", u"never.txt")};
  scripts_[&volumes_[1]] = {FileStep(u"", u"b.txt")};
  ASSERT_TRUE(controller_->StartScan({&volumes_[0], &volumes_[1]}, &params_));
  EXPECT_EQ(Finish(), (std::vector<std::string>{"scan-started", "file C:\\a.txt",
                                                "volume-failed C:", "file D:\\b.txt",
                                                "scan-finished"}));
  EXPECT_EQ(counters_.closed.load(), 2);
  EXPECT_EQ(counters_.deleted.load(), 2);
}

TEST_F(ScanControllerTest, APauseFromTheScanStartHoldsTheFirstReaderOneBeforeItDoesNot) {
  struct Case {
    const char* what;
    int pauseAtSleep;  // -1: before the scan is started
    bool gateOpen;
  };
  // Sleep 0 is the wait after the started event, sleep 1 the one before the
  // first volume.
  const Case cases[] = {{"before the start", -1, true},
                        {"in the first second", 0, false},
                        {"before the first volume", 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scripts_[&volumes_[0]] = {Step(ScanStep::kGate)};
    std::vector<bool> seen;
    configure_ = [&seen](FakeModeler* modeler) {
      modeler->beforeReopen = [modeler, &seen] { seen = modeler->gateSeen; };
    };
    sleeper_.onSleep = [this, &c](size_t index) {
      if (static_cast<int>(index) == c.pauseAtSleep)
        controller_->PauseScan();
    };
    if (c.pauseAtSleep < 0)
      controller_->PauseScan();
    ASSERT_TRUE(controller_->StartScan({&volumes_[0]}, &params_));
    Finish();
    EXPECT_EQ(seen, std::vector<bool>{c.gateOpen});
    sleeper_.onSleep = nullptr;
    sleeper_.Take();
  }
}

TEST_F(ScanControllerTest, AVolumeThatCannotBeReadIsToldAndTheScanGoesOn) {
  struct Case {
    const char* what;
    int32_t type;
    std::vector<ScanStep> script;  // empty: no reader is made
    std::vector<std::string> events;
    std::function<void()> factoryThrow = nullptr;
  };
  const std::vector<std::string> failedAtOnce = {"scan-started", "volume-failed C:",
                                                 "file D:\\b.txt", "scan-finished"};
  const Case cases[] = {
      {"its walk failed", kFileSystemFat, {FileStep(u"", u"a.txt"), Step(ScanStep::kFail)},
       {"scan-started", "file C:\\a.txt", "volume-failed C:", "file D:\\b.txt", "scan-finished"}},
      {"its walk threw", kFileSystemFat, {FileStep(u"", u"a.txt"), Step(ScanStep::kThrow)},
       {"scan-started", "file C:\\a.txt", "volume-failed C:", "file D:\\b.txt", "scan-finished"}},
      {"its reader could not open it", kFileSystemExFat, {}, failedAtOnce},
      {"making its reader ran out of memory", kFileSystemFat, {FileStep(u"", u"a.txt")},
       failedAtOnce, [] { throw std::bad_alloc(); }},
      {"making its reader threw something else", kFileSystemNtfs, {FileStep(u"", u"a.txt")},
       failedAtOnce, [] { throw 7; }},
      {"it holds no known file system", kFileSystemUnknown, {},
       {"scan-started", "file D:\\b.txt", "scan-finished"}},
  };
  scripts_[&volumes_[1]] = {FileStep(u"", u"b.txt")};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    volumes_[0].SetFileSystemType(c.type);
    factoryThrow_ = c.factoryThrow;
    if (c.script.empty())
      scripts_.erase(&volumes_[0]);
    else
      scripts_[&volumes_[0]] = c.script;
    ASSERT_TRUE(controller_->StartScan({&volumes_[0], &volumes_[1]}, &params_));
    EXPECT_EQ(Finish(), c.events);
  }
}

TEST_F(ScanControllerTest, PauseBetweenGatePassAndReopenIsNotLost) {
  scripts_[&volumes_[0]] = {Step(ScanStep::kGate),
                            ProgressStep(10),
                            Step(ScanStep::kGate)};
  FakeModeler* made = nullptr;
  std::vector<bool> seen;
  configure_ = [this, &made, &seen](FakeModeler* modeler) {
    made = modeler;
    modeler->beforeReopen = [this, modeler, &seen] {
      seen = modeler->gateSeen;
      if (seen.size() == 1)
        controller_->PauseScan();
    };
  };
  ASSERT_TRUE(controller_->StartScan({&volumes_[0]}, &params_));
  Finish();
  ASSERT_NE(made, nullptr);
  // The reader reopened the gate after the pause; the pause still holds.
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST_F(ScanControllerTest, StopWakesAPausedReader) {
  scripts_[&volumes_[0]] = {Step(ScanStep::kWaitGate), FileStep(u"", u"a.txt")};
  sleeper_.onSleep = [this](size_t index) {
    if (index == 1)
      controller_->PauseScan();
  };
  // Stop comes while the gate is closed: it opens the gate, the reader passes
  // it, sees the flag and returns.
  configure_ = [this](FakeModeler* modeler) {
    modeler->aboutToWait = [this] { controller_->StopScan(); };
  };
  ASSERT_TRUE(controller_->StartScan({&volumes_[0]}, &params_));
  EXPECT_EQ(Finish(), (std::vector<std::string>{"scan-started", "scan-stopped"}));
}

TEST_F(ScanControllerTest, NewScanStopsAPausedScanFirst) {
  scripts_[&volumes_[0]] = {Step(ScanStep::kWaitGate), FileStep(u"", u"a.txt")};
  base::WaitableEvent waiting(base::WaitableEvent::ResetPolicy::MANUAL,
                              base::WaitableEvent::InitialState::NOT_SIGNALED);
  // The scan is paused just before its reader reaches the gate, whatever the
  // timing of the threads.
  configure_ = [this, &waiting](FakeModeler* modeler) {
    modeler->aboutToWait = [this, &waiting] {
      controller_->PauseScan();
      waiting.Signal();
    };
  };
  ASSERT_TRUE(controller_->StartScan({&volumes_[0]}, &params_));
  waiting.Wait();  // the reader is at its closed gate
  // The paused reader wakes up, sees the stop and reports nothing more; no
  // event of the abandoned scan still queued reaches the window after the new
  // scan has started.
  volumes_[1].SetFileSystemType(kFileSystemUnknown);
  ASSERT_TRUE(controller_->StartScan({&volumes_[1]}, &params_));
  EXPECT_EQ(Finish(1), (std::vector<std::string>{"scan-started", "scan-finished"}));
}

TEST_F(ScanControllerTest, CallsQueuedForAGoneControllerAreDropped) {
  scripts_[&volumes_[0]] = {FileStep(u"", u"a.txt")};
  ASSERT_TRUE(controller_->StartScan({&volumes_[0]}, &params_));
  controller_.reset();  // joins the scan thread
  loop_.RunUntilIdle();
  EXPECT_TRUE(observer_.events.empty());
  EXPECT_EQ(ScanResultStore::GetInstance()->GetFileCount(), 0u);
}

}  // namespace
}  // namespace controller_test
