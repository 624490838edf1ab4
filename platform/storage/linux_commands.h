#ifndef PLATFORM_STORAGE_LINUX_COMMANDS_H_
#define PLATFORM_STORAGE_LINUX_COMMANDS_H_

#include <cstdint>

#include "platform/storage/device_object.h"
#include "platform/storage/identify_block.h"

namespace plat {

// SCSI command through SG_IO. Returns 0 when delivered (the status tells
// the outcome), else an error code.
uint32_t SendSgIo(int fd, ScsiCommand& command);
// ATA command as ATA PASS-THROUGH (16) through SG_IO; 0 when it ran without
// error.
uint32_t SendAtaOverSgIo(int fd, AtaCommand& command);
// ATA command through HDIO_DRIVE_CMD (the old IDE driver).
uint32_t SendAtaOverHdio(int fd, AtaCommand& command);

// The command side of a Linux drive. A drive that cannot take ATA commands
// (or whose IDENTIFY fails) answers IDENTIFY, also in its SAT form, with a
// block built from what the kernel knows; its other ATA commands fail.
class LinuxDriveCommands {
 public:
  enum Path { kNone, kSgIo, kHdio };

  LinuxDriveCommands(int fd, Path path, DriveIdentity identity)
      : fd_(fd), path_(path), identity_(std::move(identity)) {}

  uint32_t SendAta(AtaCommand& command);
  uint32_t SendScsi(ScsiCommand& command);

 private:
  int fd_;
  Path path_;
  DriveIdentity identity_;
};

}  // namespace plat

#endif  // PLATFORM_STORAGE_LINUX_COMMANDS_H_
