/*
 * Names a volume's file system by its type code and, for the FAT family, by its boot sector.
 * VolumeFileSystemName reads the first 512 bytes and FatNameOfBootSector judges them without any
 * device access. A failed open or read passes on a size of 0, which yields null and so the plain
 * name "FAT".
 */
#include "model/VolumeFileSystemName.h"

#include "base/le_bytes.h"
#include "model/PartitionerManager.h"
#include "platform/storage/device_io.h"

namespace {

constexpr uint32_t kMaxFat12Clusters = 4084;

}  // namespace

const char16_t* FatNameOfBootSector(const uint8_t* sector, size_t size) {
  // 0xEB and 0xE9 are the x86 jump opcodes that a FAT boot sector starts with.
  if (!sector || size < 512 || (sector[0] != 0xEB && sector[0] != 0xE9))
    return nullptr;
  base::LeReader r(sector, size);
  uint16_t bytesPerSector = 0, reserved = 0, rootEntries = 0, total16 = 0, fatSize16 = 0;
  uint8_t sectorsPerCluster = 0, fats = 0;
  uint32_t total32 = 0;
  r.U16(0x0B, &bytesPerSector);
  r.U8(0x0D, &sectorsPerCluster);
  r.U16(0x0E, &reserved);
  r.U8(0x10, &fats);
  r.U16(0x11, &rootEntries);
  r.U16(0x13, &total16);
  r.U16(0x16, &fatSize16);
  r.U32(0x20, &total32);
  // The first two are divisors below, so zero must be turned away here.
  if (bytesPerSector == 0 || sectorsPerCluster == 0 || fats == 0)
    return nullptr;
  if (fatSize16 == 0)
    return u"FAT32";
  // The 16-bit total is 0 when the 32-bit field holds the count.
  const uint64_t total = total16 ? total16 : total32;
  // 32 bytes an entry, rounded up to whole sectors: 224 entries in 512-byte sectors take 14.
  const uint64_t rootSectors =
      (static_cast<uint64_t>(rootEntries) * 32 + bytesPerSector - 1) / bytesPerSector;
  const uint64_t meta = reserved + static_cast<uint64_t>(fats) * fatSize16 + rootSectors;
  // A floppy with 2880 sectors, 1 reserved, two FATs of 9 and 14 root sectors has 2880 - 33 = 2847
  // clusters of one sector, hence FAT12. Metadata larger than the volume gives 0 instead of
  // wrapping round.
  const uint64_t clusters = total > meta ? (total - meta) / sectorsPerCluster : 0;
  return clusters <= kMaxFat12Clusters ? u"FAT12" : u"FAT16";
}

base::string16 VolumeFileSystemName(const PartitionerInfo& volume) {
  const int32_t type = volume.GetFileSystemType();
  if (type == kFileSystemNtfs)
    return u"NTFS";
  if (type == kFileSystemExFat)
    return u"exFAT";
  if (type < 1 || type > kFileSystemFat)
    return u"未知";
  uint8_t sector[512] = {};
  uint32_t got = 0;
  plat::HANDLE handle = plat::CreateFile(u"\\\\.\\" + volume.GetName(), plat::kGenericRead,
                                         plat::kFileShareRead | plat::kFileShareWrite);
  if (handle != plat::INVALID_HANDLE_VALUE) {
    if (!plat::ReadFile(handle, sector, sizeof(sector), &got))
      got = 0;
    plat::CloseHandle(handle);
  }
  const char16_t* name = FatNameOfBootSector(sector, got);
  return name ? name : u"FAT";
}
