/*
 * Checks two on-disk formats in memory: the 512-byte ATA IDENTIFY block built from a
 * DriveIdentity, and the recognition of a file system by its boot sector. The first test decodes
 * words of the built block and compares them with the identity that went in. The second makes
 * sectors with BootSector, some acceptable and some with a single bad field, and passes them to
 * FileSystemNameOfBootSector.
 */
#include <cstring>
#include <vector>

#include "base/le_bytes.h"
#include "gtest/gtest.h"
#include "platform/storage/boot_sector.h"
#include "platform/storage/identify_block.h"
#include "platform/storage/ioctl_layouts.h"

namespace plat {
namespace {

// Word n lies in bytes 2n and 2n+1, low byte first, so word 60 is read from bytes 120 and 121. n
// must stay below 256.
uint16_t Word(const std::array<uint8_t, 512>& b, unsigned n) {
  return static_cast<uint16_t>(b[2 * n] | (b[2 * n + 1] << 8));
}

TEST(IdentifyBlockTest, CarriesIdentityAndCapacity) {
  // With 16 heads and 63 sectors a cylinder holds 1008 sectors: 16384 sectors give 16 cylinders,
  // 100 give 0, which is raised to 1, and 40000000 give 39682, which is capped at 16383. The
  // 28-bit count is capped at 0x0FFFFFFF.
  const struct {
    uint64_t sectors;
    uint16_t cylinders;
    uint32_t lba28;
  } kCases[] = {{976773168, 16383, 0x0FFFFFFF}, {40000000, 16383, 40000000},
                {16384, 16, 16384}, {100, 1, 100}};
  for (const auto& c : kCases) {
    DriveIdentity id;
    id.model = "Virtio Block Device";
    id.serial = "vda";
    id.firmware = "N/A";
    id.sectors = c.sectors;
    id.nonRotating = true;
    const std::array<uint8_t, 512> b = BuildIdentifyBlock(id);
    EXPECT_EQ(Word(b, 1), c.cylinders);
    EXPECT_EQ(Word(b, 3), 16);
    EXPECT_EQ(Word(b, 6), 63);
    EXPECT_EQ(Word(b, 60) | (uint32_t{Word(b, 61)} << 16), c.lba28);
    uint64_t lba48 = 0;
    for (unsigned i = 0; i < 4; ++i) lba48 |= uint64_t{Word(b, 100 + i)} << (16 * i);
    EXPECT_EQ(lba48, c.sectors);
    EXPECT_EQ(Word(b, 82) & 1, 0);       // S.M.A.R.T. not offered
    EXPECT_EQ(Word(b, 83) & 0x400, 0x400);  // 48-bit addresses
    EXPECT_NE(Word(b, 80), 0);
    EXPECT_EQ(Word(b, 217), 1);
    // ATA byte order: "iV" "ti" "oi" ...
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[54]), 6), "iVtroi");
    // "vda" is padded with a space and each pair of characters is swapped, which gives "dv a".
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[20]), 4), "dv a");
    // The model fills bytes 54 to 93, so this is the end of its space padding.
    EXPECT_EQ(b[93], ' ');
    // The last byte is chosen so that all 512 bytes add up to 0 modulo 256.
    uint8_t sum = 0;
    for (uint8_t v : b) sum = static_cast<uint8_t>(sum + v);
    EXPECT_EQ(sum, 0);
    EXPECT_EQ(b[510], 0xA5);
  }
}

