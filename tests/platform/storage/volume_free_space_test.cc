// The free space of volumes nobody has mounted, counted from their own file
// systems, against what those file systems' own tools count.
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/storage/device_io.h"
#include "platform/storage/volumes.h"
#include "storage_test_util.h"
#include "tests/support/run_program.h"

namespace plat {
namespace {

using storage_test::kMiB;
using storage_test::TempDir;

// The number after |label| in |text|; -1 when there is none.
int64_t NumberAfter(const std::string& text, const std::string& label) {
  size_t at = text.find(label);
  if (at == std::string::npos) return -1;
  at = text.find_first_of("0123456789", at + label.size());
  if (at == std::string::npos) return -1;
  return std::stoll(text.substr(at));
}

bool Run(const std::vector<std::string>& argv, std::string* out = nullptr) {
  return test_support::RunProgramWithDeadline(argv, out, test_support::StandardError::kToOutput,
                                              120) == 0;
}

// A file system image made by its own tools, with the free bytes those tools
// count (-1 when they could not).
struct Made {
  bool made = false;
  bool unavailable = false;  // the tools, root or FUSE are not here
  std::string image;
  int64_t freeBytes = -1;
};

// Live files of these sizes, and one more written and deleted again.
const std::vector<size_t> kLiveSizes = {1, 3000, 70000, 300000};
constexpr size_t kDeletedSize = 50000;

// Writes the files into the folder "files" of |dir|; the live ones' paths.
std::vector<std::string> WriteFiles(const TempDir& dir) {
  const std::string folder = dir.File("files");
  mkdir(folder.c_str(), 0755);
  std::vector<std::string> paths;
  uint8_t seed = 1;
  for (size_t size : kLiveSizes) {
    paths.push_back(folder + "/file" + std::to_string(size) + ".bin");
    storage_test::WriteFile(paths.back(), storage_test::PatternBytes(size, seed++));
  }
  storage_test::WriteFile(folder + "/gone.bin", storage_test::PatternBytes(kDeletedSize, 9));
  return paths;
}

Made MakeFat(const TempDir& dir, const std::string& bits, const std::string& size,
             const std::string& perCluster) {
  Made m;
  m.image = dir.File("fs.img");
  setenv("MTOOLS_SKIP_CHECK", "1", 1);
  if (!Run({"truncate", "-s", size, m.image}) ||
      !Run({"mkfs.fat", "-F", bits, "-s", perCluster, "-S", "512", m.image}))
    return m;
  for (const std::string& file : WriteFiles(dir))
    if (!Run({"mcopy", "-i", m.image, file, "::/"})) return m;
  if (!Run({"mcopy", "-i", m.image, dir.File("files/gone.bin"), "::/"}) ||
      !Run({"mdel", "-i", m.image, "::/gone.bin"}))
    return m;
  m.made = true;
  // "<image>: 5 files, 587/129022 clusters" and "512 bytes per cluster".
  std::string out;
  Run({"fsck.fat", "-n", "-v", m.image}, &out);
  const size_t summary = out.rfind("files, ");
  if (summary == std::string::npos) return m;
  const int64_t used = NumberAfter(out.substr(summary), "files, ");
  const int64_t total = NumberAfter(out.substr(summary), "/");
  const size_t perClusterAt = out.find(" bytes per cluster");
  const size_t lineStart = out.rfind('\n', perClusterAt);
  const int64_t clusterBytes = NumberAfter(out.substr(lineStart + 1), "");
  if (used >= 0 && total >= used && clusterBytes > 0)
    m.freeBytes = (total - used) * clusterBytes;
  return m;
}

Made MakeNtfs(const TempDir& dir) {
  Made m;
  m.image = dir.File("fs.img");
  if (!Run({"truncate", "-s", "16M", m.image}) ||
      !Run({"mkfs.ntfs", "-F", "-q", "-c", "4096", m.image}))
    return m;
  for (const std::string& file : WriteFiles(dir)) {
    const std::string name = file.substr(file.rfind('/') + 1);
    if (!Run({"ntfscp", "-f", m.image, file, name})) return m;
  }
  m.made = true;
  std::string out;
  Run({"ntfsinfo", "-m", m.image}, &out);
  const int64_t free = NumberAfter(out, "Free Clusters:");
  const int64_t clusterBytes = NumberAfter(out, "Cluster Size:");
  if (free >= 0 && clusterBytes > 0) m.freeBytes = free * clusterBytes;
  return m;
}

// exFAT is written through exfat-fuse on a loop device.
Made MakeExfat(const TempDir& dir) {
  Made m;
  m.image = dir.File("fs.img");
  WriteFiles(dir);
  const std::string script =
      std::string(TOLVANE_SOURCE_DIR) + "/tests/fixtures/make_exfat_image.sh";
  const int status = test_support::RunProgramWithDeadline(
      {"bash", script, m.image, "16M", dir.File("files"), "gone.bin"}, nullptr,
      test_support::StandardError::kInherit, 120);
  m.unavailable = status == 77;
  if (status != 0) return m;
  m.made = true;
  std::string out;
  Run({"dump.exfat", m.image}, &out);
  const int64_t free = NumberAfter(out, "Free Clusters:");
  const int64_t clusterBytes = NumberAfter(out, "Cluster size:");
  if (free >= 0 && clusterBytes > 0) m.freeBytes = free * clusterBytes;
  return m;
}

// Puts |image| 1 MiB into a drive image (after bytes of no file system) and
// names it volume D: of a simulated machine, |length| bytes long.
std::unique_ptr<storage_test::MachineScope> MachineWith(const TempDir& dir,
                                                        const std::string& image,
                                                        uint64_t length) {
  std::vector<uint8_t> drive(kMiB, 0xAB);
  const std::vector<uint8_t> volume = storage_test::ReadFileBytes(image);
  drive.insert(drive.end(), volume.begin(), volume.end());
  storage_test::WriteFile(dir.File("drive.img"), drive);
  storage_test::WriteText(dir.File("machine.ini"),
                          "[machine]\n[drive 0]\nimage = drive.img\n[volume D]\nextent = 0 " +
                              std::to_string(kMiB) + " " + std::to_string(length) + "\n");
  return std::make_unique<storage_test::MachineScope>(dir.File("machine.ini"));
}

uint64_t FileSize(const std::string& path) {
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  return static_cast<uint64_t>(file.tellg());
}

TEST(VolumeFreeSpaceTest, AnUnmountedVolumeTellsTheFreeSpaceItsOwnToolsCount) {
  struct Case {
    const char* name;
    std::function<Made(const TempDir&)> make;
  } cases[] = {
      {"FAT12", [](const TempDir& d) { return MakeFat(d, "12", "2M", "1"); }},
      {"FAT16", [](const TempDir& d) { return MakeFat(d, "16", "8M", "2"); }},
      {"FAT32", [](const TempDir& d) { return MakeFat(d, "32", "40M", "1"); }},
      {"NTFS", MakeNtfs},
      {"exFAT", MakeExfat},
  };
  std::string unavailable;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const Made made = c.make(dir);
    if (made.unavailable) {
      unavailable += std::string(" ") + c.name;
      continue;
    }
    if (!made.made) {
      ADD_FAILURE() << "the tools could not make the image";
      continue;
    }
    ASSERT_GT(made.freeBytes, 0) << "the file system's own tool gave no count";
    const uint64_t size = FileSize(made.image);
    const auto machine = MachineWith(dir, made.image, size);
    uint64_t avail = 0, total = 0, free = 0;
    ASSERT_TRUE(GetDiskFreeSpaceEx(u"D:\\", &avail, &total, &free));
    EXPECT_EQ(total, size);
    EXPECT_EQ(free, static_cast<uint64_t>(made.freeBytes));
    EXPECT_EQ(avail, free);
    // The live files take room: the volume is not counted as empty.
    EXPECT_LT(free + 300000, total);
  }
  if (!unavailable.empty()) GTEST_SKIP() << "no tools, root or FUSE for" << unavailable;
}

TEST(VolumeFreeSpaceTest, AVolumeWhoseStructuresDoNotHoldHasNoFreeSpace) {
  struct Case {
    const char* name;
    std::function<Made(const TempDir&)> make;
    std::function<void(std::vector<uint8_t>&)> damage;
    uint64_t cut = 0;  // bytes of the volume left out of its extent
  } cases[] = {
      {"no file system", [](const TempDir& d) { return MakeFat(d, "16", "8M", "2"); },
       [](std::vector<uint8_t>& v) { std::fill(v.begin(), v.begin() + 512, 0); }},
      {"FAT larger than its extent", [](const TempDir& d) { return MakeFat(d, "32", "40M", "1"); },
       {}, kMiB},
      {"NTFS bitmap record not a record", MakeNtfs,
       [](std::vector<uint8_t>& v) {
         // Record 6 of the MFT, 1 KiB records, at the cluster the boot sector names.
         uint64_t mft = 0;
         for (int i = 7; i >= 0; --i) mft = mft << 8 | v[0x30 + i];
         const uint64_t at = mft * 4096 + 6 * 1024;
         ASSERT_EQ(std::string(v.begin() + at, v.begin() + at + 4), "FILE");
         v[at] = 'X';
       }},
      {"NTFS bitmap record torn", MakeNtfs,
       [](std::vector<uint8_t>& v) {
         uint64_t mft = 0;
         for (int i = 7; i >= 0; --i) mft = mft << 8 | v[0x30 + i];
         v[mft * 4096 + 6 * 1024 + 510] ^= 0xFF;  // its first sector's check bytes
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const Made made = c.make(dir);
    ASSERT_TRUE(made.made) << "the tools could not make the image";
    std::vector<uint8_t> bytes = storage_test::ReadFileBytes(made.image);
    if (c.damage) c.damage(bytes);
    storage_test::WriteFile(made.image, bytes);
    const auto machine = MachineWith(dir, made.image, bytes.size() - c.cut);
    uint64_t avail = 1, total = 1, free = 1;
    EXPECT_FALSE(GetDiskFreeSpaceEx(u"D:\\", &avail, &total, &free));
    EXPECT_EQ(GetLastError(), kErrorNotReady);
    // Its size is still known from its extent.
    uint64_t size = 0;
    EXPECT_TRUE(GetVolumeSize(u"D:\\", &size));
    EXPECT_EQ(size, bytes.size() - c.cut);
    EXPECT_FALSE(GetVolumeSize(u"Q:\\", &size));
  }
}

}  // namespace
}  // namespace plat
