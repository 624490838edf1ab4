#ifndef PLATFORM_STORAGE_REQUEST_LOG_H_
#define PLATFORM_STORAGE_REQUEST_LOG_H_

#include <cstdint>

#include "base/strings/string16.h"

namespace plat {

// Appends one control request to the log read by GetIoRequestLog.
void RecordIoRequest(const base::string16& device, uint32_t code,
                     const void* input, uint32_t inputSize);

}  // namespace plat

#endif  // PLATFORM_STORAGE_REQUEST_LOG_H_
