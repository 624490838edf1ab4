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

uint64_t Le(const std::vector<uint8_t>& v, size_t at, int width) {
  uint64_t x = 0;
  for (int i = width - 1; i >= 0; --i) x = x << 8 | v[at + i];
  return x;
}

// The first FAT of a FAT image.
size_t FatAt(const std::vector<uint8_t>& v) { return Le(v, 0x0E, 2) * Le(v, 0x0B, 2); }

// An exFAT image's allocation bitmap, and the clusters that it must mark in
// use: its own first one, the up-case table's and the root folder's.
struct ExfatUsed {
  size_t bitmapAt = 0, bitmapBytes = 0;
  uint32_t bitmap = 0, upcase = 0, root = 0;
};
ExfatUsed ExfatUsedOf(const std::vector<uint8_t>& v) {
  const uint64_t sector = 1ull << v[0x6C], cluster = sector << v[0x6D];
  const uint64_t heap = Le(v, 0x58, 4) * sector;
  ExfatUsed u;
  u.root = static_cast<uint32_t>(Le(v, 0x60, 4));
  const size_t rootAt = heap + (u.root - 2) * cluster;
  for (size_t at = rootAt; at < rootAt + cluster && v[at] != 0; at += 32) {
    if (v[at] == 0x81) {
      u.bitmap = static_cast<uint32_t>(Le(v, at + 20, 4));
      u.bitmapAt = heap + (u.bitmap - 2) * cluster;
      u.bitmapBytes = Le(v, at + 24, 8);
    }
    if (v[at] == 0x82) u.upcase = static_cast<uint32_t>(Le(v, at + 20, 4));
  }
  return u;
}

// Marks |cluster| free in the allocation bitmap of an exFAT image.
void ExfatMarkFree(std::vector<uint8_t>& v, uint32_t cluster) {
  const ExfatUsed u = ExfatUsedOf(v);
  ASSERT_NE(u.bitmap, 0u);
  ASSERT_NE(cluster, 0u);
  v[u.bitmapAt + (cluster - 2) / 8] &= static_cast<uint8_t>(~(1u << ((cluster - 2) % 8)));
}

uint64_t FileSize(const std::string& path) {
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  return static_cast<uint64_t>(file.tellg());
}

TEST(VolumeFreeSpaceTest, AnUnmountedVolumeTellsTheFreeSpaceItsOwnToolsCount) {
  struct Case {
    const char* name;
    std::function<Made(const TempDir&)> make;
    std::function<void(std::vector<uint8_t>&)> change;
  } cases[] = {
      {"FAT12", [](const TempDir& d) { return MakeFat(d, "12", "2M", "1"); }},
      {"FAT16", [](const TempDir& d) { return MakeFat(d, "16", "8M", "2"); }},
      {"FAT32", [](const TempDir& d) { return MakeFat(d, "32", "40M", "1"); }},
      // Entry 1 without its clean-unmount flag: still the volume's table.
      {"FAT16 not cleanly unmounted", [](const TempDir& d) { return MakeFat(d, "16", "8M", "2"); },
       [](std::vector<uint8_t>& v) { v[FatAt(v) + 3] &= 0x7F; }},
      {"FAT32 not cleanly unmounted", [](const TempDir& d) { return MakeFat(d, "32", "40M", "1"); },
       [](std::vector<uint8_t>& v) { v[FatAt(v) + 7] &= 0xF7; }},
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
    if (c.change) {
      std::vector<uint8_t> bytes = storage_test::ReadFileBytes(made.image);
      c.change(bytes);
      storage_test::WriteFile(made.image, bytes);
    }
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

// Its free space is unknown: the disk list shows "未知" for it.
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
      // The tables as a FAT driver never leaves them: entry 0 holds the
      // media byte, entry 1 an end-of-chain mark.
      {"FAT32 with both FATs zeroed", [](const TempDir& d) { return MakeFat(d, "32", "40M", "1"); },
       [](std::vector<uint8_t>& v) {
         std::fill(v.begin() + FatAt(v), v.begin() + FatAt(v) + v[0x10] * Le(v, 0x24, 4) * 512, 0);
       }},
      {"FAT16, first FAT zeroed", [](const TempDir& d) { return MakeFat(d, "16", "8M", "2"); },
       [](std::vector<uint8_t>& v) {
         std::fill(v.begin() + FatAt(v), v.begin() + FatAt(v) + Le(v, 0x16, 2) * 512, 0);
       }},
      {"FAT16, entry 0 without the media byte",
       [](const TempDir& d) { return MakeFat(d, "16", "8M", "2"); },
       [](std::vector<uint8_t>& v) { v[FatAt(v)] = 0xF0; }},
      {"FAT12, entry 1 no end mark", [](const TempDir& d) { return MakeFat(d, "12", "2M", "1"); },
       [](std::vector<uint8_t>& v) {
         v[FatAt(v) + 1] &= 0x0F;
         v[FatAt(v) + 2] = 0;
       }},
      {"FAT32, entry 1 no end mark", [](const TempDir& d) { return MakeFat(d, "32", "40M", "1"); },
       [](std::vector<uint8_t>& v) { v[FatAt(v) + 4] = 0; }},
      // An exFAT bitmap that marks free what the volume itself uses.
      {"exFAT bitmap zeroed", MakeExfat,
       [](std::vector<uint8_t>& v) {
         const ExfatUsed u = ExfatUsedOf(v);
         ASSERT_NE(u.bitmap, 0u);
         std::fill(v.begin() + u.bitmapAt, v.begin() + u.bitmapAt + u.bitmapBytes, 0);
       }},
      {"exFAT bitmap's own cluster free", MakeExfat,
       [](std::vector<uint8_t>& v) { ExfatMarkFree(v, ExfatUsedOf(v).bitmap); }},
      {"exFAT up-case table free", MakeExfat,
       [](std::vector<uint8_t>& v) { ExfatMarkFree(v, ExfatUsedOf(v).upcase); }},
      {"exFAT root folder free", MakeExfat,
       [](std::vector<uint8_t>& v) { ExfatMarkFree(v, ExfatUsedOf(v).root); }},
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
  if (!unavailable.empty()) GTEST_SKIP() << "no tools, root or FUSE for" << unavailable;
}

}  // namespace
}  // namespace plat
