#include "platform/storage/pcie_link.h"

#include "platform/storage/machine.h"

namespace plat {

PcieLinkInfo GetPcieLinkInfo(int physicalDrive) {
  if (physicalDrive < 0) return PcieLinkInfo();
  return CurrentMachine()->PcieLink(physicalDrive);
}

}  // namespace plat
