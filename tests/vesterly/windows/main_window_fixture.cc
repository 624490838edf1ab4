/*
 * Runs the main window against a simulated machine with two disk images. SetUp describes and loads
 * that machine, then builds the UI environment and the controller; OpenWindow adds the frame as
 * scan observer and the driver that the list helpers need, and TearDown takes it all apart again.
 * Two helpers deal with threads: GateSleeper stops a thread at a chosen wait, and AnswerBoxes has
 * a ticking thread post look-ups to the UI loop, where the boxes are answered.
 */
#include "main_window_fixture.h"

#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>
#include <vector>

#include "app/RecoverApp.h"
#include "base/location.h"
#include "base/message_loop/message_loop.h"
#include "base/single_thread_task_runner.h"
#include "controller/RecoverController.h"
#include "dui/VesterlyFrame.h"
#include "platform/storage/simulated_machine.h"
#include "Profile/ProfileService.h"
#include "uibase/list.h"
#include "uibase/message_translator.h"
#include "uibase/paint_manager.h"
#include "uibase/window_system.h"

namespace windows_test {

namespace fs = std::filesystem;

GateSleeper::GateSleeper()
    : held_(base::WaitableEvent::ResetPolicy::AUTOMATIC,
            base::WaitableEvent::InitialState::NOT_SIGNALED),
      gate_(base::WaitableEvent::ResetPolicy::AUTOMATIC,
            base::WaitableEvent::InitialState::NOT_SIGNALED) {}

// Stores the duration before the countdown, since Sleep tests the countdown first: a thread that
// sees the new count also sees the new duration.
void GateSleeper::HoldAt(base::TimeDelta duration, int nth) {
  holdMicroseconds_.store(duration.InMicroseconds());
  holdCountdown_.store(nth);
}

// Returns at once except at the chosen wait. With nth = 3, fetch_sub yields 3, 2 and 1 at the
// matching waits, so the third one holds; waits of another duration are not counted.
void GateSleeper::Sleep(base::TimeDelta duration) {
  // The scan thread's first wait follows its start event.
  if (holdCountdown_.load() > 0 && duration.InMicroseconds() == holdMicroseconds_.load() &&
      holdCountdown_.fetch_sub(1) == 1) {
    // Tells the test that the thread has arrived, then blocks. A signal given to gate_ beforehand
    // is kept, so the wait then ends at once.
    held_.Signal();
    gate_.Wait();
  }
}

MainWindowTest::MainWindowTest() = default;
MainWindowTest::~MainWindowTest() = default;

void MainWindowTest::MakeMachine() {
  for (const char* name : {"d.img", "e.img"}) {
    const std::string image = work_ + "/" + name;
    // The size is in KiB: 8192 * 1024 = 8388608 bytes, the length the volume extents below give.
    const std::string mkfs = "mkfs.fat -C '" + image + "' 8192 >/dev/null 2>&1";
    if (std::system(mkfs.c_str()) != 0)
      GTEST_SKIP() << "mkfs.fat is not available";
  }
  std::ofstream machine(work_ + "/machine.ini");
  machine << "[machine]\n"
          << "[drive 0]\nimage = d.img\nmodel = Test Disk\n"
          << "[volume D]\nextent = 0 0 8388608\nfree = 4194304\n"
          << "[drive 1]\nimage = e.img\nmodel = Second Disk\n"
          << "[volume E]\nextent = 1 0 8388608\nfree = 2097152\n";
}

void MainWindowTest::SetUp() {
  // The process id keeps test programs running side by side out of each other's folders.
  work_ = (fs::temp_directory_path() / ("main_window_" + std::to_string(getpid()))).string();
  fs::remove_all(work_);
  fs::create_directories(work_);
  MakeMachine();
  // A skip or fatal failure in MakeMachine returns from that function alone, so it is checked
  // here. TearDown still runs after this early return, hence its null checks.
  if (IsSkipped() || HasFatalFailure())
    return;
  setenv(plat::kMachineEnvironmentVariable, (work_ + "/machine.ini").c_str(), 1);
  plat::ReloadMachineForTesting();
  ASSERT_EQ(plat::GetMachineError(), "");

  atExit_ = std::make_unique<base::ShadowingAtExitManager>();
  env_ = std::make_unique<uibase::test::UiTestEnvironment>(std::string(TOLVANE_SOURCE_DIR) +
                                                           "/resource/skin");
  // In place before the controller exists, so waits of the threads it starts reach sleeper_.
  sleeperOverride_ = std::make_unique<base::ScopedSleeperOverride>(&sleeper_);
  controller_ = std::make_unique<RecoverController>();
  controller_->Init();
  RecoverApp::GetInstance()->SetRecoverControllerForTesting(controller_.get());
  ProfileService* profile = ProfileService::GetInstance();
  profile->SetInteger("WizdMode", 1);
  profile->SetBoolean("ExitPrompt", false);
  profile->SetInteger("LastSelectScanMode", 0);
}

void MainWindowTest::TearDown() {
  // A scan held at its start would never see the stop.
  sleeper_.Release();
  // Workers stop first, then the observer is cleared, because it points to the frame destroyed
  // next.
  if (controller_) {
    controller_->StopWorkers();
    controller_->SetScanObserver(nullptr);
  }
  // A test may have closed the window or given the frame away already.
  if (frame_ && uibase::IsWindow(frame_->GetHWND()))
    uibase::DestroyWindow(frame_->GetHWND());
  driver_.reset();
  frame_.reset();
  if (env_)
    env_->RunUntilIdle();
  int code = 0;
  uibase::MessageTranslator::TakeQuit(&code);
  // Reverse of the order in SetUp, so each object goes before those it was built on.
  controller_.reset();
  sleeperOverride_.reset();
  env_.reset();
  atExit_.reset();
  unsetenv(plat::kMachineEnvironmentVariable);
  plat::ReloadMachineForTesting();
  fs::remove_all(work_);
}

void MainWindowTest::OpenWindow() {
  frame_ = std::make_unique<ui::VesterlyFrame>();
  frame_->Create(nullptr, u"RecoverApp", uibase::WS_OVERLAPPEDWINDOW | uibase::WS_VISIBLE, 0);
  ASSERT_TRUE(uibase::IsWindow(frame_->GetHWND()));
  controller_->SetScanObserver(frame_.get());
  driver_ = std::make_unique<uibase::test::UiDriver>(frame_->GetPaintManager());
  env_->RunUntilIdle();
}

// Searches from the back of the list, taking the last entry as the newest. A null |except| leaves
// no window out.
uibase::HWND NewestWindow(uibase::HWND except) {
  std::vector<uibase::HWND> all = uibase::WindowSystem::Get()->AllWindows();
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    if (*it != except && uibase::IsWindowVisible(*it) && uibase::CPaintManagerUI::FromWindow(*it))
      return *it;
  }
  return nullptr;
}

