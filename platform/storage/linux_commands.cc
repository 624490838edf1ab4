/*
 * Delivers SCSI and ATA commands to an open drive descriptor and reports an error code plus status
 * and registers. On the SG_IO path an ATA command is wrapped in a SCSI command block, runs through
 * SendSgIo and gets its result registers from the sense data; on the IDE path it goes straight to
 * the driver. The register array works both ways: a finished command leaves the ATA status in the
 * command slot and the ATA error in the features slot. The descriptor is borrowed and is not
 * closed here.
 */
#include "platform/storage/linux_commands.h"

#include <linux/hdreg.h>
#include <scsi/sg.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/storage/device_io.h"
#include "platform/storage/fd_util.h"
#include "platform/storage/identify_block.h"
#include "platform/storage/ioctl_codes.h"
#include "platform/storage/ioctl_layouts.h"

namespace plat {

namespace {

namespace reg = ata_registers;

constexpr uint8_t kHostOk = 0;
constexpr uint8_t kDriverSense = 0x08;

// The result is in milliseconds, as sg_io_hdr_t expects: 0 becomes 1000 and 300 becomes 60000.
uint32_t Timeout(uint32_t seconds) {
  return std::clamp<uint32_t>(seconds, 1, 60) * 1000;
}

// ATA status return descriptor (type 09h) of descriptor-format sense data.
bool AtaStatusFromSense(const uint8_t* sense, size_t length, uint8_t* error,
                        uint8_t* status) {
  // The top bit of byte 0 is masked off because it is not part of the response code. Fixed-format
  // sense (70h) stops here and yields no registers.
  if (length < 8 || (sense[0] & 0x7F) != 0x72) return false;
  size_t end = std::min<size_t>(length, 8u + sense[7]);
  // The second byte of a descriptor counts the bytes after it, so 09h 0Ch spans 2 + 12 = 14 bytes
  // with the status in the last one. A descriptor that runs past the received bytes ends the walk.
  for (size_t at = 8; at + 2 <= end;) {
    const size_t dlen = 2u + sense[at + 1];
    if (at + dlen > end) break;
    if (sense[at] == 0x09 && dlen >= 14) {
      *error = sense[at + 3];
      *status = sense[at + 13];
      return true;
    }
    at += dlen;
  }
  return false;
}

bool IsIdentify(const AtaCommand& c) {
  return c.regs[reg::kCommand] == kAtaIdentifyDevice;
}

// Needs a data-in buffer of 512 bytes or more; in a longer one the bytes after the block are
// zeroed.
uint32_t AnswerIdentify(AtaCommand& c, const DriveIdentity& identity) {
  if (c.direction != AtaCommand::kDataIn || c.length < 512) return kErrorNotSupported;
  const std::array<uint8_t, 512> block = BuildIdentifyBlock(identity);
  memcpy(c.data, block.data(), 512);
  memset(c.data + 512, 0, c.length - 512);
  c.regs[reg::kCommand] = kAtaStatusReady;
  c.regs[reg::kFeatures] = 0;
  return kErrorSuccess;
}

// The SAT form of an IDENTIFY DEVICE command block.
bool IsSatIdentify(const ScsiCommand& c) {
  // The ATA command byte is at index 9 in the 12-byte form and at 14 in the 16-byte form.
  if (c.cdb[0] == 0xA1 && c.cdbLength >= 12) return c.cdb[9] == kAtaIdentifyDevice;
  if (c.cdb[0] == 0x85 && c.cdbLength >= 16) return c.cdb[14] == kAtaIdentifyDevice;
  return false;
}

}  // namespace

uint32_t SendSgIo(int fd, ScsiCommand& c) {
  uint8_t sense[64] = {};
  sg_io_hdr_t h;
  memset(&h, 0, sizeof(h));
  h.interface_id = 'S';
  h.cmd_len = c.cdbLength;
  h.cmdp = c.cdb;
  h.mx_sb_len = sizeof(sense);
  h.sbp = sense;
  h.timeout = Timeout(c.timeoutSeconds);
  if (c.length && c.direction == kScsiDataIn) h.dxfer_direction = SG_DXFER_FROM_DEV;
  else if (c.length && c.direction == kScsiDataOut) h.dxfer_direction = SG_DXFER_TO_DEV;
  else h.dxfer_direction = SG_DXFER_NONE;
  if (h.dxfer_direction != SG_DXFER_NONE) {
    h.dxferp = c.data;
    h.dxfer_len = c.length;
  }
  int r;
  do {
    r = ioctl(fd, SG_IO, &h);
  } while (r < 0 && errno == EINTR);
  if (r < 0) return ErrorFromErrno(errno);
  // The sense bit alone in driver_status is not a delivery failure: the SCSI status and sense then
  // go to the caller together with a success code.
  if (h.host_status != kHostOk || (h.driver_status & ~kDriverSense)) return kErrorIoDevice;
  c.status = h.status;
  c.sense.assign(sense, sense + std::min<size_t>(h.sb_len_wr, sizeof(sense)));
  // With 512 bytes asked for and a residue of 112, 400 were transferred. The clamp keeps the
  // unsigned subtraction below from wrapping.
  const int resid = std::clamp<int>(h.resid, 0, static_cast<int>(h.dxfer_len));
  c.transferred = h.dxfer_direction == SG_DXFER_NONE ? 0 : h.dxfer_len - resid;
  return kErrorSuccess;
}

// One ATA command as ATA PASS-THROUGH (16) through SG_IO.
uint32_t SendAtaOverSgIo(int fd, AtaCommand& a) {
  ScsiCommand s;
  s.cdbLength = 16;
  s.cdb[0] = 0x85;
  uint8_t count = a.regs[reg::kSectorCount];
  switch (a.direction) {
    case AtaCommand::kDataIn:
      s.cdb[1] = 4 << 1;  // PIO data-in
      s.cdb[2] = 0x0E;    // from device, blocks, length in sector count
      // The flags above take the transfer length from this field, so a zero count is derived from
      // the buffer: 1024 bytes give 2. The cap of 255 keeps it within one byte.
      if (count == 0) count = static_cast<uint8_t>(std::min<uint32_t>(a.length / 512, 255));
      s.direction = kScsiDataIn;
      break;
    case AtaCommand::kDataOut:
      s.cdb[1] = 5 << 1;  // PIO data-out
      s.cdb[2] = 0x06;
      s.direction = kScsiDataOut;
      break;
    default:
      s.cdb[1] = 3 << 1;  // non-data
      // Asks for CHECK CONDITION with the registers in the sense data even on success, which is
      // why that status is accepted below.
      s.cdb[2] = 0x20;    // return the registers
      s.direction = kScsiDataUnspecified;
      break;
  }
  s.cdb[4] = a.regs[reg::kFeatures];
  s.cdb[6] = count;
  s.cdb[8] = a.regs[reg::kSectorNumber];
  s.cdb[10] = a.regs[reg::kCylinderLow];
  s.cdb[12] = a.regs[reg::kCylinderHigh];
  s.cdb[13] = a.regs[reg::kDriveHead];
  s.cdb[14] = a.regs[reg::kCommand];
  s.data = a.data;
  s.length = a.direction == AtaCommand::kNoData ? 0 : a.length;
  const uint32_t result = SendSgIo(fd, s);
  if (result != kErrorSuccess) return result;
  // These values stand when the command ends GOOD without a status descriptor.
  uint8_t error = 0, status = kAtaStatusReady;
  const bool hasRegisters = AtaStatusFromSense(s.sense.data(), s.sense.size(), &error, &status);
  if (s.status == kScsiStatusGood || (s.status == kScsiStatusCheckCondition && hasRegisters)) {
    a.regs[reg::kFeatures] = error;
    a.regs[reg::kCommand] = status;
    if (status & kAtaStatusError) return kErrorIoDevice;
    if (a.direction == AtaCommand::kDataIn && s.transferred < a.length) return kErrorIoDevice;
    return kErrorSuccess;
  }
  return kErrorIoDevice;
}

// One ATA command through the IDE driver's HDIO_DRIVE_CMD.
uint32_t SendAtaOverHdio(int fd, AtaCommand& a) {
  if (a.direction == AtaCommand::kDataOut) return kErrorNotSupported;
  // The args array has room for the four header bytes and one sector only.
  if (a.direction == AtaCommand::kDataIn && a.length != 512) return kErrorNotSupported;
  uint8_t args[4 + 512] = {};
  const uint8_t command = a.regs[reg::kCommand];
  args[0] = command;
  // For SMART the driver takes the sector number from this byte and the count from args[3].
  args[1] = command == kAtaSmart ? a.regs[reg::kSectorNumber] : a.regs[reg::kSectorCount];
  args[2] = a.regs[reg::kFeatures];
  args[3] = a.direction == AtaCommand::kDataIn ? 1 : 0;
  int r;
  do {
    r = ioctl(fd, HDIO_DRIVE_CMD, args);
  } while (r < 0 && errno == EINTR);
  if (r < 0) return errno == EIO ? kErrorIoDevice : ErrorFromErrno(errno);
  a.regs[reg::kCommand] = args[0];
  a.regs[reg::kFeatures] = args[1];
  if (a.direction == AtaCommand::kDataIn) memcpy(a.data, args + 4, 512);
  return kErrorSuccess;
}

uint32_t LinuxDriveCommands::SendAta(AtaCommand& c) {
  uint32_t result = kErrorNotSupported;
  if (path_ == kSgIo) result = SendAtaOverSgIo(fd_, c);
  else if (path_ == kHdio) result = SendAtaOverHdio(fd_, c);
  // With kNone the result is still kErrorNotSupported here, so IDENTIFY is answered from
  // identity_. If no block can be placed, as with a buffer under 512 bytes, the first error is
  // returned.
  if (result != kErrorSuccess && IsIdentify(c)) {
    const uint32_t built = AnswerIdentify(c, identity_);
    if (built == kErrorSuccess) return built;
  }
  return result;
}

uint32_t LinuxDriveCommands::SendScsi(ScsiCommand& c) {
  uint32_t result = path_ == kSgIo ? SendSgIo(fd_, c) : kErrorNotSupported;
  // A short transfer or another SCSI status counts as unanswered even though SendSgIo returned
  // success.
  const bool answered = result == kErrorSuccess && c.status == kScsiStatusGood &&
                        c.transferred == c.length;
  if (!answered && IsSatIdentify(c) && c.direction == kScsiDataIn && c.length >= 512) {
    AtaCommand a;
    a.regs[reg::kCommand] = kAtaIdentifyDevice;
    a.direction = AtaCommand::kDataIn;
    a.data = c.data;
    a.length = c.length;
    // AnswerIdentify sets the registers of the temporary command only, so the SCSI outcome is
    // written to c here, and sense from a failed attempt is dropped.
    if (AnswerIdentify(a, identity_) == kErrorSuccess) {
      c.status = kScsiStatusGood;
      c.sense.clear();
      c.transferred = c.length;
      return kErrorSuccess;
    }
  }
  return result;
}

}  // namespace plat
