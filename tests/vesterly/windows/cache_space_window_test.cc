// The main window tells, once at the scan's end, that found files' contents
// could not be stored because the disk under the scan cache is short of room.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/files/file_path.h"
#include "controller/RecoverController.h"
#include "controller/ScanController.h"
#include "gtest/gtest.h"
#include "main_window_fixture.h"
#include "model/ContentCipher.h"
#include "model/FileRecoverUtilBase.h"
#include "model/RecoverFileInfo.h"
#include "model/RestoreFileUtil.h"
#include "model/ScanResultStore.h"
#include "tests/support/deleted_fat_image.h"
#include "uibase/control.h"

namespace windows_test {
namespace {

constexpr char16_t kSpaceShort[] =
    u"扫描缓存所在磁盘的剩余空间不足，部分文件的数据未能保存，这些文件无法预览和恢复!";
constexpr int kFiles = 3;

// Volume D: holds deleted files; the key and the scan cache lie in |work_|.
class CacheSpaceWindowTest : public MainWindowTest {
 public:
  void MakeMachine() override {
    const std::filesystem::path image = work_ + "/d.img";
    if (!test_support::MakeImageOfDeletedFiles(image, kFiles, 40000))
      GTEST_SKIP() << "mkfs.fat or mtools is not available";
    std::ofstream(work_ + "/machine.ini")
        << "[machine]\n[drive 0]\nimage = d.img\nmodel = Test Disk\n[volume D]\nextent = 0 0 "
        << std::filesystem::file_size(image) << "\n";
  }
  void SetUp() override {
    MainWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    ContentCipher::Get()->LoadOrCreateKeyFile(base::FilePath(work_));
    ASSERT_TRUE(RestoreFileUtil::GetInstance()->InitIn(base::FilePath(work_),
                                                       [] { return uint64_t{5}; }));
  }
  void TearDown() override {
    RestoreFileUtil::GetInstance()->SetSpaceQuery(nullptr);
    ScanResultStore::GetInstance()->Clear();
    MainWindowTest::TearDown();
  }

  // The disk under the scan cache has |room| bytes above its margin.
  static void LeaveRoom(uint64_t room) {
    constexpr uint64_t kDisk = uint64_t{64} << 30;
    RestoreFileUtil::GetInstance()->SetSpaceQuery(
        [room](const base::FilePath&, uint64_t* available, uint64_t* total) {
          *available = FileRecoverUtilBase::SpaceMargin(kDisk) + room;
          *total = kDisk;
          return true;
        });
  }

  // Scans D: to its end; the texts of the message boxes shown, each box
  // written to build/test/shots/<shot>.png.
  base::string16 ScanVolumeD(const std::string& shot) {
    SelectRow(3);
    driver().Click(u"btnNext");
    driver().Click(u"btnNext");
    sleeper_.HoldNextScan();
    return AnswerBoxes(
        [&] {
          driver().Click(u"btnStartScan");
          ASSERT_TRUE(sleeper_.WaitUntilHeld());
          sleeper_.Release();
          controller_->GetScanController()->WaitForThread();
        },
        u"btnOk", [&](uibase::test::UiDriver& box) { Shot(shot, box.hwnd()); });
  }

  static size_t StoredCount() {
    size_t stored = 0;
    for (const RecoverFileInfo* file : ScanResultStore::GetInstance()->GetAllFiles())
      stored += file->fileIndex != RecoverFileInfo::kNoFileIndex;
    return stored;
  }
};

TEST_F(CacheSpaceWindowTest, AScanWhoseContentsFindNoRoomSaysSoOnceAtItsEnd) {
  // A disk within its margin: nothing is stored, every file is still listed.
  LeaveRoom(0);
  OpenWindow();
  EXPECT_EQ(ScanVolumeD("cache_space_short"), kSpaceShort);
  EXPECT_EQ(ScanResultStore::GetInstance()->GetFileCount(), size_t{kFiles});
  EXPECT_EQ(StoredCount(), 0u);
  EXPECT_TRUE(Find(u"btnRestoreFiles")->IsEnabled());

  // The next scan, with room, stores every content and says nothing.
  LeaveRoom(uint64_t{1} << 30);
  driver().Click(u"btnHome");
  EXPECT_EQ(ScanVolumeD("cache_space_enough"), u"");
  EXPECT_EQ(ScanResultStore::GetInstance()->GetFileCount(), size_t{kFiles});
  EXPECT_EQ(StoredCount(), size_t{kFiles});
}

}  // namespace
}  // namespace windows_test
