#ifndef PLATFORM_STORAGE_SIM_COMMANDS_H_
#define PLATFORM_STORAGE_SIM_COMMANDS_H_

#include <cstdint>
#include <vector>

#include "platform/storage/device_object.h"
#include "platform/storage/machine_description.h"

namespace plat {

// The command side of a simulated drive: ATA commands answered from its
// fixtures, SCSI commands as its bus and USB bridge would take them: a
// bridge answers only the command blocks of its own family.
class SimDriveCommands {
 public:
  explicit SimDriveCommands(const SimDriveSpec& spec) : spec_(spec) {}

  // An ATA command sent straight to the drive (not possible on USB).
  uint32_t SendAta(AtaCommand& command);
  uint32_t SendScsi(ScsiCommand& command);

 private:
  uint32_t RunAta(AtaCommand& command);
  bool SatToAta(const ScsiCommand& scsi, AtaCommand* ata);
  bool VendorToAta(const ScsiCommand& scsi, AtaCommand* ata);
  uint32_t JmicronNvme(ScsiCommand& command);
  uint32_t AsmediaNvme(ScsiCommand& command);
  static uint32_t Reject(ScsiCommand& command, uint8_t asc);
  static void Reply(ScsiCommand& command, const std::vector<uint8_t>& bytes);

  const SimDriveSpec& spec_;
  std::vector<uint8_t> pendingNvmeRequest_;  // JMicron step 1
};

}  // namespace plat

#endif  // PLATFORM_STORAGE_SIM_COMMANDS_H_
