#ifndef PLATFORM_STORAGE_MACHINE_H_
#define PLATFORM_STORAGE_MACHINE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/strings/string16.h"
#include "platform/storage/device_object.h"
#include "platform/storage/pcie_link.h"
#include "platform/storage/windows_version.h"

namespace plat {

// A lettered volume of the machine.
struct VolumeEntry {
  char letter = 0;  // 'A' to 'Z'
  std::vector<DiskExtent> extents;
  uint32_t partitionNumber = 0;
  bool removable = false;
  std::string mountPoint;  // empty when not mounted
  bool hasFreeBytes = false;
  uint64_t freeBytes = 0;
  uint64_t Size() const;
};

// The drives and volumes the program sees: the Linux devices, or a simulated
// machine from a description file.
class Machine {
 public:
  virtual ~Machine() = default;

  virtual bool simulated() const = 0;
  virtual std::string error() const { return std::string(); }
  // Physical drive numbers, lowest first.
  virtual std::vector<int> DriveNumbers() const = 0;
  const std::vector<VolumeEntry>& volumes() const { return volumes_; }
  const VolumeEntry* FindVolume(char letter) const;

  // Return null and set *error on failure.
  virtual std::unique_ptr<DeviceObject> OpenDrive(int number,
                                                  const base::string16& name,
                                                  uint32_t access,
                                                  uint32_t* error) = 0;
  virtual std::unique_ptr<DeviceObject> OpenVolume(char letter,
                                                   const base::string16& name,
                                                   uint32_t access,
                                                   uint32_t* error) = 0;

  virtual OsVersionInfo Version() const;
  virtual char SystemDriveLetter() const { return 'C'; }
  virtual PcieLinkInfo PcieLink(int number) const = 0;
  bool FreeSpace(char letter, uint64_t* freeToCaller, uint64_t* total,
                 uint64_t* totalFree) const;

 protected:
  std::vector<VolumeEntry> volumes_;
};

// 10.0 build 19045, workstation, no service pack.
OsVersionInfo DefaultWindowsVersion();

// The current machine (created on first use from VESTERLY_MACHINE).
std::shared_ptr<Machine> CurrentMachine();
void ResetCurrentMachine();
// Test API: makes |machine| current until the next reset or reload.
void SetMachineForTesting(std::shared_ptr<Machine> machine);

std::unique_ptr<Machine> CreateLinuxMachine();
std::unique_ptr<Machine> LoadSimulatedMachine(const std::string& path);

}  // namespace plat

#endif  // PLATFORM_STORAGE_MACHINE_H_
