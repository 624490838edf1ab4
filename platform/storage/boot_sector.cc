/*
 * Names a file system by its signature at offset 3 (NTFS, exFAT) or, failing that, by plausible
 * FAT boot fields. On a null result *serial stays untouched.
 */
#include "platform/storage/boot_sector.h"

#include <cstring>

#include "base/le_bytes.h"
#include "platform/storage/ioctl_layouts.h"

namespace plat {

namespace {

bool IsPowerOfTwo(uint32_t v) { return v && !(v & (v - 1)); }

}  // namespace

const char* FileSystemNameOfBootSector(const uint8_t* sector, size_t size,
                                       uint32_t* serial) {
  // 512 bytes cover every offset read below (the furthest field ends at 0x68), so the reader's
  // results are not checked.
  if (!sector || size < 512) return nullptr;
  base::LeReader r(sector, size);
  uint32_t s = 0;
  if (memcmp(sector + 3, "NTFS    ", 8) == 0) {
    uint16_t bps = 0;
    r.U16(0x0B, &bps);
    if (bps < 256 || bps > 4096 || !IsPowerOfTwo(bps)) return nullptr;
    r.U32(0x48, &s);
    if (serial) *serial = s;
    return "NTFS";
  }
  if (memcmp(sector + 3, "EXFAT   ", 8) == 0) {
    r.U32(0x64, &s);
    if (serial) *serial = s;
    return "exFAT";
  }
  // FAT: a sane BIOS parameter block.
  if (sector[0] != 0xEB && sector[0] != 0xE9) return nullptr;
  uint16_t bps = 0, reserved = 0, rootEntries = 0, total16 = 0, fat16 = 0;
  uint8_t spc = 0, fats = 0, media = 0;
  uint32_t total32 = 0, fat32 = 0;
  r.U16(0x0B, &bps);
  r.U8(0x0D, &spc);
  r.U16(0x0E, &reserved);
  r.U8(0x10, &fats);
  r.U16(0x11, &rootEntries);
  r.U16(0x13, &total16);
  r.U8(0x15, &media);
  r.U16(0x16, &fat16);
  r.U32(0x20, &total32);
  r.U32(0x24, &fat32);
  if (bps < 512 || bps > 4096 || !IsPowerOfTwo(bps)) return nullptr;
  // IsPowerOfTwo is false for 0, so zero sectors per cluster are refused as well.
  if (!IsPowerOfTwo(spc) || reserved == 0 || fats == 0) return nullptr;
  if (media != 0xF0 && media < 0xF8) return nullptr;
  if (total16 == 0 && total32 == 0) return nullptr;
  // A zero 16-bit FAT size marks FAT32, which keeps the size in a 32-bit field and has no fixed
  // root directory; its serial sits at 0x43 instead of 0x27.
  if (fat16 == 0) {
    if (fat32 == 0 || rootEntries != 0) return nullptr;
    r.U32(0x43, &s);
    if (serial) *serial = s;
    return "FAT32";
  }
  r.U32(0x27, &s);
  if (serial) *serial = s;
  return "FAT";
}

}  // namespace plat
