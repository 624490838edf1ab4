/*
 * Answers ATA and SCSI commands for a simulated drive from the fixtures and texts of its spec.
 * SendAta serves drives that are not on USB; SendScsi picks a path by bus and bridge, unpacks a
 * SAT or vendor command block into an AtaCommand and runs it through the same RunAta. The NVMe
 * bridges reply straight from the NVMe fixtures. A refused SCSI command still returns
 * kErrorSuccess, with the failure in its status and sense data.
 */
#include "platform/storage/sim_commands.h"

#include <algorithm>
#include <cstring>

#include "platform/storage/device_io.h"
#include "platform/storage/identify_block.h"
#include "platform/storage/ioctl_codes.h"
#include "platform/storage/ioctl_layouts.h"

namespace plat {

namespace {

namespace reg = ata_registers;

constexpr uint8_t kSenseIllegalRequest = 0x05;
constexpr uint8_t kSenseAbortedCommand = 0x0B;
constexpr uint8_t kAscInvalidOpcode = 0x20;
constexpr uint8_t kAscInvalidField = 0x24;

// Builds fixed-format sense data for a current error (0x70). Byte 7 counts the bytes that follow
// it: 8 + 10 = 18, the whole block.
std::vector<uint8_t> FixedSense(uint8_t key, uint8_t asc) {
  std::vector<uint8_t> sense(18, 0);
  sense[0] = 0x70;
  sense[2] = key;
  sense[7] = 10;
  sense[12] = asc;
  return sense;
}

// On return the command and features registers hold status and error, as ATA reads them back at
// the same addresses. Direct ATA callers see the error code, while SendScsi turns it into sense
// data.
uint32_t Abort(AtaCommand& c) {
  c.regs[reg::kCommand] = kAtaStatusReady | kAtaStatusError;
  c.regs[reg::kFeatures] = 0x04;  // command aborted
  return kErrorIoDevice;
}

// block must hold 512 bytes. A longer buffer is filled up with zeros, so no old content is left in
// it; a shorter one, or a request that does not read, is aborted.
uint32_t Answer(AtaCommand& c, const uint8_t* block) {
  if (c.direction != AtaCommand::kDataIn || c.length < 512) return Abort(c);
  memcpy(c.data, block, 512);
  memset(c.data + 512, 0, c.length - 512);
  c.regs[reg::kCommand] = kAtaStatusReady;
  c.regs[reg::kFeatures] = 0;
  return kErrorSuccess;
}

// Where a vendor bridge family carries the ATA registers in its command
// block, and the bytes that mark the family.
struct VendorLayout {
  SimDriveSpec::Bridge bridge;
  uint8_t cdbLength;
  uint8_t mark[5];
  uint8_t markLength;
  uint8_t at[7];  // features, count, LBA low, mid, high, device, command
};

// The offsets in at follow the register order used by VendorToAta: for Sunplus, byte 5 is features
// and byte 11 the command. Each offset is below its row's cdbLength, so the length check there
// covers all reads; a new row must keep to that.
constexpr VendorLayout kVendorLayouts[] = {
    {SimDriveSpec::kBridgeSunplus, 12, {0xF8, 0x00, 0x22, 0x10}, 4, {5, 6, 7, 8, 9, 10, 11}},
    {SimDriveSpec::kBridgeLogitec1, 10, {0xE0, 0x00}, 2, {2, 3, 4, 5, 6, 7, 8}},
    {SimDriveSpec::kBridgeLogitec2, 16, {0xD8, 0x15, 0x00}, 3, {3, 10, 11, 12, 13, 14, 15}},
    {SimDriveSpec::kBridgeJmicron, 12, {0xDF, 0x10, 0x00, 0x02, 0x00}, 5,
     {5, 6, 7, 8, 9, 10, 11}},
    {SimDriveSpec::kBridgeCypress, 16, {0x24, 0x24, 0x00, 0xBE}, 4, {6, 7, 8, 9, 10, 11, 12}},
};

// Null for SAT, the NVMe bridges and none; SendScsi relies on this to tell the vendor families
// from the rest.
const VendorLayout* VendorLayoutOf(SimDriveSpec::Bridge bridge) {
  for (const VendorLayout& l : kVendorLayouts)
    if (l.bridge == bridge) return &l;
  return nullptr;
}

}  // namespace

uint32_t SimDriveCommands::SendAta(AtaCommand& command) {
  // A USB drive is reached through its bridge, so ATA commands for it must come wrapped in
  // SendScsi.
  if (spec_.busType == kBusTypeUsb) return kErrorNotSupported;
  return RunAta(command);
}

uint32_t SimDriveCommands::RunAta(AtaCommand& c) {
  const uint8_t command = c.regs[reg::kCommand];
  if (command == kAtaIdentifyDevice) {
    if (!spec_.identify.empty()) return Answer(c, spec_.identify.data());
    DriveIdentity id;
    id.model = spec_.model;
    id.serial = spec_.serial;
    id.firmware = spec_.firmware;
    // Counted in units of 512 bytes whatever the spec's sectorSize, and a partial last sector is
    // dropped: 1000000 bytes give 1953 sectors.
    id.sectors = spec_.imageSize / 512;
    const std::array<uint8_t, 512> block = BuildIdentifyBlock(id);
    return Answer(c, block.data());
  }
  // Without an IDENTIFY fixture the drive takes no other ATA command.
  if (spec_.identify.empty()) return Abort(c);
  if (command == kAtaSmart) {
    // SMART commands carry a fixed signature in the two cylinder registers; without it the command
    // is aborted.
    if (c.regs[reg::kCylinderLow] != kSmartCylinderLow ||
        c.regs[reg::kCylinderHigh] != kSmartCylinderHigh)
      return Abort(c);
    switch (c.regs[reg::kFeatures]) {
      case kSmartReadData:
        return spec_.smartData.empty() ? Abort(c) : Answer(c, spec_.smartData.data());
      case kSmartReadThresholds:
        return spec_.smartThresholds.empty() ? Abort(c)
                                             : Answer(c, spec_.smartThresholds.data());
      case kSmartEnableOperations:
        // Only reports ready. No enabled state is kept, so the SMART reads above work without this
        // command.
        if (c.direction != AtaCommand::kNoData) return Abort(c);
        c.regs[reg::kCommand] = kAtaStatusReady;
        return kErrorSuccess;
      default:
        return Abort(c);
    }
  }
  // Any feature is accepted and has no effect.
  if (command == kAtaSetFeatures && c.direction == AtaCommand::kNoData) {
    c.regs[reg::kCommand] = kAtaStatusReady;
    return kErrorSuccess;
  }
  return Abort(c);
}

// ATA PASS-THROUGH (12) and (16) into one ATA command.
bool SimDriveCommands::SatToAta(const ScsiCommand& s, AtaCommand* a) {
  const uint8_t* cdb = s.cdb;
  // SendScsi lets only 0xA1 and 0x85 through, so anything else here is the 16-byte form.
  const bool twelve = cdb[0] == 0xA1;
  if (s.cdbLength < (twelve ? 12 : 16)) return false;
  // The protocol sits in bits 1 to 4: a byte of 0x08 gives 4, PIO data-in.
  const uint8_t protocol = (cdb[1] >> 1) & 0x0F;
  if (twelve) {
    a->regs[reg::kFeatures] = cdb[3];
    a->regs[reg::kSectorCount] = cdb[4];
    a->regs[reg::kSectorNumber] = cdb[5];
    a->regs[reg::kCylinderLow] = cdb[6];
    a->regs[reg::kCylinderHigh] = cdb[7];
    a->regs[reg::kDriveHead] = cdb[8];
    a->regs[reg::kCommand] = cdb[9];
  } else {
    // The 16-byte form has two bytes for each of the features, count and LBA registers. Only the
    // low one is taken, so the high bytes of a 48-bit command are ignored.
    a->regs[reg::kFeatures] = cdb[4];
    a->regs[reg::kSectorCount] = cdb[6];
    a->regs[reg::kSectorNumber] = cdb[8];
    a->regs[reg::kCylinderLow] = cdb[10];
    a->regs[reg::kCylinderHigh] = cdb[12];
    a->regs[reg::kDriveHead] = cdb[13];
    a->regs[reg::kCommand] = cdb[14];
  }
  switch (protocol) {
    case 3:  // non-data
      a->direction = AtaCommand::kNoData;
      return true;
    case 4:  // PIO data-in
    case 6:  // DMA
      // DMA alone does not tell the direction, so the request must be a read; DMA writes are
      // refused.
      if (s.direction != kScsiDataIn) return false;
      a->direction = AtaCommand::kDataIn;
      a->data = s.data;
      a->length = s.length;
      return true;
    default:
      return false;
  }
}

// A vendor command block into one ATA command; the data direction is the
// pass-through request's.
bool SimDriveCommands::VendorToAta(const ScsiCommand& s, AtaCommand* a) {
  const VendorLayout* l = VendorLayoutOf(spec_.bridge);
  // The length must match exactly, and is tested before the mark is compared.
  if (!l || s.cdbLength != l->cdbLength || memcmp(s.cdb, l->mark, l->markLength) != 0)
    return false;
  const size_t regs[7] = {reg::kFeatures,     reg::kSectorCount,  reg::kSectorNumber,
                          reg::kCylinderLow,  reg::kCylinderHigh, reg::kDriveHead,
                          reg::kCommand};
  for (size_t i = 0; i < 7; ++i) a->regs[regs[i]] = s.cdb[l->at[i]];
  if (s.direction == kScsiDataIn && s.length > 0) {
    a->direction = AtaCommand::kDataIn;
    a->data = s.data;
    a->length = s.length;
  }
  return true;
}

// Refuses a command as an illegal request; asc says whether the opcode or a field was at fault.
// The return value is success because the command did reach the device.
uint32_t SimDriveCommands::Reject(ScsiCommand& c, uint8_t asc) {
  c.status = kScsiStatusCheckCondition;
  c.sense = FixedSense(kSenseIllegalRequest, asc);
  c.transferred = 0;
  return kErrorSuccess;
}

// Cuts bytes that are too long and pads short ones with zeros, then reports the full length: a
// 512-byte fixture in a 4096-byte buffer gives 3584 zeros and transferred = 4096.
void SimDriveCommands::Reply(ScsiCommand& c, const std::vector<uint8_t>& bytes) {
  const uint32_t n = std::min<uint32_t>(c.length, static_cast<uint32_t>(bytes.size()));
  memcpy(c.data, bytes.data(), n);
  memset(c.data + n, 0, c.length - n);
  c.transferred = c.length;
  c.status = kScsiStatusGood;
}

// Takes two commands per NVMe request: 0x80 writes a 512-byte request block, which is kept in
// pendingNvmeRequest_, and 0x82 then reads the reply to it.
uint32_t SimDriveCommands::JmicronNvme(ScsiCommand& c) {
  if (c.cdb[0] != 0xA1 || c.cdbLength < 12) return Reject(c, kAscInvalidOpcode);
  if (c.cdb[1] == 0x80 && c.direction == kScsiDataOut && c.length >= 512) {
    pendingNvmeRequest_.assign(c.data, c.data + 512);
    c.transferred = c.length;
    c.status = kScsiStatusGood;
    return kErrorSuccess;
  }
  if (c.cdb[1] == 0x82 && c.direction == kScsiDataIn && c.length > 0) {
    const std::vector<uint8_t>& q = pendingNvmeRequest_;
    const bool nvme = q.size() == 512 && memcmp(q.data(), "NVME", 4) == 0;
    const std::vector<uint8_t>* reply = nullptr;
    // Byte 8 holds the NVMe admin opcode and byte 48 its selector: 0x06 with 1 identifies the
    // controller, 0x02 with 2 reads the health log.
    if (nvme && q[8] == 0x06 && q[48] == 0x01) reply = &spec_.nvmeIdentify;
    if (nvme && q[8] == 0x02 && q[48] == 0x02) reply = &spec_.nvmeHealth;
    // A request is answered once; another 0x82 without a new 0x80 is refused. reply points into
    // spec_, so clearing does not touch it.
    pendingNvmeRequest_.clear();
    if (!reply || reply->empty()) return Reject(c, kAscInvalidField);
    Reply(c, *reply);
    return kErrorSuccess;
  }
  return Reject(c, kAscInvalidField);
}

// Needs one command only: byte 1 of the command block is the NVMe opcode and byte 3 the selector,
// with the same two pairs as in JmicronNvme.
uint32_t SimDriveCommands::AsmediaNvme(ScsiCommand& c) {
  if (c.cdb[0] != 0xE6 || c.direction != kScsiDataIn || c.length == 0)
    return Reject(c, kAscInvalidOpcode);
  const std::vector<uint8_t>* reply = nullptr;
  if (c.cdb[1] == 0x06 && c.cdb[3] == 0x01) reply = &spec_.nvmeIdentify;
  if (c.cdb[1] == 0x02 && c.cdb[3] == 0x02) reply = &spec_.nvmeHealth;
  if (!reply || reply->empty()) return Reject(c, kAscInvalidField);
  Reply(c, *reply);
  return kErrorSuccess;
}

uint32_t SimDriveCommands::SendScsi(ScsiCommand& c) {
  // Clears the results of an earlier use of the same command object, since the paths below set
  // only what differs from success.
  c.sense.clear();
  c.transferred = 0;
  c.status = kScsiStatusGood;
  const bool usb = spec_.busType == kBusTypeUsb;
  if (usb && spec_.bridge == SimDriveSpec::kBridgeJmicronNvme) return JmicronNvme(c);
  if (usb && spec_.bridge == SimDriveSpec::kBridgeAsmediaNvme) return AsmediaNvme(c);
  AtaCommand ata;
  if (usb && VendorLayoutOf(spec_.bridge)) {
    if (!VendorToAta(c, &ata)) return Reject(c, kAscInvalidOpcode);
  } else {
    // On USB only the SAT bridge takes these commands, so kBridgeNone ends in a refusal. On other
    // buses all drives but NVMe ones take them.
    const bool satTaken = usb ? spec_.bridge == SimDriveSpec::kBridgeSat
                              : spec_.busType != kBusTypeNvme;
    if (!satTaken || (c.cdb[0] != 0xA1 && c.cdb[0] != 0x85))
      return Reject(c, kAscInvalidOpcode);
    if (!SatToAta(c, &ata)) return Reject(c, kAscInvalidField);
  }
  // The drive's abort becomes a check condition with sense key 0x0B, which differs from the
  // illegal request that Reject reports for a block that could not be unpacked.
  if (RunAta(ata) != kErrorSuccess) {
    c.status = kScsiStatusCheckCondition;
    c.sense = FixedSense(kSenseAbortedCommand, 0);
    return kErrorSuccess;
  }
  // Answer has filled the whole buffer, zeros included, so a read counts in full.
  c.transferred = ata.direction == AtaCommand::kDataIn ? c.length : 0;
  return kErrorSuccess;
}

}  // namespace plat
