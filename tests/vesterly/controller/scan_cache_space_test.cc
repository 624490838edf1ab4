// A quick scan of a real FAT image whose scan cache lies on a disk with
// little room: it stores what fits above the margin, lists every file, and
// tells once, before its end, that contents were not stored.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "base/at_exit.h"
#include "base/files/file_util.h"
#include "base/files/scoped_temp_dir.h"
#include "base/message_loop/message_loop.h"
#include "base/run_loop.h"
#include "base/strings/utf_string_conversions.h"
#include "common/byte_buffer.h"
#include "controller/RecoverController.h"
#include "controller/ScanController.h"
#include "controller_test_util.h"
#include "dui/ScanParams.h"
#include "model/ContentCipher.h"
#include "model/PartitionerManager.h"
#include "model/RecoverFileInfo.h"
#include "model/RestoreFileUtil.h"
#include "model/ScanResultStore.h"
#include "tests/support/deleted_fat_image.h"
#include "tests/vesterly/model/ntfs_test_support.h"

namespace controller_test {
namespace {

constexpr uint64_t kMiB = uint64_t{1} << 20;
constexpr uint64_t kDisk = uint64_t{100} << 30;
constexpr int kFiles = 6;

class ScanCacheSpaceTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_.CreateUniqueTempDir());
    const base::FilePath image = temp_.GetPath().Append(std::string_view("fat.img"));
    if (!test_support::MakeImageOfDeletedFiles(image.value(), kFiles, kMiB))
      GTEST_SKIP() << "mkfs.fat or mtools is not available";
    int64_t size = 0;
    ASSERT_TRUE(base::GetFileSize(image, &size));
    ASSERT_TRUE(UseImageAsVolumeD(temp_.GetPath(), image, static_cast<uint64_t>(size)));
    ContentCipher::Get()->LoadOrCreateKeyFile(temp_.GetPath());
    ASSERT_TRUE(cache()->InitIn(temp_.GetPath(), [] { return uint64_t{7}; }));
    volume_.SetName(u"D:");
    volume_.SetRootPath(u"D:\\");
    volume_.SetFileSystemType(kFileSystemFat);
    params_.mode = 0;
    params_.fileType = 0;
    params_.scope = 0;
    controller_.InitEngine();
    controller_.SetUiTaskRunner(loop_.task_runner());
    controller_.SetScanObserver(&observer_);
  }

  void TearDown() override {
    cache()->SetSpaceQuery(nullptr);
    unsetenv(plat::kMachineEnvironmentVariable);
    plat::ReloadMachineForTesting();
  }

  static RestoreFileUtil* cache() { return RestoreFileUtil::GetInstance(); }

  // The disk under the cache has |room| bytes above its margin now, and
  // less as the cache file grows.
  void LeaveRoom(uint64_t room) {
    const base::FilePath path = cache()->GetFilePath();
    int64_t now = 0;
    base::GetFileSize(path, &now);
    const uint64_t free = FileRecoverUtilBase::SpaceMargin(kDisk) + room + now;
    cache()->SetSpaceQuery([path, free](const base::FilePath&, uint64_t* available,
                                        uint64_t* total) {
      int64_t size = 0;
      base::GetFileSize(path, &size);
      *available = free - std::min<uint64_t>(free, static_cast<uint64_t>(size));
      *total = kDisk;
      return true;
    });
  }

  // Scans D: to its end; the events the window received, progress left out.
  std::vector<std::string> Scan() {
    ScanResultStore::GetInstance()->Clear();
    base::RunLoop run;
    observer_.onScanEnd = [&] { run.Quit(); };
    EXPECT_TRUE(controller_.StartScan({&volume_}, &params_));
    run.Run();
    observer_.onScanEnd = nullptr;
    controller_.GetScanController()->WaitForThread();
    loop_.RunUntilIdle();
    std::vector<std::string> events;
    for (std::string& event : observer_.events)
      if (event.rfind("progress ", 0) != 0) events.push_back(std::move(event));
    observer_.events.clear();
    return events;
  }

  // How many listed files have a content, each checked against its original.
  size_t StoredWhole() {
    size_t stored = 0;
    for (const RecoverFileInfo* file : ScanResultStore::GetInstance()->GetAllFiles()) {
      if (file->fileIndex == RecoverFileInfo::kNoFileIndex)
        continue;
      ++stored;
      const std::string name = base::UTF16ToUTF8(file->fileName);
      int n = -1;
      for (int i = 0; i < kFiles; ++i)
        if (name == test_support::DeletedFileName(i)) n = i;
      ByteBuffer data;
      EXPECT_TRUE(file->GetData(&data)) << name;
      EXPECT_EQ(std::vector<uint8_t>(data.Data(), data.Data() + data.Size()),
                test_support::DeletedFileBytes(kMiB, n))
          << name;
    }
    return stored;
  }

  base::ShadowingAtExitManager atExit_;
  base::MessageLoop loop_{base::MessageLoop::Type::UI};
  RecordingSleeper sleeper_;
  base::ScopedSleeperOverride sleeperOverride_{&sleeper_};
  base::ScopedTempDir temp_;
  PartitionerInfo volume_;
  ScanParams params_;
  RecordingObserver observer_;
  RecoverController controller_;
};

std::vector<std::string> Expected(bool spaceShort) {
  std::vector<std::string> events = {"scan-started"};
  for (int n = 0; n < kFiles; ++n)
    events.push_back("file D:\\" + test_support::DeletedFileName(n));
  if (spaceShort)
    events.push_back("cache-space-short");
  events.push_back("scan-finished");
  return events;
}

TEST_F(ScanCacheSpaceTest, StoresWhatFitsListsEveryFileAndTellsOnce) {
  // Room for two contents of 1 MiB above the margin, not for three.
  LeaveRoom(2 * kMiB + kMiB / 2);
  EXPECT_EQ(Scan(), Expected(true));
  EXPECT_EQ(ScanResultStore::GetInstance()->GetFileCount(), size_t{kFiles});
  EXPECT_EQ(StoredWhole(), 2u);

  // The next scan, with room for all, stores all and tells nothing.
  LeaveRoom(100 * kMiB);
  EXPECT_EQ(Scan(), Expected(false));
  EXPECT_EQ(StoredWhole(), size_t{kFiles});
}

}  // namespace
}  // namespace controller_test
