/*
 * Sends ATA identify, S.M.A.R.T. and SET FEATURES commands to disks behind USB bridges, each
 * bridge family wrapping them in its own command block. The command type selects a family in a
 * table, BuildRequest copies the block for the wanted request and fills in the variable bytes, and
 * ScsiRequest carries it to the drive. Reads need a full, non-zero 512-byte block, while control
 * requests need only a good SCSI status. The drive is opened anew for each request, and an unknown
 * command type fails before any drive is opened.
 */
#include <algorithm>
#include <array>

#include "model/disklib/DiskAtaSmart.h"
#include "model/disklib/PhysicalDrive.h"
#include "model/disklib/ScsiPassThrough.h"

namespace {

// The five requests, in the row order of each family's blocks.
enum SatRequest { kIdentify, kReadData, kReadThresholds, kEnableOperations, kSetFeatures };

// The command blocks of one bridge family. The target byte and the SET
// FEATURES subcommand and count are written at their positions.
struct SatFamily {
  // Key that FamilyOf compares with the caller's command type.
  int32_t commandType;
  // Number of bytes of a block that are sent; shorter blocks are padded with zeros to 16 in the
  // table.
  uint8_t cdbLength;
  // Index of the target byte, written for every request. Like the next two positions it must lie
  // below cdbLength, or the value would not be part of the command.
  uint8_t targetAt;
  // Used for SET FEATURES only, as is countAt; in the other rows the table's own bytes stand at
  // these positions.
  uint8_t featuresAt;
  uint8_t countAt;
  uint8_t blocks[5][16];
};

// Rows are picked by SatRequest value, so a new family must list its five blocks in the enum's
// order, and reordering the enum means reordering every family.
constexpr SatFamily kFamilies[] = {
    {CMD_TYPE_SAT, 12, 8, 3, 4,
     {{0xA1, 0x08, 0x0E, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0xEC, 0x00, 0x00},
      {0xA1, 0x08, 0x0E, 0xD0, 0x01, 0x01, 0x4F, 0xC2, 0x00, 0xB0, 0x00, 0x00},
      {0xA1, 0x08, 0x0E, 0xD1, 0x01, 0x01, 0x4F, 0xC2, 0x00, 0xB0, 0x00, 0x00},
      {0xA1, 0x06, 0x0E, 0xD8, 0x00, 0x01, 0x4F, 0xC2, 0x00, 0xB0, 0x00, 0x00},
      {0xA1, 0x06, 0x0E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xEF, 0x00, 0x00}}},
    {CMD_TYPE_SUNPLUS, 12, 10, 5, 6,
     {{0xF8, 0x00, 0x22, 0x10, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0xEC},
      {0xF8, 0x00, 0x22, 0x10, 0x01, 0xD0, 0x01, 0x00, 0x4F, 0xC2, 0x00, 0xB0},
      {0xF8, 0x00, 0x22, 0x10, 0x01, 0xD1, 0x01, 0x01, 0x4F, 0xC2, 0x00, 0xB0},
      {0xF8, 0x00, 0x22, 0x10, 0x01, 0xD8, 0x01, 0x00, 0x4F, 0xC2, 0x00, 0xB0},
      {0xF8, 0x00, 0x22, 0x10, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xEF}}},
    {CMD_TYPE_LOGITEC1, 10, 7, 2, 3,
     {{0xE0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xEC, 0x4C},
      {0xE0, 0x00, 0xD0, 0x00, 0x00, 0x4F, 0xC2, 0x00, 0xB0, 0x4C},
      {0xE0, 0x00, 0xD1, 0x00, 0x00, 0x4F, 0xC2, 0x00, 0xB0, 0x4C},
      {0xE0, 0x00, 0xD8, 0x00, 0x00, 0x4F, 0xC2, 0x00, 0xB0, 0x4C},
      {0xE0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xEF, 0x4C}}},
    {CMD_TYPE_LOGITEC2, 16, 14, 3, 10,
     {{0xD8, 0x15, 0x00, 0x00, 0x06, 0x7B, 0x00, 0x00, 0x02, 0x00, 0x01, 0x00, 0x00, 0x00,
       0x00, 0xEC},
      {0xD8, 0x15, 0x00, 0xD0, 0x06, 0x7B, 0x00, 0x00, 0x02, 0x00, 0x01, 0x00, 0x4F, 0xC2,
       0x00, 0xB0},
      {0xD8, 0x15, 0x00, 0xD1, 0x06, 0x7B, 0x00, 0x00, 0x02, 0x00, 0x01, 0x01, 0x4F, 0xC2,
       0x00, 0xB0},
      {0xD8, 0x15, 0x00, 0xD8, 0x06, 0x7B, 0x00, 0x00, 0x02, 0x00, 0x01, 0x00, 0x4F, 0xC2,
       0x00, 0xB0},
      {0xD8, 0x15, 0x00, 0x00, 0x06, 0x7B, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
       0x00, 0xEF}}},
    {CMD_TYPE_JMICRON, 12, 10, 5, 6,
     {{0xDF, 0x10, 0x00, 0x02, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0xEC},
      {0xDF, 0x10, 0x00, 0x02, 0x00, 0xD0, 0x01, 0x01, 0x4F, 0xC2, 0x00, 0xB0},
      {0xDF, 0x10, 0x00, 0x02, 0x00, 0xD1, 0x01, 0x01, 0x4F, 0xC2, 0x00, 0xB0},
      {0xDF, 0x10, 0x00, 0x02, 0x00, 0xD8, 0x01, 0x01, 0x4F, 0xC2, 0x00, 0xB0},
      {0xDF, 0x10, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xEF}}},
    {CMD_TYPE_CYPRESS, 16, 11, 6, 7,
     {{0x24, 0x24, 0x00, 0xBE, 0x01, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0xEC, 0x00,
       0x00, 0x00},
      {0x24, 0x24, 0x00, 0xBE, 0x01, 0x00, 0xD0, 0x00, 0x00, 0x4F, 0xC2, 0x00, 0xB0, 0x00,
       0x00, 0x00},
      {0x24, 0x24, 0x00, 0xBE, 0x01, 0x00, 0xD1, 0x00, 0x00, 0x4F, 0xC2, 0x00, 0xB0, 0x00,
       0x00, 0x00},
      {0x24, 0x24, 0x00, 0xBE, 0x00, 0x00, 0xD8, 0x00, 0x00, 0x4F, 0xC2, 0x00, 0xB0, 0x00,
       0x00, 0x00},
      {0x24, 0x24, 0x00, 0xBE, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xEF, 0x00,
       0x00, 0x00}}},
};

constexpr uint32_t kDataSize = 512;
constexpr uint32_t kSenseOffset = 48;
// The sense area starts at 48 and takes 24 bytes, so it ends at 72, clear of the data.
constexpr uint32_t kDataOffset = 80;
constexpr uint32_t kBufferSize = kDataOffset + 4096;
// These requests send no data, so only the front of the buffer goes out; the sense and data areas
// are for the reply.
constexpr uint32_t kSentSize = 44;
constexpr uint32_t kDataReplySize = kDataOffset + kDataSize;  // 592
// Room for everything up to the data area, as control requests return no data.
constexpr uint32_t kControlReplySize = kDataOffset;

// Returns a pointer into the constant table, valid for the whole run, or null for a type with no
// entry.
const SatFamily* FamilyOf(int32_t commandType) {
  for (const SatFamily& f : kFamilies)
    if (f.commandType == commandType) return &f;
  return nullptr;
}

// Fills |request| with the header and the family's block for |which|.
void BuildRequest(const SatFamily& f, SatRequest which, uint8_t target, uint8_t features,
                  uint8_t count, ScsiRequest* request) {
  std::array<uint8_t, 16> cdb;
  std::copy(std::begin(f.blocks[which]), std::end(f.blocks[which]), cdb.begin());
  cdb[f.targetAt] = target;
  // Reads pass 0 for both values; writing them into those rows would wipe bytes the table has set,
  // such as the 0xD0 at index 3 of the CMD_TYPE_SAT data read.
  if (which == kSetFeatures) {
    cdb[f.featuresAt] = features;
    cdb[f.countAt] = count;
  }
  ScsiRequestHeader header;
  header.dataIn = 1;
  // Relies on the three reads coming first in SatRequest; the control requests after them transfer
  // nothing.
  header.transferLength = which <= kReadThresholds ? kDataSize : 0;
  header.dataOffset = kDataOffset;
  header.senseOffset = kSenseOffset;
  request->SetHeader(header, cdb.data(), f.cdbLength);
}

// One of the 512-byte reads; |out| is written only when a full, non-zero
// block came back.
bool ReadBlock(int32_t physicalDriveId, uint8_t target, int32_t commandType, SatRequest which,
               uint8_t* out) {
  const SatFamily* family = FamilyOf(commandType);
  if (!family) return false;
  plat::ScopedHandle drive = OpenPhysicalDrive(physicalDriveId);
  if (!drive.IsValid()) return false;
  ScsiRequest request(kBufferSize);
  BuildRequest(*family, which, target, 0, 0, &request);
  const bool ok = request.Send(drive.Get(), kSentSize, kDataReplySize);
  // The reply is already in the request buffer, so the drive can be closed before checking it.
  drive.Reset();
  // Send checks only the reply's length, so a bridge that answers with nothing but zeros is caught
  // here.
  if (!ok || ByteSum(request.data(), request.size(), kDataOffset, kDataSize) == 0) return false;
  std::copy_n(request.data() + kDataOffset, kDataSize, out);
  return true;
}

// Returns 1 when the bridge reports good status, and 0 for an unknown family, a drive that won't
// open or a failed request.
int32_t SendControl(int32_t physicalDriveId, uint8_t target, int32_t commandType,
                    SatRequest which, uint8_t features, uint8_t count) {
  const SatFamily* family = FamilyOf(commandType);
  if (!family) return 0;
  plat::ScopedHandle drive = OpenPhysicalDrive(physicalDriveId);
  if (!drive.IsValid()) return 0;
  ScsiRequest request(kBufferSize);
  BuildRequest(*family, which, target, features, count, &request);
  // The reply may be shorter than the 80 bytes offered, provided that it covers the header.
  return request.SendControl(drive.Get(), kSentSize, kControlReplySize) ? 1 : 0;
}

}  // namespace

