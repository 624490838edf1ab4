#include "model/disklib/NvmeBridgeRequests.h"

#include "model/disklib/DiskAtaSmart.h"
#include "model/disklib/NotAnswered.h"

// Not built yet: the NVMe bridge requests, their log rows and the link texts.
bool DiskAtaSmart::DoIdentifyDeviceNVMeJMicron(uint8_t*, int32_t) { return NotAnswered(); }
bool DiskAtaSmart::DoIdentifyDeviceNVMeASMedia(uint8_t*, int32_t) { return NotAnswered(); }
bool DiskAtaSmart::GetSmartAttributeNVMeJMicron(int32_t, DiskSmartInfo&) {
  return NotAnswered();
}
bool DiskAtaSmart::GetSmartAttributeNVMeASMedia(int32_t, DiskSmartInfo&) {
  return NotAnswered();
}
void NvmeHealthLogToAttributes(const uint8_t*, size_t, SmartAttribute*) { NotAnswered(); }
void SetPcieLinkTexts(base::string16*, base::string16*, const plat::PcieLinkInfo&) { NotAnswered(); }

// Not built yet: the controller's link through the WMI queries.
plat::PcieLinkInfo GetPcieLinkInfo(int32_t) {
  NotAnswered();
  return plat::PcieLinkInfo();
}
