/*
 * Turns the raw NVMe health log already held in SmartReadData into the summary fields and
 * attribute rows of a DiskSmartInfo; the log bytes themselves stay unchanged.
 */
#include "model/disklib/NvmeLogValues.h"

#include "base/le_bytes.h"
#include "model/disklib/NvmeBridgeRequests.h"

int32_t NvmeGigabytes(const uint8_t* log, size_t size, size_t offset) {
  const uint64_t units = base::LeReader(log, size).Uint(offset, 7);
  // units * 512 / 2^20 == units / 2^11, and cannot overflow this way.
  return static_cast<int32_t>(static_cast<uint32_t>(units >> 11));
}

void ApplyNvmeHealthLog(DiskSmartInfo& asi) {
  const uint8_t* b = asi.SmartReadData.data();
  const size_t n = asi.SmartReadData.size();
  base::LeReader log(b, n);
  NvmeHealthLogToAttributes(b, n, asi.Attribute.data());
  asi.AttributeCount = 15;
  // Kelvin to whole degrees Celsius: 300 becomes 27, while a zero field counts as no reading.
  const int32_t kelvin = log.U16(1);
  asi.Temperature = kelvin == 0 ? kTemperatureUnknown : kelvin - 273;
  asi.Life = log.U8(3);
  asi.HostReads = NvmeGigabytes(b, n, 32);
  asi.HostWrites = NvmeGigabytes(b, n, 48);
  asi.PowerOnCount = static_cast<int32_t>(log.U32(112));
  asi.PowerOnTime = asi.PowerOnHours = static_cast<int32_t>(log.U32(128));
}
