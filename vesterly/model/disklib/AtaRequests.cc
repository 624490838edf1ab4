/*
 * Sends ATA commands to a physical drive through Windows device control calls and stores the
 * identify and S.M.A.R.T. results in disk entries. Reads first try SendAtaCommandPd when
 * UsePassThrough() allows it, then fall back on the S.M.A.R.T. control codes through
 * ReceiveDriveData. Feature changes go through SendSetFeatures, which picks the route from the
 * entry's CommandType. The level getters read the identify block held in the entry, so a change
 * shows there only after RereadIdentify has fetched the block again.
 */
#include <algorithm>
#include <array>
#include <vector>

#include "base/le_bytes.h"
#include "model/disklib/DebugOutput.h"
#include "model/disklib/DiskAtaSmart.h"
#include "model/disklib/PhysicalDrive.h"
#include "platform/storage/device_io.h"
#include "platform/storage/ioctl_codes.h"
#include "platform/storage/ioctl_layouts.h"

namespace {

constexpr uint32_t kDataSize = 512;
// Data starts this many bytes into the pass-through buffer. The driver learns the place from the
// DataBufferOffset field, so the two must agree.
constexpr uint32_t kAtaDataOffset = 44;
constexpr uint32_t kSmartReplySize = plat::send_cmd_out::kHeaderSize + kDataSize;  // 528

// SENDCMDINPARAMS for the S.M.A.R.T. control codes.
std::array<uint8_t, plat::send_cmd_in::kSize> SmartRequest(uint32_t bufferSize,
                                                           uint8_t features,
                                                           uint8_t cylinderLow,
                                                           uint8_t cylinderHigh, uint8_t target,
                                                           uint8_t command) {
  namespace in = plat::send_cmd_in;
  namespace reg = plat::ata_registers;
  std::array<uint8_t, in::kSize> req{};
  base::LeWriter w(req.data(), req.size());
  w.U32(in::kBufferSize, bufferSize);
  w.U8(in::kRegisters + reg::kFeatures, features);
  w.U8(in::kRegisters + reg::kSectorCount, 1);
  w.U8(in::kRegisters + reg::kSectorNumber, 1);
  w.U8(in::kRegisters + reg::kCylinderLow, cylinderLow);
  w.U8(in::kRegisters + reg::kCylinderHigh, cylinderHigh);
  w.U8(in::kRegisters + reg::kDriveHead, target);
  w.U8(in::kRegisters + reg::kCommand, command);
  w.U8(in::kDriveNumber, 0);
  return req;
}

// One 512-byte read through SMART_RCV_DRIVE_DATA; |out| is written only on success.
bool ReceiveDriveData(int32_t physicalDriveId, uint8_t target, uint8_t features,
                      uint8_t cylinderLow, uint8_t cylinderHigh, uint8_t command,
                      const char16_t* debugText, uint8_t* out) {
  plat::ScopedHandle drive = OpenPhysicalDrive(physicalDriveId);
  if (!drive.IsValid()) return false;
  const auto req = SmartRequest(kDataSize, features, cylinderLow, cylinderHigh, target, command);
  std::array<uint8_t, kSmartReplySize> reply{};
  uint32_t returned = 0;
  DiskDebugText(debugText);
  const bool ok = plat::DeviceIoControl(drive.Get(), plat::kSmartRcvDriveData, req.data(),
                                        plat::send_cmd_in::kSize, reply.data(),
                                        kSmartReplySize, &returned);
  drive.Reset();
  // A reply shorter than the full 528 bytes, 16 of header and 512 of data, counts as a failure, so
  // a partial block never reaches the caller.
  if (!ok || returned != kSmartReplySize) return false;
  return base::LeReader(reply.data(), reply.size())
      .Bytes(plat::send_cmd_out::kBuffer, kDataSize, out);
}

}  // namespace

// Asks the drive for its first 512 bytes and drops both the data and the outcome. Callers learn
// whether the drive answers from the command they send next.
void WakeUp(int32_t physicalDriveId) {
  if (physicalDriveId < 0) return;
  plat::ScopedHandle drive(plat::CreateFile(PhysicalDriveName(physicalDriveId),
                                            plat::kGenericRead, plat::kFileShareRead));
  if (!drive.IsValid()) return;
  int64_t position = 0;
  plat::SetFilePointerEx(drive.Get(), 0, &position, plat::kFileBegin);
  std::array<uint8_t, 512> sector{};
  uint32_t read = 0;
  plat::ReadFile(drive.Get(), sector.data(), sector.size(), &read);
}

