/*
 * Finds the PCIe controller behind a block device in sysfs and reads its link speeds and widths.
 * GetNvmeControllerDeviceId climbs from the drive's device folder to a PCI function; the path it
 * returns is what ReadPcieLinkProperties takes and checks again before reading. GetPcieLinkInfo
 * goes through the current machine instead, so a simulated one can answer from its description.
 */
#include "platform/storage/pcie_link.h"

#include "platform/storage/machine.h"
#include "platform/storage/sysfs.h"

namespace plat {

namespace {

// Parents walked at most from the device up to the PCI function.
constexpr int kMaxDepth = 64;
// The widest PCIe link has 32 lanes; a larger number is treated as not known.
constexpr uint64_t kMaxLinkWidth = 32;

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The resolved <root>/devices folder; empty when it does not exist.
std::string DevicesFolder(const std::string& sysfsRoot) {
  return RealPath(sysfsRoot + "/devices");
}

// The added slash keeps "/sys/devices2/x" from passing as inside "/sys/devices". The folder itself
// does not count as inside, which ends the climb there, and an empty devices path lets nothing
// pass.
bool Inside(const std::string& path, const std::string& devices) {
  return !devices.empty() && path.size() > devices.size() + 1 &&
         path.compare(0, devices.size() + 1, devices + "/") == 0;
}

std::string SubsystemOf(const std::string& dir) { return RealPath(dir + "/subsystem"); }

bool IsPciFunction(const std::string& dir) { return EndsWith(SubsystemOf(dir), "/bus/pci"); }

bool IsUsbDevice(const std::string& dir) { return EndsWith(SubsystemOf(dir), "/bus/usb"); }

uint32_t LinkWidth(const std::string& path) {
  uint64_t width = 0;
  return ReadSysfsNumber(path, &width) && width <= kMaxLinkWidth ? static_cast<uint32_t>(width)
                                                                 : 0;
}

uint32_t LinkSpeed(const std::string& path) {
  std::string text;
  return ReadSysfsText(path, &text) ? PcieGenerationOfSpeed(text) : 0;
}

}  // namespace

PcieLinkInfo GetPcieLinkInfo(int physicalDrive) {
  if (physicalDrive < 0) return PcieLinkInfo();
  return CurrentMachine()->PcieLink(physicalDrive);
}

std::string GetNvmeControllerDeviceId(const std::string& sysfsRoot,
                                      const std::string& blockName) {
  // The name must be a single path component, or the path built below would lead outside the block
  // folder.
  if (blockName.empty() || blockName == "." || blockName == ".." ||
      blockName.find('/') != std::string::npos)
    return std::string();
  const std::string devices = DevicesFolder(sysfsRoot);
  std::string dir = RealPath(sysfsRoot + "/block/" + blockName + "/device");
  for (int depth = 0; depth < kMaxDepth && Inside(dir, devices); ++depth) {
    // A USB device lies below its host's PCI function, so the climb meets it first and stops
    // before taking the host for the drive's controller.
    if (IsUsbDevice(dir)) return std::string();
    if (IsPciFunction(dir)) return dir;
    // dir is a resolved path, so cutting the last component gives the real parent.
    dir = dir.substr(0, dir.find_last_of('/'));
  }
  return std::string();
}

PcieLinkInfo ReadPcieLinkProperties(const std::string& sysfsRoot,
                                    const std::string& controllerId) {
  PcieLinkInfo link;
  if (controllerId.empty()) return link;
  const std::string dir = RealPath(controllerId);
  if (!Inside(dir, DevicesFolder(sysfsRoot)) || !IsPciFunction(dir)) return link;
  link.maxSpeed = LinkSpeed(dir + "/max_link_speed");
  link.maxWidth = LinkWidth(dir + "/max_link_width");
  link.currentSpeed = LinkSpeed(dir + "/current_link_speed");
  link.currentWidth = LinkWidth(dir + "/current_link_width");
  return link;
}

uint32_t PcieGenerationOfSpeed(const std::string& text) {
  static const std::pair<const char*, uint32_t> kSpeeds[] = {
      {"2.5 GT/s", 1}, {"5.0 GT/s", 2},  {"5 GT/s", 2},   {"8.0 GT/s", 3},
      {"8 GT/s", 3},   {"16.0 GT/s", 4}, {"16 GT/s", 4},  {"32.0 GT/s", 5},
      {"32 GT/s", 5},  {"64.0 GT/s", 6}, {"64 GT/s", 6}};
  // Only the start of the text is compared, so a trailing " PCIe" does no harm and "2.5 GT/s" is
  // not taken for "5 GT/s".
  for (const auto& [prefix, generation] : kSpeeds)
    if (text.rfind(prefix, 0) == 0) return generation;
  return 0;
}

}  // namespace plat
