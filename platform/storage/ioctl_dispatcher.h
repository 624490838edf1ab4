#ifndef PLATFORM_STORAGE_IOCTL_DISPATCHER_H_
#define PLATFORM_STORAGE_IOCTL_DISPATCHER_H_

#include <cstdint>

#include "platform/storage/device_object.h"

namespace plat {

// Decodes one control request in the program's buffer layouts, runs it on
// the device and encodes the answer. Returns false with *error set on
// failure (*bytesReturned may still tell a partial answer).
bool DispatchIoControl(DeviceObject* device, uint32_t code, const void* in,
                       uint32_t inSize, void* out, uint32_t outSize,
                       uint32_t* bytesReturned, uint32_t* error);

}  // namespace plat

#endif  // PLATFORM_STORAGE_IOCTL_DISPATCHER_H_
