/*
 * Builds the device path of a physical drive from its number and opens it without locking out
 * other readers and writers.
 */
#include "model/disklib/PhysicalDrive.h"

#include "model/disklib/DiskText.h"

base::string16 PhysicalDriveName(int32_t n) {
  return u"\\\\.\\PhysicalDrive" + disktext::Decimal(n);
}

plat::ScopedHandle OpenPhysicalDrive(int32_t physicalDriveId) {
  // The mask turns 258 into 2 and -1 into 255.
  return plat::ScopedHandle(plat::CreateFile(PhysicalDriveName(physicalDriveId & 0xFF),
                                             plat::kGenericRead | plat::kGenericWrite,
                                             plat::kFileShareRead | plat::kFileShareWrite));
}
