// The controller's start-up on a simulated machine: disks, volume list, and a
// scan of a listed volume through the whole controller road.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/at_exit.h"
#include "base/message_loop/message_loop.h"
#include "base/run_loop.h"
#include "base/threading/platform_thread.h"
#include "controller/RecoverController.h"
#include "controller_test_util.h"
#include "dui/ScanParams.h"
#include "gtest/gtest.h"
#include "model/PartitionerManager.h"
#include "platform/storage/simulated_machine.h"

namespace controller_test {
namespace {

namespace fs = std::filesystem;

constexpr int64_t kMiB = 1 << 20;

class RecoverControllerInitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs that run side by side apart; a folder left by an earlier
    // run with the same id is emptied first.
    work_ = fs::temp_directory_path() / ("controller_init_" + std::to_string(getpid()));
    fs::remove_all(work_);
    fs::create_directories(work_);
  }
  void TearDown() override {
    // This also runs after a skip or a failed assertion. The variable is removed before the
    // reload, so that later tests do not see this machine.
    unsetenv(plat::kMachineEnvironmentVariable);
    plat::ReloadMachineForTesting();
    fs::remove_all(work_);
  }
  fs::path work_;
};

TEST_F(RecoverControllerInitTest, ListsTheVolumesAndScansOne) {
  const fs::path image = work_ / "disk.img";
  {
    std::ofstream(image).close();
    fs::resize_file(image, 16 * kMiB);
  }
  // The target is a plain file and not a block device, which mkfs.ntfs accepts only with -F; -f
  // makes it a quick format.
  const std::string mkfs = "mkfs.ntfs -q -F -f '" + image.string() + "' >/dev/null 2>&1";
  if (std::system(mkfs.c_str()) != 0)
    GTEST_SKIP() << "mkfs.ntfs is not available";
  // Four more MiB of zeros: a volume without a file system.
  fs::resize_file(image, 20 * kMiB);
  {
    std::ofstream machine(work_ / "machine.ini");
    // The two extents lie end to end on drive 0: D starts at 0 and has 16777216 bytes, E starts at
    // 16777216 and has 4194304, which ends exactly at the image's 20 MiB.
    machine << "[machine]\n[drive 0]\nimage = disk.img\nmodel = Test Disk\n"
            << "[volume D]\nextent = 0 0 " << 16 * kMiB << "\n"
            << "[volume E]\nextent = 0 " << 16 * kMiB << " " << 4 * kMiB << "\n";
  }
  // The machine has to be in place before Init, which lists its volumes. An error in the
  // description is caught by the next check, not later as a missing volume.
  setenv(plat::kMachineEnvironmentVariable, (work_ / "machine.ini").c_str(), 1);
  plat::ReloadMachineForTesting();
  ASSERT_EQ(plat::GetMachineError(), "");

  base::ShadowingAtExitManager atExit;
  base::MessageLoop loop(base::MessageLoop::Type::UI);
  RecordingSleeper sleeper;
  base::ScopedSleeperOverride sleeperOverride(&sleeper);
  RecordingObserver window;
  RecoverController controller;
  controller.Init();
  controller.SetScanObserver(&window);
  EXPECT_NE(controller.GetDiskController(), nullptr);
  EXPECT_NE(controller.GetDiskAtaSmart(), nullptr);

  PartitionerManager* volumes = PartitionerManager::GetInstance();
  PartitionerInfo* d = volumes->FindPartition(0, u"D:\\");
  PartitionerInfo* e = volumes->FindPartition(0, u"E:\\");
  ASSERT_NE(d, nullptr);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(d->GetName(), u"D:");
  EXPECT_EQ(d->GetFileSystemType(), kFileSystemNtfs);
  EXPECT_EQ(e->GetFileSystemType(), kFileSystemUnknown);

  // A fresh volume has no deleted file; the volume without a file system
  // gets no reader. Both scans end with the finished event.
  ScanParams params;
  params.mode = 0;
  params.fileType = 0;
  base::RunLoop run;
  // The hook is set before the scan starts, so that an early end still quits the loop.
  window.onScanEnd = [&run] { run.Quit(); };
  ASSERT_TRUE(controller.StartScan({d, e}, &params));
  run.Run();
  // The checks below read the first event and the last two, which must be three different ones.
  ASSERT_GE(window.events.size(), 3u);
  EXPECT_EQ(window.events.front(), "scan-started");
  EXPECT_EQ(window.events[window.events.size() - 2], "progress 100 0");
  EXPECT_EQ(window.events.back(), "scan-finished");
  // Five characters with the blank tell "file " from names such as "scan-started", whose first
  // five are "scan-".
  for (const std::string& event : window.events)
    EXPECT_NE(event.substr(0, 5), "file ") << event;
}

}  // namespace
}  // namespace controller_test