// Boot sectors as the formatting tools write them.
std::vector<uint8_t> BootSector(const char* oem, uint16_t bps, uint8_t spc, uint16_t reserved,
                                uint8_t fats, uint16_t rootEntries, uint16_t total16,
                                uint16_t fat16, uint32_t total32, uint32_t fat32) {
  std::vector<uint8_t> s(512, 0);
  base::LeWriter w(s.data(), s.size());
  w.U8(0, 0xEB);
  w.U8(1, 0x3C);
  w.U8(2, 0x90);
  // Copies exactly eight bytes, so shorter names are padded with spaces by the caller.
  w.Bytes(3, oem, 8);
  w.U16(0x0B, bps);
  w.U8(0x0D, spc);
  w.U16(0x0E, reserved);
  w.U8(0x10, fats);
  w.U16(0x11, rootEntries);
  w.U16(0x13, total16);
  w.U8(0x15, 0xF8);
  w.U16(0x16, fat16);
  w.U32(0x20, total32);
  w.U32(0x24, fat32);
  // Each layout gets its own serial, so the value returned shows which offset was read. This one
  // begins on the top byte of the field at 0x24 and must be written after it, or its low byte
  // would be lost.
  w.U32(0x27, 0x11112222);  // FAT12/16 serial
  w.U32(0x43, 0x33334444);  // FAT32 serial
  w.U32(0x48, 0x55556666);  // NTFS serial (low half)
  w.U32(0x64, 0x77778888);  // exFAT serial
  w.U16(510, 0xAA55);
  return s;
}

TEST(BootSectorTest, NamesTheFileSystem) {
  // The second row has no 16-bit total and takes its size from the 32-bit one. The NTFS row with
  // 100-byte sectors shows that the name in the sector is not enough by itself.
  const struct {
    std::vector<uint8_t> sector;
    const char* name;
    uint32_t serial;
  } kCases[] = {
      {BootSector("mkfs.fat", 512, 4, 1, 2, 512, 8192, 8, 0, 0), "FAT", 0x11112222},
      {BootSector("mkfs.fat", 512, 4, 4, 2, 512, 0, 64, 131072, 0), "FAT", 0x11112222},
      {BootSector("mkfs.fat", 512, 1, 32, 2, 0, 0, 0, 102400, 800), "FAT32", 0x33334444},
      {BootSector("NTFS    ", 512, 8, 0, 0, 0, 0, 0, 0, 0), "NTFS", 0x55556666},
      {BootSector("EXFAT   ", 0, 0, 0, 0, 0, 0, 0, 0, 0), "exFAT", 0x77778888},
      {BootSector("mkfs.fat", 500, 4, 1, 2, 512, 8192, 8, 0, 0), nullptr, 0},   // sector size
      {BootSector("mkfs.fat", 512, 3, 1, 2, 512, 8192, 8, 0, 0), nullptr, 0},   // cluster size
      {BootSector("mkfs.fat", 512, 4, 0, 2, 512, 8192, 8, 0, 0), nullptr, 0},   // no reserved
      {BootSector("mkfs.fat", 512, 4, 1, 0, 512, 8192, 8, 0, 0), nullptr, 0},   // no FAT
      {BootSector("mkfs.fat", 512, 4, 1, 2, 512, 0, 8, 0, 0), nullptr, 0},      // no size
      {BootSector("mkfs.fat", 512, 1, 32, 2, 512, 0, 0, 102400, 800), nullptr, 0},  // FAT32 root
      {BootSector("NTFS    ", 100, 8, 0, 0, 0, 0, 0, 0, 0), nullptr, 0},
      {std::vector<uint8_t>(512, 0), nullptr, 0},
  };
  for (size_t i = 0; i < std::size(kCases); ++i) {
    uint32_t serial = 0;
    const char* name =
        FileSystemNameOfBootSector(kCases[i].sector.data(), kCases[i].sector.size(), &serial);
    if (!kCases[i].name) {
      EXPECT_EQ(name, nullptr) << i;
      continue;
    }
    ASSERT_NE(name, nullptr) << i;
    EXPECT_STREQ(name, kCases[i].name) << i;
    EXPECT_EQ(serial, kCases[i].serial) << i;
  }
  // A short read names nothing.
  EXPECT_EQ(FileSystemNameOfBootSector(kCases[0].sector.data(), 511, nullptr), nullptr);
}

}  // namespace
}  // namespace plat
