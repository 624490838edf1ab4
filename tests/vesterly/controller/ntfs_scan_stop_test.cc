// A stop in the middle of a quick scan of a real NTFS image: the scan ends
// early, is reported as stopped, and the files found up to then are whole.
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/at_exit.h"
#include "base/files/file_util.h"
#include "base/files/scoped_temp_dir.h"
#include "base/message_loop/message_loop.h"
#include "base/run_loop.h"
#include "base/strings/utf_string_conversions.h"
#include "base/synchronization/waitable_event.h"
#include "base/threading/platform_thread.h"
#include "common/byte_buffer.h"
#include "controller/RecoverController.h"
#include "controller/ScanController.h"
#include "dui/ScanParams.h"
#include "dui/VesterlyBaseWindow.h"
#include "model/ContentCipher.h"
#include "model/PartitionerManager.h"
#include "model/RecoverFileInfo.h"
#include "model/RestoreFileUtil.h"
#include "tests/support/run_program.h"
#include "tests/vesterly/model/ntfs_test_support.h"

namespace {

// The scan thread waits at its |pauseAt|-th found file until |resume| is
// signalled; every other wait is skipped.
class GatedSleeper : public base::Sleeper {
 public:
  void Sleep(base::TimeDelta duration) override {
    // The tests run left to right, so a wait of another length does not raise the count. The count
    // is raised before it is compared: with |pauseAt| 3 the third matching wait holds, and with
    // the default 0 no found file matches. The time limit lets the scan go on if no signal comes.
    if (duration == ScanController::kFileFoundWait && ++found_ == pauseAt)
      resume.TimedWait(base::TimeDelta::FromSeconds(30));
  }
  int pauseAt = 0;
  // Manual reset keeps the event set once it is signalled, so a signal given before the scan
  // thread reaches its hold is not lost: the wait then returns at once.
  base::WaitableEvent resume{base::WaitableEvent::ResetPolicy::MANUAL,
                             base::WaitableEvent::InitialState::NOT_SIGNALED};

 private:
  std::atomic<int> found_{0};
};

class StoppingWindow : public ui::VesterlyBaseWindow {
 public:
  const char16_t* GetWindowClassName() const override { return u"StoppingWindow"; }
  base::string16 GetSkinFile() override { return base::string16(); }
  void OnFileFound(PartitionerInfo*, RecoverFileInfo* file) override {
    files.push_back(file);
    // Equality, not "at least", asks for the stop a single time, although a third file may still
    // arrive. StopScan comes before the signal, so the scan thread wakes with the stop already
    // requested.
    if (files.size() == stopAfter) {
      controller->StopScan();
      sleeper->resume.Signal();
    }
  }
  void OnScanFinished() override { End("finished"); }
  void OnScanStopped() override { End("stopped"); }

  RecoverController* controller = nullptr;
  GatedSleeper* sleeper = nullptr;
  size_t stopAfter = 0;
  base::RunLoop* run = nullptr;
  std::vector<RecoverFileInfo*> files;
  std::string end;

