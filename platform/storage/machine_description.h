#ifndef PLATFORM_STORAGE_MACHINE_DESCRIPTION_H_
#define PLATFORM_STORAGE_MACHINE_DESCRIPTION_H_

#include <cstdint>
#include <string>
#include <vector>

#include "platform/storage/device_object.h"
#include "platform/storage/pcie_link.h"
#include "platform/storage/windows_version.h"

namespace plat {

// One drive of a simulated machine (format in simulated_machine.h).
struct SimDriveSpec {
  // The USB bridge: SAT or a vendor family of ATA command blocks, an NVMe
  // bridge, or none (the drive takes no ATA command at all).
  enum Bridge {
    kBridgeSat,
    kBridgeSunplus,
    kBridgeLogitec1,
    kBridgeLogitec2,
    kBridgeJmicron,
    kBridgeCypress,
    kBridgeJmicronNvme,
    kBridgeAsmediaNvme,
    kBridgeNone
  };
  int number = 0;
  std::string imagePath;
  uint64_t imageSize = 0;
  uint32_t busType = 0;
  Bridge bridge = kBridgeSat;
  bool removable = false;
  uint32_t sectorSize = 512;
  std::string model;
  std::string serial;
  std::string firmware;
  std::vector<uint8_t> identify;  // empty: built from the texts
  std::vector<uint8_t> smartData;
  std::vector<uint8_t> smartThresholds;
  std::vector<uint8_t> nvmeIdentify;
  std::vector<uint8_t> nvmeHealth;
  PcieLinkInfo link;
};

struct SimVolumeSpec {
  char letter = 0;
  std::vector<DiskExtent> extents;
  bool hasFreeBytes = false;
  uint64_t freeBytes = 0;
};

struct MachineDescription {
  OsVersionInfo version;
  char systemDrive = 'C';
  std::vector<SimDriveSpec> drives;    // by number
  std::vector<SimVolumeSpec> volumes;  // by letter
};

// Parses a description; relative paths are taken from baseDir. Reads the
// fixture files and checks every number, range and size. On failure *error
// tells the line and the fault.
bool ParseMachineDescription(const std::string& text, const std::string& baseDir,
                             MachineDescription* description, std::string* error);

}  // namespace plat

#endif  // PLATFORM_STORAGE_MACHINE_DESCRIPTION_H_
