#ifndef TESTS_VESTERLY_WINDOWS_MAIN_WINDOW_FIXTURE_H_
#define TESTS_VESTERLY_WINDOWS_MAIN_WINDOW_FIXTURE_H_

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "base/at_exit.h"
#include "base/strings/string16.h"
#include "base/synchronization/waitable_event.h"
#include "base/threading/platform_thread.h"
#include "base/threading/sleeper.h"
#include "gtest/gtest.h"
#include "uibase/control.h"
#include "uibase/test/ui_driver.h"
#include "uibase/test/ui_test_env.h"

class RecoverController;

namespace ui {
class VesterlyFrame;
}

namespace windows_test {

// Returns at once, except that it holds the scan thread in its first wait
// after HoldNextScan (or the thread in its |nth| wait of |duration| after
// HoldAt), until Release.
class GateSleeper : public base::Sleeper {
 public:
  GateSleeper();
  void Sleep(base::TimeDelta duration) override;
  void HoldNextScan() { HoldAt(base::TimeDelta::FromSeconds(1), 1); }
  void HoldAt(base::TimeDelta duration, int nth);
  // Blocks until the held thread waits (false when it has not within a
  // minute: the scan never got there).
  [[nodiscard]] bool WaitUntilHeld() { return held_.TimedWait(base::TimeDelta::FromMinutes(1)); }
  void Release() { gate_.Signal(); }

 private:
  std::atomic<int> holdCountdown_{0};
  std::atomic<int64_t> holdMicroseconds_{0};
  base::WaitableEvent held_;
  base::WaitableEvent gate_;
};

// The newest visible window with controls other than |except|, or null.
uibase::HWND NewestWindow(uibase::HWND except);

// A main window on the headless display over a simulated machine with one
// drive of two FAT volumes (D: and E:), its controller and settings.
class MainWindowTest : public ::testing::Test {
 public:
  MainWindowTest();
  ~MainWindowTest() override;
  void SetUp() override;
  void TearDown() override;

  // Writes the disk images and "machine.ini" into |work_|; the default is
  // one drive of two empty FAT volumes. May skip the test.
  virtual void MakeMachine();

  // Creates and shows the main window with the settings given before.
  void OpenWindow();
  uibase::test::UiDriver& driver() { return *driver_; }
  ui::VesterlyFrame* frame() { return frame_.get(); }
  uibase::CControlUI* Find(const char16_t* name) { return driver_->Find(name); }
  bool Visible(const char16_t* name);
  // Selects row |index| of the disk list.
  void SelectRow(int index);
  int RowCount();
  // Runs |act| and answers each message box or exit prompt that it opens
  // with |button|; returns the texts of the boxes ("" when none opened).
  base::string16 AnswerBoxes(const std::function<void()>& act, const char16_t* button = u"btnOk",
                             const std::function<void(uibase::test::UiDriver&)>& inside = {});
  // Writes the window (or the active one) to build/test/shots/<name>.png.
  void Shot(const std::string& name, uibase::HWND hwnd = nullptr);
  bool TakeQuit();

  std::string work_;
  std::unique_ptr<base::ShadowingAtExitManager> atExit_;
  std::unique_ptr<uibase::test::UiTestEnvironment> env_;
  GateSleeper sleeper_;
  std::unique_ptr<base::ScopedSleeperOverride> sleeperOverride_;
  std::unique_ptr<RecoverController> controller_;
  std::unique_ptr<ui::VesterlyFrame> frame_;
  std::unique_ptr<uibase::test::UiDriver> driver_;
};

}  // namespace windows_test

#endif  // TESTS_VESTERLY_WINDOWS_MAIN_WINDOW_FIXTURE_H_
