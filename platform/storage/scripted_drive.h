#ifndef PLATFORM_STORAGE_SCRIPTED_DRIVE_H_
#define PLATFORM_STORAGE_SCRIPTED_DRIVE_H_

#include <functional>

#include "platform/storage/device_object.h"

namespace plat {

// Test API: makes current a machine of one fixed USB drive ("\\.\PhysicalDrive0",
// 1 MiB of zeros, no volumes) whose SCSI commands |answer| answers; its ATA
// commands fail. Its control requests go to the request log. The next
// ReloadMachineForTesting ends it.
using ScsiAnswer = std::function<void(ScsiCommand&)>;
void UseScriptedDriveForTesting(ScsiAnswer answer);

}  // namespace plat

#endif  // PLATFORM_STORAGE_SCRIPTED_DRIVE_H_
