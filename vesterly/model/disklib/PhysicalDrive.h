#ifndef VESTERLY_MODEL_DISKLIB_PHYSICALDRIVE_H_
#define VESTERLY_MODEL_DISKLIB_PHYSICALDRIVE_H_

#include <cstdint>

#include "base/strings/string16.h"
#include "platform/storage/device_io.h"

// "\\.\PhysicalDrive%d".
base::string16 PhysicalDriveName(int32_t physicalDriveId);
// The drive opened for reading and writing (what the command requests need);
// only the low 8 bits of the number count.
plat::ScopedHandle OpenPhysicalDrive(int32_t physicalDriveId);

#endif  // VESTERLY_MODEL_DISKLIB_PHYSICALDRIVE_H_
