#ifndef VESTERLY_MODEL_DISKLIB_NVMEBRIDGEREQUESTS_H_
#define VESTERLY_MODEL_DISKLIB_NVMEBRIDGEREQUESTS_H_

#include <cstddef>
#include <cstdint>

#include "base/strings/string16.h"
#include "model/disklib/SmartAttribute.h"
#include "platform/storage/pcie_link.h"

// Fills the first 15 attribute slots from the NVMe SMART / health log.
void NvmeHealthLogToAttributes(const uint8_t* log, size_t logSize, SmartAttribute* attributes);
// Link values of the controller behind a physical drive.
plat::PcieLinkInfo GetPcieLinkInfo(int32_t physicalDriveId);
// "PCIe %d.0 x%d", or "----" when either value is 0.
base::string16 FormatPcieLinkText(uint32_t speed, uint32_t width);
// Transfer-mode texts of an NVMe entry from its link values.
void SetPcieLinkTexts(base::string16* currentMode, base::string16* maxMode,
                      const plat::PcieLinkInfo& link);

#endif  // VESTERLY_MODEL_DISKLIB_NVMEBRIDGEREQUESTS_H_
