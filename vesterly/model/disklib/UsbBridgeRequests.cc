#include "model/disklib/DiskAtaSmart.h"
#include "model/disklib/NotAnswered.h"

// Not built yet: the SCSI pass-through command blocks of the USB bridge families.
bool DiskAtaSmart::DoIdentifyDeviceSat(int32_t, uint8_t, uint8_t*, int32_t) {
  return NotAnswered();
}
bool DiskAtaSmart::GetSmartAttributeSat(int32_t, uint8_t, DiskSmartInfo&) {
  return NotAnswered();
}
bool DiskAtaSmart::GetSmartThresholdSat(int32_t, uint8_t, DiskSmartInfo&) {
  return NotAnswered();
}
int32_t DiskAtaSmart::ControlSmartStatusSat(int32_t, uint8_t, int32_t) {
  return NotAnswered() ? 1 : 0;
}
int32_t DiskAtaSmart::SendSetFeaturesSat(int32_t, uint8_t, uint8_t, uint8_t, int32_t) {
  return NotAnswered() ? 1 : 0;
}
