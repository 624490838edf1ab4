// The sizes that the disk list and the scanning page show for volumes that
// nobody has mounted: a disk image's FAT32 volume, and a volume without a
// file system.
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "controller/RecoverController.h"
#include "controller/ScanController.h"
#include "dui/VesterlyFrame.h"
#include "main_window_fixture.h"

namespace windows_test {
namespace {

using ui::VesterlyFrame;

// Drive 0: 268,435,456 bytes, all of it FAT32 (2 KiB clusters) holding 40 MiB
// of files, so about 215 MiB free. Drive 1: 64 MiB of zeros, no file system.
class VolumeSizesTest : public MainWindowTest {
 protected:
  void MakeMachine() override {
    const std::string d = work_ + "/d.img", e = work_ + "/e.img", data = work_ + "/data.bin";
    const std::string make =
        "export MTOOLS_SKIP_CHECK=1 && truncate -s 268435456 '" + d + "' && mkfs.fat -F 32 -s 4 '" +
        d + "' >/dev/null 2>&1 && head -c 41943040 /dev/zero | tr '\\0' 'x' >'" + data +
        "' && mcopy -i '" + d + "' '" + data + "' ::/ && truncate -s 64M '" + e + "'";
    if (std::system(make.c_str()) != 0)
      GTEST_SKIP() << "mkfs.fat or mtools is not available";
    std::ofstream(work_ + "/machine.ini")
        << "[machine]\n"
        << "[drive 0]\nimage = d.img\nmodel = Test Disk\n"
        << "[volume D]\nextent = 0 0 268435456\n"
        << "[drive 1]\nimage = e.img\nmodel = Second Disk\n"
        << "[volume E]\nextent = 1 0 67108864\n";
  }
};

// The last |n| cells of a row.
std::vector<base::string16> Last(const std::vector<base::string16>& row, size_t n) {
  return row.size() < n ? row : std::vector<base::string16>(row.end() - n, row.end());
}

TEST_F(VolumeSizesTest, AnUnmountedVolumeShowsItsSizeAndItsFreeSpaceOrThatItIsUnknown) {
  OpenWindow();
  // Desktop, recycle bin, HD0, D:, HD1, E:.
  const auto rows = driver().ListRowTexts(u"listDisk");
  ASSERT_EQ(rows.size(), 6u);
  // The disk and its volume are the same 268,435,456 bytes, and read so.
  ASSERT_GE(rows[2].size(), 2u);
  EXPECT_EQ(rows[2][1], u"HD0: Test Disk (0.3 GB)");
  EXPECT_EQ(Last(rows[3], 4),
            (std::vector<base::string16>{u"本地磁盘(D:\\)", u"FAT32", u"0.3 GB", u"0.2 GB"}));
  EXPECT_EQ(Last(rows[5], 4),
            (std::vector<base::string16>{u"本地磁盘(E:\\)", u"未知", u"0.1 GB", u"未知"}));
  Shot("disk_list_unmounted_volumes");

  // The scanning page's caption names D: with the same texts.
  SelectRow(3);
  driver().Click(u"btnNext");
  driver().Click(u"btnNext");
  ASSERT_EQ(frame()->GetStep(), VesterlyFrame::kFileTypeStep);
  sleeper_.HoldNextScan();
  driver().Click(u"btnStartScan");
  ASSERT_TRUE(sleeper_.WaitUntilHeld());
  env_->RunUntilIdle();
  EXPECT_EQ(Find(u"ScanDiskInfo")->GetText(), u"[D:\\] FAT32 0.2 GB - 0.3 GB\r\n");
  Shot("scanning_unmounted_volume");
  AnswerBoxes([&] {
    sleeper_.Release();
    controller_->GetScanController()->WaitForThread();
  });
}

}  // namespace
}  // namespace windows_test
