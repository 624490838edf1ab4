#ifndef PLATFORM_STORAGE_LINUX_DRIVES_H_
#define PLATFORM_STORAGE_LINUX_DRIVES_H_

#include <cstdint>
#include <string>
#include <vector>

#include "platform/storage/device_object.h"
#include "platform/storage/identify_block.h"
#include "platform/storage/machine.h"

namespace plat {

// A whole-disk block device of /sys/block.
struct LinuxDrive {
  enum Kind { kSd, kHd, kVd, kXvd, kNvme, kMmc, kLoop };
  int number = 0;
  Kind kind = kSd;
  std::string kernelName;  // "sda"
  std::string sysPath;     // "/sys/block/sda"
  std::string devNode;     // "/dev/sda"
  std::string devNumber;   // "8:0"
  uint64_t size = 0;       // bytes
  uint32_t sectorSize = 512;
  bool removable = false;
  bool nonRotating = false;
  uint32_t busType = 0;
  std::string vendor;
  std::string model;
  std::string serial;
  std::string firmware;

  DeviceFacts Facts() const;
  DriveIdentity Identity() const;
};

// A volume of a listed drive: a partition or the whole disk.
struct LinuxVolume {
  int drive = 0;  // index into the drive list
  std::string devNode;
  std::string devNumber;
  uint32_t partitionNumber = 0;  // 0 for a whole disk
  uint64_t start = 0;            // bytes
  uint64_t size = 0;
};

struct LinuxLayout {
  std::vector<LinuxDrive> drives;
  std::vector<LinuxVolume> volumes;  // one per entry of letters
  std::vector<VolumeEntry> letters;
};

// Reads /sys/block and /proc/self/mountinfo. A whole disk without
// partitions is a volume when it is mounted or its boot sector names a file
// system. The volume mounted at "/" is C:, the others follow from D: (from C:
// when no listed volume is mounted at "/").
LinuxLayout ReadLinuxLayout();

}  // namespace plat

#endif  // PLATFORM_STORAGE_LINUX_DRIVES_H_
