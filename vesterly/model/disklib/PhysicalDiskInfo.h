#ifndef VESTERLY_MODEL_DISKLIB_PHYSICALDISKINFO_H_
#define VESTERLY_MODEL_DISKLIB_PHYSICALDISKINFO_H_

#include <cstdint>

#include "base/strings/string16.h"

// One disk device as the device-interface enumeration sees it.
class PhysicalDiskInfo {
 public:
  uint32_t deviceNumber = 0;
  uint32_t removableMedia = 0;
  base::string16 vendorId;
  base::string16 productId;
  base::string16 productRevision;
  base::string16 serialNumber;
  base::string16 busType;
  uint32_t bytesPerSector = 0;
  uint64_t size = 0;  // bytes
};

#endif  // VESTERLY_MODEL_DISKLIB_PHYSICALDISKINFO_H_
