// End to end: FAT and exFAT volumes whose image ends before their tables,
// root folder or data area are told as failed scans, never as empty ones.
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "base/files/scoped_temp_dir.h"
#include "gtest/gtest.h"
#include "tests/support/file_digest.h"
#include "tests/support/run_program.h"
#include "tests/support/scoped_environment.h"

namespace {

namespace fs = std::filesystem;

// Little-endian read of up to 8 bytes. The cast to uint8_t keeps a byte of 0x80 or more from being
// sign-extended into the higher bits.
uint64_t Le(const std::string& b, size_t at, int width) {
  uint64_t v = 0;
  for (int i = 0; i < width; ++i) v |= uint64_t{static_cast<uint8_t>(b[at + i])} << (8 * i);
  return v;
}

// Where a cut leaves the volume without a part it needs.
enum class Cut { kAfterBootSector, kMidTable, kMidRoot, kBeforeData };

struct Layout {
  uint64_t table = 0;  // byte offsets
  uint64_t root = 0;
  uint64_t data = 0;
};

// Adds up the regions in disk order: reserved sectors, FAT copies, fixed root folder, data. |boot|
// must hold at least the FAT32 fields, up to 0x2F.
Layout FatLayout(const std::string& boot) {
  const uint64_t sector = Le(boot, 0x0B, 2);
  Layout l;
  l.table = Le(boot, 0x0E, 2) * sector;
  // The 16-bit FAT size is 0 on FAT32, which has a 32-bit one instead.
  const uint64_t fatSectors = Le(boot, 0x16, 2) ? Le(boot, 0x16, 2) : Le(boot, 0x24, 4);
  l.root = l.table + boot[0x10] * fatSectors * sector;
  // The root's entry count times 32 bytes each: 512 entries make 16,384 bytes. FAT32 has no fixed
  // root, so its count is 0.
  const uint64_t rootBytes = Le(boot, 0x11, 2) * 32;
  l.data = l.root + rootBytes;
  if (!rootBytes) {  // FAT32: the root is a cluster chain from cluster |root|
    const uint64_t cluster = static_cast<uint8_t>(boot[0x0D]) * sector;
    l.root = l.data + (Le(boot, 0x2C, 4) - 2) * cluster;
  }
  return l;
}

// exFAT stores sizes as powers of two: a sector shift of 9 means 512 bytes, and the cluster shift
// is applied on top of it. Table and data offsets are in sectors, and the root is a cluster number
// counted from 2.
Layout ExfatLayout(const std::string& boot) {
  const uint64_t sector = uint64_t{1} << static_cast<uint8_t>(boot[0x6C]);
  const uint64_t cluster = sector << static_cast<uint8_t>(boot[0x6D]);
  Layout l;
  l.table = Le(boot, 0x50, 4) * sector;
  l.data = Le(boot, 0x58, 4) * sector;
  l.root = l.data + (Le(boot, 0x60, 4) - 2) * cluster;
  return l;
}

struct Case {
  const char* what;
  std::vector<std::string> mkfs;  // the image path is appended
  int mebibytes;
  bool exfat;
  Cut cut;
};

// googletest finds this by argument lookup and prints the case's name instead of its raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class UnreadableVolumeTest : public testing::TestWithParam<Case> {};

TEST_P(UnreadableVolumeTest, ScanprobeTellsTheVolumeCouldNotBeRead) {
  const Case& c = GetParam();
  base::ScopedTempDir temp;
  ASSERT_TRUE(temp.CreateUniqueTempDir());
  const fs::path work(temp.GetPath().value());
  const fs::path image = work / "fat.img";
  {
    std::ofstream(image).close();
  }
  fs::resize_file(image, uint64_t(c.mebibytes) << 20);
  std::vector<std::string> mkfs = c.mkfs;
  mkfs.push_back(image.string());
  if (test_support::RunProgram(mkfs, nullptr, test_support::StandardError::kDiscard) != 0)
    GTEST_SKIP() << c.mkfs[0] << " is not available";

  // The layout is taken from the whole volume, before the cut; the cut point is computed from it.
  const std::string boot = test_support::ReadAll(image.string()).substr(0, 512);
  const Layout l = c.exfat ? ExfatLayout(boot) : FatLayout(boot);
  uint64_t keep = 0;
  switch (c.cut) {
    case Cut::kAfterBootSector: keep = 1024; break;
    // One sector of the table or root is kept, so the part starts inside the image but does not
    // end there.
    case Cut::kMidTable: keep = l.table + 512; break;
    case Cut::kMidRoot: keep = l.root + 512; break;
    case Cut::kBeforeData: keep = l.data; break;
  }
  // resize_file() would otherwise leave the image whole or make it longer, and nothing would be
  // cut off.
  ASSERT_LT(keep, fs::file_size(image));
  fs::resize_file(image, keep);
  {
    std::ofstream machine(work / "machine.ini");
    machine << "[machine]\n[drive 0]\nimage = fat.img\n[volume D]\nextent = 0 0 " << keep << "\n";
  }
  const fs::path probe = fs::read_symlink("/proc/self/exe").parent_path() / "scanprobe";
  ASSERT_TRUE(fs::exists(probe)) << probe;

  test_support::ScopedUnsetEnvironment environment({"VESTERLY_MACHINE"});
  setenv("VESTERLY_MACHINE", (work / "machine.ini").c_str(), 1);
  std::string out;
  // The message may go to the error stream, so both streams are collected in |out|.
  EXPECT_EQ(1, test_support::RunProgram({probe.string(), "--volume", "D:"}, &out,
                                        test_support::StandardError::kToOutput));
  EXPECT_NE(out.find("cannot read the volume D:"), std::string::npos) << out;
}

// Sizes and cluster sizes give cluster counts that suit each FAT type: 8 MiB in 4 KiB clusters is
// about 2,000 for FAT12, and 40 MiB in 512-byte clusters is about 80,000 for FAT32. On FAT32 the
// root lies in the data area, so a cut before the data loses the root as well.
const Case kCases[] = {
    {"fat16_after_boot_sector", {"mkfs.fat", "-F", "16", "-s", "1"}, 16, false, Cut::kAfterBootSector},
    {"fat16_mid_table", {"mkfs.fat", "-F", "16", "-s", "4"}, 32, false, Cut::kMidTable},
    {"fat16_mid_root", {"mkfs.fat", "-F", "16", "-s", "1"}, 16, false, Cut::kMidRoot},
    {"fat12_mid_root", {"mkfs.fat", "-F", "12", "-s", "8"}, 8, false, Cut::kMidRoot},
    {"fat32_before_root", {"mkfs.fat", "-F", "32", "-s", "1"}, 40, false, Cut::kBeforeData},
    {"exfat_after_boot_sector", {"mkfs.exfat"}, 8, true, Cut::kAfterBootSector},
    {"exfat_mid_table", {"mkfs.exfat"}, 8, true, Cut::kMidTable},
    {"exfat_mid_root", {"mkfs.exfat"}, 8, true, Cut::kMidRoot},
    {"exfat_heap_past_the_end", {"mkfs.exfat"}, 8, true, Cut::kBeforeData},
};

INSTANTIATE_TEST_SUITE_P(Images, UnreadableVolumeTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) {
                           // googletest allows only letters, digits and underscores in these
                           // names, so |what| must keep to them and be unique.
                           return std::string(info.param.what);
                         });

}  // namespace
