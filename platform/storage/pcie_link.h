#ifndef PLATFORM_STORAGE_PCIE_LINK_H_
#define PLATFORM_STORAGE_PCIE_LINK_H_

#include <cstdint>

// PCIe link of the controller behind a physical drive: the nearest PCI device
// above the drive in sysfs that reports its link (max_link_speed,
// max_link_width, current_link_speed, current_link_width), or the values of
// the simulated machine's description.
namespace plat {

// Speed is the PCIe generation (2.5 GT/s = 1, 5 = 2, 8 = 3, 16 = 4, 32 = 5,
// 64 = 6), width the lane count; 0 means not known.
struct PcieLinkInfo {
  uint32_t maxSpeed = 0;
  uint32_t maxWidth = 0;
  uint32_t currentSpeed = 0;
  uint32_t currentWidth = 0;
};

// All zero when the drive does not exist or has no PCIe link.
PcieLinkInfo GetPcieLinkInfo(int physicalDrive);

}  // namespace plat

#endif  // PLATFORM_STORAGE_PCIE_LINK_H_
