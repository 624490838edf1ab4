#ifndef PLATFORM_STORAGE_PCIE_LINK_H_
#define PLATFORM_STORAGE_PCIE_LINK_H_

#include <cstdint>
#include <string>

// PCIe link of the controller behind a physical drive. On Linux the
// controller is the PCI function that the drive's sysfs "device" link leads
// to (max_link_speed, max_link_width, current_link_speed,
// current_link_width); a simulated machine states the values in its
// description.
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

// The controller of block device |blockName| in the sysfs tree at
// |sysfsRoot| ("/sys"): the nearest PCI function at or above the device that
// the drive's "device" link names, as a resolved path inside
// <sysfsRoot>/devices. Empty when there is none, when the way there crosses a
// USB device (the PCI function above is the USB host's), or when a link leads
// out of <sysfsRoot>/devices.
std::string GetNvmeControllerDeviceId(const std::string& sysfsRoot,
                                      const std::string& blockName);
// The four link values of that controller; every value that cannot be read
// is 0, and an id that does not resolve to a PCI function inside
// <sysfsRoot>/devices gives zeros without reading anything.
PcieLinkInfo ReadPcieLinkProperties(const std::string& sysfsRoot,
                                    const std::string& controllerId);

// PCIe generation of a sysfs link speed text ("8.0 GT/s PCIe" -> 3); 0 when
// unknown.
uint32_t PcieGenerationOfSpeed(const std::string& text);

}  // namespace plat

#endif  // PLATFORM_STORAGE_PCIE_LINK_H_