// Sends one ATA command and returns 1 on success or 0 on failure. AtaPassThrough selects the ATA
// pass-through code; otherwise the IDE one is used. dataSize is 0 for a command without data, and
// more than 512 is refused because the buffer has room for one sector. data is written only after
// a successful call.
int32_t DiskAtaSmart::SendAtaCommandPd(int32_t physicalDriveId, uint8_t target,
                                       uint8_t command, uint8_t features, uint8_t sectorCount,
                                       uint8_t* data, uint32_t dataSize) {
  if (dataSize > kDataSize) return 0;
  plat::ScopedHandle drive = OpenPhysicalDrive(physicalDriveId);
  if (!drive.IsValid()) return 0;
  namespace reg = plat::ata_registers;

  if (AtaPassThrough) {
    namespace apt = plat::ata_pass_through;
    std::array<uint8_t, kAtaDataOffset + kDataSize> buf{};
    base::LeWriter w(buf.data(), buf.size());
    w.U16(apt::kLength, apt::kHeaderSize);
    w.U16(apt::kAtaFlags, dataSize ? plat::kAtaFlagsDataIn : 0);
    w.U32(apt::kDataTransferLength, dataSize);
    w.U32(apt::kTimeOutValue, 2);
    w.U32(apt::kDataBufferOffset, kAtaDataOffset);
    const size_t tf = apt::kCurrentTaskFile;
    w.U8(tf + reg::kFeatures, features);
    w.U8(tf + reg::kSectorCount, sectorCount);
    w.U8(tf + reg::kDriveHead, target);
    w.U8(tf + reg::kCommand, command);
    // S.M.A.R.T. commands need the signature values in the cylinder registers, or the drive
    // rejects them. This runs after the general writes so that the sector count of 1 replaces the
    // caller's, which is 0 in the calls below.
    if (command == plat::kAtaSmart) {
      w.U8(tf + reg::kSectorCount, 1);
      w.U8(tf + reg::kSectorNumber, 1);
      w.U8(tf + reg::kCylinderLow, plat::kSmartCylinderLow);
      w.U8(tf + reg::kCylinderHigh, plat::kSmartCylinderHigh);
    }
    // Header and data share one buffer for both directions: 44 + 512 = 556 bytes for a sector, 44
    // for a command without data.
    const uint32_t size = kAtaDataOffset + dataSize;
    uint32_t returned = 0;
    const bool ok = plat::DeviceIoControl(drive.Get(), plat::kIoctlAtaPassThrough, buf.data(),
                                          size, buf.data(), size, &returned);
    drive.Reset();
    if (ok && data && dataSize) std::copy_n(buf.begin() + kAtaDataOffset, dataSize, data);
    return ok ? 1 : 0;
  }

  if (windowsMajor_ < 5) return 0;
  namespace ide = plat::ide_pass_through;
  std::vector<uint8_t> buf(ide::kHeaderSize + dataSize, 0);
  base::LeWriter w(buf.data(), buf.size());
  w.U8(ide::kRegisters + reg::kFeatures, features);
  w.U8(ide::kRegisters + reg::kSectorCount, sectorCount);
  w.U8(ide::kRegisters + reg::kDriveHead, target);
  w.U8(ide::kRegisters + reg::kCommand, command);
  w.U32(ide::kDataLength, dataSize);
  const uint32_t size = static_cast<uint32_t>(buf.size());
  uint32_t returned = 0;
  const bool ok = plat::DeviceIoControl(drive.Get(), plat::kIoctlIdePassThrough, buf.data(),
                                        size, buf.data(), size, &returned);
  drive.Reset();
  if (ok && data && dataSize) std::copy_n(buf.begin() + ide::kData, dataSize, data);
  return ok ? 1 : 0;
}

// Fills buffer, which must hold 512 bytes, with the identify block. A pass-through reply counts
// only when its first model byte is not 0; otherwise the S.M.A.R.T. receive code gets its turn.
// When both routes fail, the buffer is left zeroed.
bool DiskAtaSmart::DoIdentifyDevicePd(int32_t physicalDriveId, uint8_t target,
                                      uint8_t* buffer) {
  if (!buffer) return false;
  if (UsePassThrough()) {
    DiskDebugText(u"SendAtaCommandPd - IDENTIFY_DEVICE (ATA_PASS_THROUGH)");
    if (SendAtaCommandPd(physicalDriveId, target, plat::kAtaIdentifyDevice, 0, 0, buffer,
                         kDataSize) &&
        buffer[plat::ata_identify::kModel] != 0)
      return true;
  }
  // Clears what a rejected pass-through reply may have left, because ReceiveDriveData writes
  // nothing when it fails.
  std::fill_n(buffer, kDataSize, 0);
  return ReceiveDriveData(physicalDriveId, target, 0, 0, 0, plat::kAtaIdentifyDevice,
                          u"SendAtaCommandPd - IDENTIFY_DEVICE", buffer);
}