bool MainWindowTest::Visible(const char16_t* name) {
  uibase::CControlUI* control = Find(name);
  return control && control->IsVisible();
}

void MainWindowTest::SelectRow(int index) {
  auto* list = driver_->FindAs<uibase::CListUI>(u"listDisk", u"List");
  ASSERT_NE(list, nullptr);
  list->SelectItem(index);
}

// Gives -1 for a missing list, to tell it from an empty one.
int MainWindowTest::RowCount() {
  auto* list = driver_->FindAs<uibase::CListUI>(u"listDisk", u"List");
  return list ? list->GetCount() : -1;
}

// Returns the texts of all boxes joined without a separator, so a box shown twice yields its text
// twice and fails a comparison with the single text.
base::string16 MainWindowTest::AnswerBoxes(
    const std::function<void()>& act, const char16_t* button,
    const std::function<void(uibase::test::UiDriver&)>& inside) {
  // A box may open at any time while |act| runs (scan events come from the
  // scan thread) and runs its own loop: a ticking thread has the UI loop
  // look for one now and then, between the other work.
  struct Looker {
    bool active = true;
    base::string16 texts;
    std::set<uibase::HWND> answered;
  };
  // Shared with the posted copies of |look|, which may outlive this call.
  auto looker = std::make_shared<Looker>();
  uibase::HWND frame = frame_ ? frame_->GetHWND() : nullptr;
  auto look = [looker, frame, button, inside] {
    if (!looker->active)
      return;
    uibase::HWND box = NewestWindow(frame);
    if (!box || looker->answered.count(box))
      return;
    // A menu still open while its item's command runs is no box.
    uibase::CControlUI* root = uibase::CPaintManagerUI::FromWindow(box)->GetRoot();
    if (root && root->GetInterface(u"Menu"))
      return;
    // Marked before |inside| and the click, since either may run the loop and bring another look
    // at the same box.
    looker->answered.insert(box);
    uibase::test::UiDriver driver(uibase::CPaintManagerUI::FromWindow(box));
    if (uibase::CControlUI* text = driver.Find(u"labText"))
      looker->texts += text->GetText();
    else if (driver.Find(u"optPrompt"))
      looker->texts += u"<exit prompt>";
    if (inside)
      inside(driver);
    // Comes last, as the box may be gone after it.
    driver.Click(button);
  };
  // Fetched here because current() is per thread and the ticker has no UI loop of its own.
  auto runner = base::MessageLoop::current()->task_runner();
  std::atomic<bool> stop{false};
  std::thread ticker([&] {
    while (!stop.load()) {
      runner->PostTask(FROM_HERE, look);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  act();
  // Events already queued may still open boxes.
  for (int i = 0; i < 5; ++i) {
    env_->RunUntilIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  // The ticker uses locals by reference, so it is joined before they go. Looks still queued are
  // then run, and later ones are disarmed.
  stop.store(true);
  ticker.join();
  env_->RunUntilIdle();
  looker->active = false;
  return looker->texts;
}

void MainWindowTest::Shot(const std::string& name, uibase::HWND hwnd) {
  const std::string folder = std::string(TOLVANE_PROGRAM_DIR) + "/../shots";
  fs::create_directories(folder);
  if (!hwnd)
    hwnd = frame_->GetHWND();
  EXPECT_TRUE(uibase::test::SaveWindowPng(hwnd, folder + "/" + name + ".png")) << name;
}

// Runs pending work first so that a quit still on its way is seen; true needs both a quit and exit
// code 0.
bool MainWindowTest::TakeQuit() {
  env_->RunUntilIdle();
  int code = -1;
  return uibase::MessageTranslator::TakeQuit(&code) && code == 0;
}

}  // namespace windows_test