// |buffer| must have room for 512 bytes. It is cleared first, so after a failure it holds zeros
// and not an earlier disk's data.
bool DiskAtaSmart::DoIdentifyDeviceSat(int32_t physicalDriveId, uint8_t target, uint8_t* buffer,
                                       int32_t commandType) {
  if (!buffer) return false;
  std::fill_n(buffer, kDataSize, 0);
  return ReadBlock(physicalDriveId, target, commandType, kIdentify, buffer);
}

// Both reads work on a copy of the entry, committed only when the block was
// read and yielded entries, so a failed read keeps the previous table.
bool DiskAtaSmart::GetSmartAttributeSat(int32_t physicalDriveId, uint8_t target,
                                        DiskSmartInfo& asi) {
  // A full copy and not a blank entry, because FillSmartData needs the model, profile and units
  // already set in |asi|.
  DiskSmartInfo scratch = asi;
  if (!ReadBlock(physicalDriveId, target, asi.CommandType, kReadData,
                 scratch.SmartReadData.data()) ||
      !FillSmartData(scratch))
    return false;
  asi = std::move(scratch);
  return true;
}

// Call it after GetSmartAttributeSat has filled the table: FillSmartThreshold matches by Id
// against the attributes copied from |asi|, so with no attributes there is nothing to match.
bool DiskAtaSmart::GetSmartThresholdSat(int32_t physicalDriveId, uint8_t target,
                                        DiskSmartInfo& asi) {
  DiskSmartInfo scratch = asi;
  if (!ReadBlock(physicalDriveId, target, asi.CommandType, kReadThresholds,
                 scratch.SmartReadThreshold.data()) ||
      !FillSmartThreshold(scratch))
    return false;
  asi = std::move(scratch);
  return true;
}

int32_t DiskAtaSmart::ControlSmartStatusSat(int32_t physicalDriveId, uint8_t target,
                                            int32_t commandType) {
  // The two zeros are placeholders; BuildRequest ignores them for this request.
  return SendControl(physicalDriveId, target, commandType, kEnableOperations, 0, 0);
}

// The subcommand and count go to the family's own positions: bytes 3 and 4 for CMD_TYPE_SAT, but 5
// and 6 for CMD_TYPE_SUNPLUS.
int32_t DiskAtaSmart::SendSetFeaturesSat(int32_t physicalDriveId, uint8_t target,
                                         uint8_t subcommand, uint8_t sectorCount,
                                         int32_t commandType) {
  return SendControl(physicalDriveId, target, commandType, kSetFeatures, subcommand,
                     sectorCount);
}
