#ifndef VESTERLY_MODEL_VOLUMEFILESYSTEMNAME_H_
#define VESTERLY_MODEL_VOLUMEFILESYSTEMNAME_H_

#include <cstddef>
#include <cstdint>

#include "base/strings/string16.h"

class PartitionerInfo;

// "FAT12", "FAT16" or "FAT32" for a FAT boot sector (FAT32 when its 16-bit
// FAT size is 0, else FAT12 below 4085 clusters); null for anything else.
const char16_t* FatNameOfBootSector(const uint8_t* sector, size_t size);

// The file system a volume holds, as the disk list and the scan caption show
// it: "FAT12", "FAT16", "FAT32", "exFAT", "NTFS", or "未知" for none. A FAT
// volume whose first sector cannot be read is shown as "FAT".
base::string16 VolumeFileSystemName(const PartitionerInfo& volume);

#endif  // VESTERLY_MODEL_VOLUMEFILESYSTEMNAME_H_