// Reads one 512-byte S.M.A.R.T. block, values or thresholds as features selects. Both routes write
// to out only on success, so it keeps its content when the read fails.
bool DiskAtaSmart::ReadSmartBlockPd(int32_t physicalDriveId, uint8_t target, uint8_t features,
                                    uint8_t* out) {
  const bool data = features == plat::kSmartReadData;
  if (UsePassThrough()) {
    DiskDebugText(data ? u"SendAtaCommandPd - SMART_READ_DATA (ATA_PASS_THROUGH)"
                       : u"SendAtaCommandPd - SMART_READ_THRESHOLDS (ATA_PASS_THROUGH)");
    std::array<uint8_t, kDataSize> block{};
    if (SendAtaCommandPd(physicalDriveId, target, plat::kAtaSmart, features, 0, block.data(),
                         kDataSize)) {
      std::copy(block.begin(), block.end(), out);
      return true;
    }
  }
  return ReceiveDriveData(physicalDriveId, target, features, plat::kSmartCylinderLow,
                          plat::kSmartCylinderHigh, plat::kAtaSmart,
                          data ? u"SendAtaCommandPd - SMART_READ_DATA"
                               : u"SendAtaCommandPd - SMART_READ_THRESHOLDS",
                          out);
}

// Both reads work on a copy of the entry, committed only when the block was
// read and yielded entries, so a failed read keeps the previous table.
bool DiskAtaSmart::GetSmartAttributePd(int32_t physicalDriveId, uint8_t target,
                                       DiskSmartInfo& asi) {
  DiskSmartInfo scratch = asi;
  // The order of the two calls matters: FillSmartData works on the block just read into scratch,
  // and is skipped after a failed read, when scratch still holds the old one.
  if (!ReadSmartBlockPd(physicalDriveId, target, plat::kSmartReadData,
                        scratch.SmartReadData.data()) ||
      !FillSmartData(scratch))
    return false;
  asi = std::move(scratch);
  return true;
}

bool DiskAtaSmart::GetSmartThresholdPd(int32_t physicalDriveId, uint8_t target,
                                       DiskSmartInfo& asi) {
  DiskSmartInfo scratch = asi;
  if (!ReadSmartBlockPd(physicalDriveId, target, plat::kSmartReadThresholds,
                        scratch.SmartReadThreshold.data()) ||
      !FillSmartThreshold(scratch))
    return false;
  asi = std::move(scratch);
  return true;
}

// Turns S.M.A.R.T. on; despite the general name, both routes send the enable subcommand. Returns 0
// when neither route works.
int32_t DiskAtaSmart::ControlSmartStatusPd(int32_t physicalDriveId, uint8_t target) {
  if (UsePassThrough()) {
    DiskDebugText(u"SendAtaCommandPd - SMART_CONTROL_STATUS (ATA_PASS_THROUGH)");
    const int32_t r = SendAtaCommandPd(physicalDriveId, target, plat::kAtaSmart,
                                       plat::kSmartEnableOperations, 0, nullptr, 0);
    if (r) return r;
  }
  DiskDebugText(u"SendAtaCommandPd - SMART_CONTROL_STATUS");
  plat::ScopedHandle drive = OpenPhysicalDrive(physicalDriveId);
  if (!drive.IsValid()) return 0;
  // No data comes back, so the request states a buffer size of 0, goes out in its shorter form and
  // gets a reply of the header alone.
  const auto req = SmartRequest(0, plat::kSmartEnableOperations, plat::kSmartCylinderLow,
                                plat::kSmartCylinderHigh, target, plat::kAtaSmart);
  std::array<uint8_t, plat::send_cmd_out::kHeaderSize> reply{};
  uint32_t returned = 0;
  const bool ok = plat::DeviceIoControl(drive.Get(), plat::kSmartSendDriveCommand, req.data(),
                                        plat::send_cmd_in::kSizeNoData, reply.data(),
                                        static_cast<uint32_t>(reply.size()), &returned);
  return ok ? 1 : 0;
}

