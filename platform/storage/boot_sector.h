#ifndef PLATFORM_STORAGE_BOOT_SECTOR_H_
#define PLATFORM_STORAGE_BOOT_SECTOR_H_

#include <cstddef>
#include <cstdint>

namespace plat {

// The file-system name of a volume from its first sector: "NTFS", "FAT32",
// "FAT" (FAT12 and FAT16), "exFAT", or null for anything else. *serial (may
// be null) receives the volume serial number.
const char* FileSystemNameOfBootSector(const uint8_t* sector, size_t size,
                                       uint32_t* serial);

}  // namespace plat

#endif  // PLATFORM_STORAGE_BOOT_SECTOR_H_