 private:
  // Both ways a scan can end lead here, so the loop quits even when the stop failed, and |end|
  // tells which one came. |run| must be set before the scan starts.
  void End(const char* how) {
    end = how;
    run->Quit();
  }
};

std::vector<uint8_t> ContentOf(const RecoverFileInfo& file) {
  ByteBuffer data;
  // A failed read gives an empty vector, which shows up as a mismatch against an original that has
  // content.
  if (!file.GetData(&data))
    return {};
  return std::vector<uint8_t>(data.Data(), data.Data() + data.Size());
}

TEST(NtfsScanStopTest, AStopMidScanEndsItWithItsFoundFilesWhole) {
  base::ScopedTempDir image;
  ASSERT_TRUE(image.CreateUniqueTempDir());
  const int made = test_support::RunProgram(
      {"bash", TOLVANE_SOURCE_DIR "/tests/fixtures/make_ntfs_image.sh", image.GetPath().value()},
      nullptr);
  // The script's exit status 77 means that its tools are missing and skips the test; a status
  // other than 0 and 77 is a failure.
  if (made == 77)
    GTEST_SKIP() << "FUSE, mkfs.ntfs or ntfs-3g is not available here";
  ASSERT_EQ(made, 0);
  std::vector<std::string> deleted;
  {
    std::string text;
    ASSERT_TRUE(base::ReadFileToString(image.GetPath().Append(std::string_view("deleted.txt")),
                                       &text));
    // Each name is closed by a line feed. For "a\nb\n" the rounds take 0 to 1 and 2 to 3, then
    // |start| is 4, the text's size, and the loop ends.
    for (size_t start = 0, end; start < text.size(); start = end + 1) {
      end = text.find('\n', start);
      deleted.push_back(text.substr(start, end - start));
    }
  }

  // Singletons first used from here on belong to this manager and go when it does, so their state
  // does not reach another test.
  base::ShadowingAtExitManager exitManager;
  base::MessageLoop loop(base::MessageLoop::Type::UI);
  base::ScopedTempDir work;
  ASSERT_TRUE(work.CreateUniqueTempDir());
  ContentCipher::Get()->LoadOrCreateKeyFile(work.GetPath());
  ASSERT_TRUE(RestoreFileUtil::GetInstance()->InitIn(work.GetPath(), [] { return uint64_t{3}; }));
  const base::FilePath ntfs = image.GetPath().Append(std::string_view("ntfs.img"));
  int64_t size = 0;
  ASSERT_TRUE(base::GetFileSize(ntfs, &size));
  ASSERT_TRUE(UseImageAsVolumeD(work.GetPath(), ntfs, static_cast<uint64_t>(size)));

  GatedSleeper sleeper;
  sleeper.pauseAt = 3;  // the scan thread holds at its third file ...
  base::ScopedSleeperOverride sleeperOverride(&sleeper);
  {
    PartitionerInfo volume;
    volume.SetName(u"D:");
    volume.SetRootPath(u"D:\\");
    volume.SetFileSystemType(kFileSystemNtfs);
    RecoverController controller;
    controller.InitEngine();
    controller.SetUiTaskRunner(loop.task_runner());
    StoppingWindow window;
    window.controller = &controller;
    window.sleeper = &sleeper;
    window.stopAfter = 2;  // ... until the window has stopped it at its second
    controller.SetScanObserver(&window);
    ScanParams params;
    params.mode = 0;
    params.fileType = 0;
    params.scope = 0;
    base::RunLoop run;
    window.run = &run;
    ASSERT_TRUE(controller.StartScan({&volume}, &params));
    run.Run();

    EXPECT_EQ(window.end, "stopped");
    // The files reported before the stop stay (the one in hand when it came
    // may follow them); none found after it.
    EXPECT_GE(window.files.size(), 2u);
    EXPECT_LE(window.files.size(), 3u);
    // Fewer files than were deleted shows that the scan was cut short and did not just run out of
    // files. With three reported, the image needs at least four.
    ASSERT_LT(window.files.size(), deleted.size());
    for (RecoverFileInfo* file : window.files) {
      // For example "D:\dir\" and "a.txt" become "D:/dir/a.txt"; without its first three
      // characters that is "dir/a.txt", the place of the untouched copy under "originals". The
      // prefix is checked first because the cut relies on it.
      std::string path = base::UTF16ToUTF8(file->fileFullPath + file->fileName);
      for (char& c : path)
        if (c == '\\') c = '/';
      SCOPED_TRACE(path);
      ASSERT_EQ(path.rfind("D:/", 0), 0u);
      std::vector<uint8_t> original;
      ASSERT_TRUE(base::ReadFileToBytes(
          image.GetPath().Append(std::string_view("originals")).Append(path.substr(3)),
          &original));
      EXPECT_EQ(ContentOf(*file), original);
    }
  }
  // The variable goes before the reload, which would otherwise find the test's image again.
  unsetenv(plat::kMachineEnvironmentVariable);
  plat::ReloadMachineForTesting();
}

}  // namespace