// Shared path of the four level setters below. The level travels as the sector count and the
// subcommand as the features value. Returns 0 for an invalid index and for command types without a
// case here, such as the NVMe bridges.
int32_t DiskAtaSmart::SendSetFeatures(int32_t index, uint8_t subcommand, uint8_t sectorCount) {
  if (!IsValidIndex(index)) return 0;
  const DiskSmartInfo& asi = vars[static_cast<size_t>(index)];
  // A drive at rest may need longer to start than the 2 seconds the pass-through request allows,
  // so it is accessed before the command is sent.
  WakeUp(asi.PhysicalDriveId);
  switch (asi.CommandType) {
    case CMD_TYPE_PHYSICAL_DRIVE:
      return SendAtaCommandPd(asi.PhysicalDriveId, asi.Target, plat::kAtaSetFeatures,
                              subcommand, sectorCount, nullptr, 0);
    case CMD_TYPE_SAT:
    case CMD_TYPE_SUNPLUS:
    case CMD_TYPE_LOGITEC1:
    case CMD_TYPE_LOGITEC2:
    case CMD_TYPE_JMICRON:
    case CMD_TYPE_CYPRESS:
      return SendSetFeaturesSat(asi.PhysicalDriveId, asi.Target, subcommand, sectorCount,
                                asi.CommandType);
    default:
      return 0;
  }
}

int32_t DiskAtaSmart::SetAcousticLevel(int32_t index, uint8_t level) {
  return SendSetFeatures(index, 0x42, level);
}
// The clearing subcommand is the setting one with bit 7 added: 0x42 + 0x80 = 0xC2, and likewise
// 0x05 + 0x80 = 0x85 for the power level.
int32_t DiskAtaSmart::ClearAcousticLevel(int32_t index) { return SendSetFeatures(index, 0xC2, 0); }
int32_t DiskAtaSmart::SetPowerLevel(int32_t index, uint8_t level) {
  return SendSetFeatures(index, 0x05, level);
}
int32_t DiskAtaSmart::ClearPowerLevel(int32_t index) { return SendSetFeatures(index, 0x85, 0); }

// Word 94 packs two levels: for 0x80FE the low byte gives 254 as the current one and the high byte
// gives 128 as the suggested one. An invalid index reads as 0.
int32_t DiskAtaSmart::GetAcousticLevel(int32_t index) const {
  return IsValidIndex(index) ? vars[static_cast<size_t>(index)].IdentifyWord(94) & 0xFF : 0;
}
int32_t DiskAtaSmart::GetSuggestedAcousticLevel(int32_t index) const {
  return IsValidIndex(index) ? vars[static_cast<size_t>(index)].IdentifyWord(94) >> 8 : 0;
}
// Word 91 is split the same way: 0x4080 gives 128 here and 64 in GetPowerLevelHigh.
int32_t DiskAtaSmart::GetPowerLevel(int32_t index) const {
  return IsValidIndex(index) ? vars[static_cast<size_t>(index)].IdentifyWord(91) & 0xFF : 0;
}
int32_t DiskAtaSmart::GetPowerLevelHigh(int32_t index) const {
  return IsValidIndex(index) ? vars[static_cast<size_t>(index)].IdentifyWord(91) >> 8 : 0;
}

// Returns whether the new read worked. An invalid index or a command type without a case leaves
// the entry alone.
bool DiskAtaSmart::RereadIdentify(int32_t index) {
  if (!IsValidIndex(index)) return false;
  DiskSmartInfo& asi = vars[static_cast<size_t>(index)];
  std::array<uint8_t, kDataSize> block{};
  bool ok;
  switch (asi.CommandType) {
    case CMD_TYPE_PHYSICAL_DRIVE:
      ok = DoIdentifyDevicePd(asi.PhysicalDriveId, asi.Target, block.data());
      break;
    case CMD_TYPE_SAT:
    case CMD_TYPE_SUNPLUS:
    case CMD_TYPE_LOGITEC1:
    case CMD_TYPE_LOGITEC2:
    case CMD_TYPE_JMICRON:
    case CMD_TYPE_CYPRESS:
      ok = DoIdentifyDeviceSat(asi.PhysicalDriveId, asi.Target, block.data(), asi.CommandType);
      break;
    default:
      return false;
  }
  // A failed read keeps the block as it was.
  if (ok) asi.IdentifyDevice = block;
  // After a failed read these words come from the old block. Word 83 tells what is supported and
  // word 86 what is enabled, with bit 3 for power and bit 9 for acoustic management. With major
  // version 7, 0x0208 in word 83 and 0x0008 in word 86 mark both as supported but only power
  // management as enabled.
  const uint16_t w83 = asi.IdentifyWord(83), w86 = asi.IdentifyWord(86);
  if (asi.AtaMajorVersion > 2 && (w83 & (1u << 3))) {
    asi.IsApmSupported = 1;
    asi.IsApmEnabled = (w86 >> 3) & 1;
  }
  if (asi.AtaMajorVersion > 4 && (w83 & (1u << 9))) {
    asi.IsAamSupported = 1;
    asi.IsAamEnabled = (w86 >> 9) & 1;
  }
  return ok;
}
