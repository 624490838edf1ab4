// The file-system names shown for volumes made by the system's mkfs tools.
#include "model/VolumeFileSystemName.h"

#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "base/files/scoped_temp_dir.h"
#include "base/strings/utf_string_conversions.h"
#include "gtest/gtest.h"
#include "model/PartitionerManager.h"
#include "ntfs_test_support.h"

namespace {

constexpr uint64_t kMiB = 1 << 20;

class VolumeFileSystemNameTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(temp_.CreateUniqueTempDir()); }
  // Unsets the variable before the reload, because a reload with it still set would read the
  // test's machine again and leave it to the next test.
  void TearDown() override {
    unsetenv(plat::kMachineEnvironmentVariable);
    plat::ReloadMachineForTesting();
  }
  base::ScopedTempDir temp_;
};

TEST_F(VolumeFileSystemNameTest, EachFileSystemIsNamedAsItIs) {
  struct Case {
    const char* name;
    uint64_t size;
    std::string mkfs;  // run with the image path after it; empty: zeros
  } cases[] = {
      {"FAT12", 4 * kMiB, "mkfs.fat -F 12"},
      {"FAT16", 32 * kMiB, "mkfs.fat -F 16"},
      // Fewer clusters than a FAT16 volume may have, yet FAT32 in layout.
      {"FAT32", 64 * kMiB, "mkfs.fat -F 32 -s 8"},
      {"exFAT", 8 * kMiB, "mkfs.exfat"},
      {"NTFS", 8 * kMiB, "mkntfs -F -f -q"},
      {"未知", 4 * kMiB, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case reuses this path, and truncation wipes the file system of the case before. Without
    // it the last case would find NTFS structures instead of zeros.
    const base::FilePath image = temp_.GetPath().Append(std::string_view("volume.img"));
    {
      std::ofstream out(image.value(), std::ios::binary | std::ios::trunc);
      // Writing one byte at the last offset gives the file its full length, 4194303 for 4 MiB, and
      // the gap before it reads as zeros. The block closes the stream before mkfs opens the image.
      out.seekp(static_cast<std::streamoff>(c.size - 1));
      out.put('\0');
    }
    if (!c.mkfs.empty() &&
        std::system((c.mkfs + " '" + image.value() + "' >/dev/null 2>&1").c_str()) != 0) {
      ADD_FAILURE() << c.mkfs << " failed";
      continue;
    }
    ASSERT_TRUE(UseImageAsVolumeD(temp_.GetPath(), image, c.size));
    PartitionerInfo volume;
    volume.SetName(u"D:");
    volume.SetRootPath(u"D:\\");
    // The type is detected from the image rather than set by hand, so the check below covers both
    // detection and naming.
    volume.SetFileSystemType(GetVolumeFileSystemType(volume.GetRootPath()));
    EXPECT_EQ(VolumeFileSystemName(volume), base::UTF8ToUTF16(c.name));
  }
}

}  // namespace
