#ifndef PLATFORM_STORAGE_DISK_INTERFACES_H_
#define PLATFORM_STORAGE_DISK_INTERFACES_H_

#include <vector>

#include "base/strings/string16.h"

// The present disk devices, as device paths that plat::CreateFile opens:
// "\\.\PhysicalDriveN" for every physical drive, lowest number first.
namespace plat {

std::vector<base::string16> GetDiskInterfacePaths();

}  // namespace plat

#endif  // PLATFORM_STORAGE_DISK_INTERFACES_H_
