#ifndef TESTS_VESTERLY_DUI_DIALOG_TEST_ENV_H_
#define TESTS_VESTERLY_DUI_DIALOG_TEST_ENV_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/at_exit.h"
#include "base/files/file_path.h"
#include "base/files/scoped_temp_dir.h"
#include "base/path_service.h"
#include "base/time/time.h"
#include "tests/support/scoped_environment.h"
#include "uibase/test/ui_driver.h"
#include "uibase/test/ui_test_env.h"

namespace dialog_test {

// One disk of the simulated machine.
struct TestDisk {
  int drive;              // \\.\PhysicalDriveN
  std::string model;
  int64_t bytes;
  std::vector<char> letters;  // volumes, 1 MiB each from offset 0
  bool fixtures;          // IDENTIFY and S.M.A.R.T. data of a SATA disk
};

// A temporary user and program folder, the profile, a simulated machine and
// the headless window system, for one test.
class DialogTestEnv {
 public:
  DialogTestEnv();
  ~DialogTestEnv();

  // Writes the machine and makes it the current one.
  void UseMachine(const std::vector<TestDisk>& disks);
  base::FilePath Home(const std::string& rest) const;
  base::FilePath Temp() const { return work_.GetPath(); }

  // Runs |act| on the window that is active once the loop runs (the modal
  // dialog being opened); with |needs|, once the active window has a control
  // of that name.
  static void ActOnActiveWindow(std::function<void(uibase::test::UiDriver&)> act,
                                const base::string16& needs = base::string16());
  // Queues a click on the named control and returns: for a click that opens
  // another modal window, driven by a following ActOnActiveWindow.
  static void PostClick(uibase::test::UiDriver& d, const base::string16& name);
  // Writes the window to build/test/shots/<name>.png.
  static void SaveShot(uibase::test::UiDriver& d, const std::string& name);

 private:
  static void ActOnActiveWindowBefore(std::function<void(uibase::test::UiDriver&)> act,
                                      const base::string16& needs, base::TimeTicks deadline);

  base::ShadowingAtExitManager atExit_;
  std::unique_ptr<test_support::ScopedUnsetEnvironment> environment_;
  base::ScopedTempDir home_;
  base::ScopedTempDir program_;
  base::ScopedTempDir work_;
  std::unique_ptr<base::ScopedPathOverride> exeOverride_;
  std::unique_ptr<uibase::test::UiTestEnvironment> ui_;
};

}  // namespace dialog_test

#endif  // TESTS_VESTERLY_DUI_DIALOG_TEST_ENV_H_
