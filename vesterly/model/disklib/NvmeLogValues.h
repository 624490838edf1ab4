#ifndef VESTERLY_MODEL_DISKLIB_NVMELOGVALUES_H_
#define VESTERLY_MODEL_DISKLIB_NVMELOGVALUES_H_

#include <cstddef>
#include <cstdint>

#include "model/disklib/DiskSmartInfo.h"

// Takes temperature, spare, host totals, power cycles and hours from the NVMe
// health log in SmartReadData, and rebuilds the 15 attribute rows.
void ApplyNvmeHealthLog(DiskSmartInfo& asi);

// A 56-bit count of 512-byte data units at |offset| of the log, in gigabytes
// (units * 512 / 2^20), low 32 bits.
int32_t NvmeGigabytes(const uint8_t* log, size_t size, size_t offset);

#endif  // VESTERLY_MODEL_DISKLIB_NVMELOGVALUES_H_
