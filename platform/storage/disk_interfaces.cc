/*
 * Builds one device path for each drive number of the current machine; the text is ASCII, so
 * widening each char gives valid UTF-16.
 */
#include "platform/storage/disk_interfaces.h"

#include <string>

#include "platform/storage/machine.h"

namespace plat {

std::vector<base::string16> GetDiskInterfacePaths() {
  std::vector<base::string16> paths;
  for (int n : CurrentMachine()->DriveNumbers()) {
    const std::string path = "\\\\.\\PhysicalDrive" + std::to_string(n);
    paths.emplace_back(path.begin(), path.end());
  }
  return paths;
}

}  // namespace plat
