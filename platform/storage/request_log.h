#ifndef PLATFORM_STORAGE_REQUEST_LOG_H_
#define PLATFORM_STORAGE_REQUEST_LOG_H_

#include <cstdint>

#include "base/strings/string16.h"

namespace plat {

// Appends one control request to the log read by GetIoRequestLog, while
// the log is on (from ClearIoRequestLog on).
void RecordIoRequest(const base::string16& device, uint32_t code,
                     const void* input, uint32_t inputSize);

// Turns the log off and empties it (a new machine starts without one).
void StopIoRequestLog();

}  // namespace plat

#endif  // PLATFORM_STORAGE_REQUEST_LOG_H_
