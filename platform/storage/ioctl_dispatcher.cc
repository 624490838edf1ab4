/*
 * Answers Windows-style control requests for a DeviceObject. DispatchIoControl checks the handle's
 * access, copies the input and hands a Call to the one handler for the code. Simple queries are
 * encoded from the device's facts, while command requests are unpacked into an AtaCommand or
 * ScsiCommand, sent to the device and packed again. Handlers check sizes and offsets before they
 * send anything, and they finish through Fail or Done, which set the caller's error.
 */
#include "platform/storage/ioctl_dispatcher.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/le_bytes.h"
#include "platform/storage/device_io.h"
#include "platform/storage/ioctl_codes.h"
#include "platform/storage/ioctl_layouts.h"

namespace plat {

namespace {

// Bounds the buffer allocated from a length the caller supplies, in both the ATA and the IDE
// handler.
constexpr uint32_t kMaxAtaTransfer = 65536;

// State of one request. The pointers are borrowed: in points into a vector local to
// DispatchIoControl, so a Call must not outlive that function.
struct Call {
  DeviceObject* device;
  const uint8_t* in;  // private copy of the input
  uint32_t inSize;
  uint8_t* out;
  uint32_t outSize;
  uint32_t* returned;
  uint32_t* error;

  // Leaves *returned alone. It is 0 from DispatchIoControl unless a handler sets a partial count
  // first, as DiskExtents does.
  bool Fail(uint32_t code) {
    *error = code;
    return false;
  }
  bool Done(uint32_t bytes) {
    *returned = bytes;
    *error = kErrorSuccess;
    return true;
  }
};

// Derives a nominal geometry of 255 heads and 63 sectors from the disk size. With 512-byte sectors
// a cylinder is 8225280 bytes, so a disk of 500107862016 bytes reports 60801 cylinders; the
// remainder is dropped.
bool DriveGeometry(Call& c) {
  if (c.outSize < disk_geometry::kSize) return c.Fail(kErrorInsufficientBuffer);
  const DeviceFacts& f = c.device->facts();
  // A sector size of 0 would make perCylinder 0 and the division below invalid.
  const uint32_t bps = f.sectorSize ? f.sectorSize : 512;
  const uint64_t perCylinder = 255ull * 63ull * bps;
  base::LeWriter w(c.out, c.outSize);
  w.Zero(0, disk_geometry::kSize);
  w.U64(disk_geometry::kCylinders, f.diskSize / perCylinder);
  w.U32(disk_geometry::kMediaType,
        f.removable ? kMediaTypeRemovable : kMediaTypeFixed);
  w.U32(disk_geometry::kTracksPerCylinder, 255);
  w.U32(disk_geometry::kSectorsPerTrack, 63);
  w.U32(disk_geometry::kBytesPerSector, bps);
  return c.Done(disk_geometry::kSize);
}

// Builds the complete descriptor in a vector first, then copies out as much as fits, so the
// offsets and the total size are the same whatever the output size.
bool QueryProperty(Call& c) {
  namespace q = storage_property_query;
  namespace d = storage_device_descriptor;
  base::LeReader r(c.in, c.inSize);
  uint32_t property = 0, query = 0;
  if (c.inSize < q::kSize || !r.U32(q::kPropertyId, &property) ||
      !r.U32(q::kQueryType, &query))
    return c.Fail(kErrorInvalidParameter);
  if (property != kStorageDeviceProperty) return c.Fail(kErrorNotSupported);
  // An existence query is answered before the output size is looked at, so it succeeds without a
  // buffer.
  if (query == kPropertyExistsQuery) return c.Done(0);
  if (query != kPropertyStandardQuery) return c.Fail(kErrorInvalidParameter);

  const DeviceFacts& f = c.device->facts();
  std::vector<uint8_t> desc(d::kFixedSize, 0);
  // Appends a text with its terminator and returns its offset. With vendor "ATA" the text starts
  // at 40 and takes 4 bytes, so the product starts at 44. An empty text adds nothing and yields 0,
  // the mark for absent.
  auto addText = [&desc](const std::string& text) -> uint32_t {
    if (text.empty()) return 0;
    uint32_t at = static_cast<uint32_t>(desc.size());
    desc.insert(desc.end(), text.begin(), text.end());
    desc.push_back(0);
    return at;
  };
  uint32_t vendor = addText(f.vendor);
  uint32_t product = addText(f.product);
  uint32_t revision = addText(f.revision);
  uint32_t serial = addText(f.serial);
  // Created only after the last addText, since growing the vector can move its storage and leave
  // the writer with a dangling pointer.
  base::LeWriter w(desc.data(), desc.size());
  w.U32(d::kVersion, d::kFixedSize);
  w.U32(d::kTotalSize, static_cast<uint32_t>(desc.size()));
  w.U8(d::kRemovableMedia, f.removable ? 1 : 0);
  w.U32(d::kVendorIdOffset, vendor);
  w.U32(d::kProductIdOffset, product);
  w.U32(d::kProductRevisionOffset, revision);
  w.U32(d::kSerialNumberOffset, serial);
  w.U32(d::kBusType, f.busType);

  if (c.outSize < d::kDescriptorHeaderSize)
    return c.Fail(kErrorInsufficientBuffer);
  // A short buffer still counts as success. Even 8 bytes carry the total size, from which the
  // caller can size a second request; text offsets may point beyond the part that was copied.
  const uint32_t n = std::min<uint32_t>(c.outSize, desc.size());
  memcpy(c.out, desc.data(), n);
  return c.Done(n);
}

bool DeviceNumber(Call& c) {
  namespace n = storage_device_number;
  const DeviceFacts& f = c.device->facts();
  // A volume that spans several disks, or has no extent, cannot be named by one disk number.
  if (f.isVolume && f.extents.size() != 1) return c.Fail(kErrorInvalidFunction);
  if (c.outSize < n::kSize) return c.Fail(kErrorInsufficientBuffer);
  base::LeWriter w(c.out, c.outSize);
  w.U32(n::kDeviceType, kFileDeviceDisk);
  w.U32(n::kDeviceNumber, f.diskNumber);
  w.U32(n::kPartitionNumber, f.isVolume ? f.partitionNumber : 0);
  return c.Done(n::kSize);
}

// Writes the true extent count even when the buffer is too small, so the caller can work out the
// size for another try.
bool DiskExtents(Call& c) {
  namespace v = volume_disk_extents;
  const DeviceFacts& f = c.device->facts();
  if (!f.isVolume) return c.Fail(kErrorInvalidFunction);
  if (c.outSize < v::kMinSize) return c.Fail(kErrorInsufficientBuffer);
  base::LeWriter w(c.out, c.outSize);
  const uint64_t count = f.extents.size();
  // The size check above keeps this subtraction from wrapping. An output of 60 bytes has room for
  // (60 - 8) / 24 = 2 extents.
  const uint64_t room = (c.outSize - v::kExtentsOffset) / v::kExtentSize;
  w.U32(v::kNumberOfDiskExtents, static_cast<uint32_t>(count));
  // Clears the padding between the count and the first extent.
  w.U32(4, 0);
  for (uint64_t i = 0; i < count && i < room; ++i) {
    const uint64_t at = v::kExtentsOffset + i * v::kExtentSize;
    w.Zero(at, v::kExtentSize);
    w.U32(at + v::kDiskNumber, f.extents[i].diskNumber);
    w.U64(at + v::kStartingOffset, f.extents[i].offset);
    w.U64(at + v::kExtentLength, f.extents[i].length);
  }
  if (count > room) {
    *c.returned = v::kMinSize;
    return c.Fail(kErrorMoreData);
  }
  return c.Done(static_cast<uint32_t>(v::kExtentsOffset + count * v::kExtentSize));
}

// The header and data share one buffer layout, but outgoing data is read from the input copy and
// incoming data is written to the output. The data passes through a local vector, so the device
// never works directly on the caller's memory.
bool AtaPassThrough(Call& c) {
  namespace a = ata_pass_through;
  base::LeReader r(c.in, c.inSize);
  uint16_t length = 0, flags = 0;
  uint32_t transfer = 0, dataOffset = 0;
  if (!r.U16(a::kLength, &length) || length != a::kHeaderSize ||
      c.inSize < a::kHeaderSize)
    return c.Fail(kErrorInvalidParameter);
  r.U16(a::kAtaFlags, &flags);
  r.U32(a::kDataTransferLength, &transfer);
  r.U32(a::kDataBufferOffset, &dataOffset);
  if (c.outSize < a::kHeaderSize) return c.Fail(kErrorInsufficientBuffer);
  const bool in = flags & kAtaFlagsDataIn, out = flags & kAtaFlagsDataOut;
  if (in && out) return c.Fail(kErrorInvalidParameter);
  AtaCommand cmd;
  r.Bytes(a::kCurrentTaskFile, ata_registers::kSize, cmd.regs);
  std::vector<uint8_t> data;
  if ((in || out) && transfer > 0) {
    if (transfer > kMaxAtaTransfer || dataOffset < a::kHeaderSize)
      return c.Fail(kErrorInvalidParameter);
    // The sum is taken in 64 bits: an offset of 0xFFFFFFF0 plus 32 would wrap to 16 in 32 bits and
    // pass the bounds check.
    const uint64_t end = uint64_t{dataOffset} + transfer;
    if (end > (in ? c.outSize : c.inSize)) return c.Fail(kErrorInvalidParameter);
    data.assign(transfer, 0);
    if (out) r.Bytes(dataOffset, transfer, data.data());
    cmd.direction = in ? AtaCommand::kDataIn : AtaCommand::kDataOut;
    cmd.data = data.data();
    cmd.length = transfer;
  }
  const uint32_t result = c.device->SendAta(cmd);
  base::LeWriter w(c.out, c.outSize);
  // The task file lies inside the 40-byte header, so the header is echoed first and the registers
  // are laid over it. Both are written before the result is tested, so a failed command still
  // hands back its registers, though the byte count stays 0.
  w.Bytes(0, c.in, a::kHeaderSize);
  w.Bytes(a::kCurrentTaskFile, cmd.regs, ata_registers::kSize);
  if (result != kErrorSuccess) return c.Fail(result);
  if (cmd.direction == AtaCommand::kDataIn) {
    w.Bytes(dataOffset, data.data(), transfer);
    return c.Done(dataOffset + transfer);
  }
  return c.Done(a::kHeaderSize);
}

// Serves both S.M.A.R.T. codes. With receive set, it accepts the identify command and the two
// S.M.A.R.T. reads, each returning one 512-byte sector; otherwise it accepts the S.M.A.R.T.
// commands that are not those reads.
bool SmartRequest(Call& c, bool receive) {
  namespace i = send_cmd_in;
  namespace o = send_cmd_out;
  if (c.inSize < i::kSizeNoData) return c.Fail(kErrorInvalidParameter);
  AtaCommand cmd;
  memcpy(cmd.regs, c.in + i::kRegisters, ata_registers::kSize);
  const uint8_t command = cmd.regs[ata_registers::kCommand];
  const uint8_t feature = cmd.regs[ata_registers::kFeatures];
  uint8_t data[o::kSmartDataSize] = {};
  if (receive) {
    const bool read = command == kAtaIdentifyDevice ||
                      (command == kAtaSmart && (feature == kSmartReadData ||
                                                feature == kSmartReadThresholds));
    if (!read) return c.Fail(kErrorInvalidParameter);
    // The data size is fixed, so the output needs 16 + 512 = 528 bytes whatever length the input's
    // size field asks for.
    if (c.outSize < o::kHeaderSize + o::kSmartDataSize)
      return c.Fail(kErrorInsufficientBuffer);
    cmd.direction = AtaCommand::kDataIn;
    cmd.data = data;
    cmd.length = o::kSmartDataSize;
  } else {
    // The two reads are refused here because this path gives the command no data buffer.
    if (command != kAtaSmart || feature == kSmartReadData ||
        feature == kSmartReadThresholds)
      return c.Fail(kErrorInvalidParameter);
    if (c.outSize < o::kHeaderSize) return c.Fail(kErrorInsufficientBuffer);
  }
  const uint32_t result = c.device->SendAta(cmd);
  base::LeWriter w(c.out, c.outSize);
  w.Zero(0, o::kHeaderSize);
  // After a command the features slot holds the error register. The status header is filled in
  // before the result is tested, so it is there on failure too.
  w.U8(o::kIdeError, cmd.regs[ata_registers::kFeatures]);
  if (result != kErrorSuccess) {
    w.U8(o::kDriverError, 1);
    return c.Fail(result);
  }
  if (!receive) return c.Done(o::kHeaderSize);
  w.U32(o::kBufferSize, o::kSmartDataSize);
  w.Bytes(o::kBuffer, data, o::kSmartDataSize);
  return c.Done(o::kHeaderSize + o::kSmartDataSize);
}

bool IdePassThrough(Call& c) {
  namespace p = ide_pass_through;
  base::LeReader r(c.in, c.inSize);
  uint32_t length = 0;
  if (!r.U32(p::kDataLength, &length)) return c.Fail(kErrorInvalidParameter);
  if (length > kMaxAtaTransfer) return c.Fail(kErrorInvalidParameter);
  // The whole answer must fit before the command is sent: a length of 512 needs 524 bytes.
  if (c.outSize < uint64_t{p::kHeaderSize} + length)
    return c.Fail(kErrorInsufficientBuffer);
  AtaCommand cmd;
  r.Bytes(p::kRegisters, ata_registers::kSize, cmd.regs);
  std::vector<uint8_t> data(length, 0);
  // With length 0 the command keeps the default direction and no buffer is attached.
  if (length) {
    cmd.direction = AtaCommand::kDataIn;
    cmd.data = data.data();
    cmd.length = length;
  }
  const uint32_t result = c.device->SendAta(cmd);
  base::LeWriter w(c.out, c.outSize);
  w.Bytes(p::kRegisters, cmd.regs, ata_registers::kSize);
  w.U32(p::kDataLength, length);
  if (result != kErrorSuccess) return c.Fail(result);
  w.Bytes(p::kData, data.data(), length);
  return c.Done(p::kHeaderSize + length);
}

// Validates the header, the sense area and the data area in turn, then sends the command and
// rebuilds the answer. If SendScsi returns an error the output is left unwritten; a SCSI status
// that comes back with success is passed on in the header instead.
bool ScsiPassThrough(Call& c) {
  namespace s = scsi_pass_through;
  base::LeReader r(c.in, c.inSize);
  uint16_t length = 0;
  uint8_t cdbLength = 0, senseLength = 0, dataIn = 0;
  uint32_t transfer = 0, timeout = 0, dataOffset = 0, senseOffset = 0;
  if (!r.U16(s::kLength, &length) || length != s::kHeaderSize ||
      c.inSize < s::kHeaderSize)
    return c.Fail(kErrorInvalidParameter);
  r.U8(s::kCdbLength, &cdbLength);
  r.U8(s::kSenseInfoLength, &senseLength);
  r.U8(s::kDataIn, &dataIn);
  r.U32(s::kDataTransferLength, &transfer);
  r.U32(s::kTimeOutValue, &timeout);
  r.U32(s::kDataBufferOffset, &dataOffset);
  r.U32(s::kSenseInfoOffset, &senseOffset);
  if (c.outSize < s::kHeaderSize) return c.Fail(kErrorInsufficientBuffer);
  if (cdbLength == 0 || cdbLength > s::kCdbMax || dataIn > kScsiDataUnspecified ||
      transfer > s::kMaxTransfer)
    return c.Fail(kErrorInvalidParameter);
  // The sense area must start after the header, or writing it would overwrite header fields. It is
  // checked against the output size because it is only written, never read.
  if (senseLength > 0 &&
      (senseOffset < s::kHeaderSize ||
       uint64_t{senseOffset} + senseLength > c.outSize))
    return c.Fail(kErrorInvalidParameter);
  ScsiCommand cmd;
  r.Bytes(s::kCdb, cdbLength, cmd.cdb);
  cmd.cdbLength = cdbLength;
  cmd.timeoutSeconds = timeout;
  std::vector<uint8_t> data;
  if (transfer > 0) {
    const uint64_t end = uint64_t{dataOffset} + transfer;
    if (dataOffset < s::kHeaderSize) return c.Fail(kErrorInvalidParameter);
    // Outgoing data must lie within the input, incoming data within the output.
    if (dataIn == kScsiDataOut ? end > c.inSize : end > c.outSize)
      return c.Fail(kErrorInvalidParameter);
    data.assign(transfer, 0);
    if (dataIn == kScsiDataOut) r.Bytes(dataOffset, transfer, data.data());
    // A transfer with unspecified direction is treated as data-in, which matches the output bounds
    // check above.
    cmd.direction = dataIn == kScsiDataOut ? kScsiDataOut : kScsiDataIn;
    cmd.data = data.data();
    cmd.length = transfer;
  } else {
    cmd.direction = kScsiDataUnspecified;
  }
  const uint32_t result = c.device->SendScsi(cmd);
  if (result != kErrorSuccess) return c.Fail(result);

  base::LeWriter w(c.out, c.outSize);
  // The header is echoed first, then the fields that changed are written over it.
  w.Bytes(0, c.in, s::kHeaderSize);
  w.U8(s::kScsiStatus, cmd.status);
  const uint32_t sense =
      std::min<uint32_t>(senseLength, static_cast<uint32_t>(cmd.sense.size()));
  w.U8(s::kSenseInfoLength, static_cast<uint8_t>(sense));
  if (sense) w.Bytes(senseOffset, cmd.sense.data(), sense);
  const bool reading = cmd.direction == kScsiDataIn;
  // Caps the reported count at the size of the local buffer, so the copy below cannot run past it.
  const uint32_t moved = std::min(cmd.transferred, transfer);
  w.U32(s::kDataTransferLength, reading ? moved : transfer);
  if (reading && moved) w.Bytes(dataOffset, data.data(), moved);
  // For reads the count ends at the data: offset 48 with 36 bytes moved returns 84. Without a
  // read, 18 sense bytes at offset 44 return 62.
  if (reading) return c.Done(dataOffset + moved);
  if (sense) return c.Done(senseOffset + sense);
  return c.Done(s::kHeaderSize);
}

}  // namespace

bool DispatchIoControl(DeviceObject* device, uint32_t code, const void* in,
                       uint32_t inSize, void* out, uint32_t outSize,
                       uint32_t* bytesReturned, uint32_t* error) {
  *bytesReturned = 0;
  // A code's access bits must be covered by the handle's access. kIoctlAtaPassThrough yields 3 and
  // needs both read and write; kIoctlStorageQueryProperty yields 0 and passes on any handle.
  const uint32_t needed = ControlCodeAccess(code);
  if (((needed & 1) && !(device->access() & kGenericRead)) ||
      ((needed & 2) && !(device->access() & kGenericWrite))) {
    *error = kErrorAccessDenied;
    return false;
  }
  // The caller may pass one buffer for both directions: work on a copy.
  std::vector<uint8_t> input;
  if (in && inSize) {
    const uint8_t* p = static_cast<const uint8_t*>(in);
    input.assign(p, p + inSize);
  } else {
    // A null pointer with a nonzero size counts as empty input, so size checks reject it instead
    // of a handler reading through null. The output is treated the same way below.
    inSize = 0;
  }
  if (!out) outSize = 0;
  Call c{device, input.data(), inSize, static_cast<uint8_t*>(out), outSize,
         bytesReturned, error};
  switch (code) {
    case kIoctlDiskGetDriveGeometry:
      return DriveGeometry(c);
    case kIoctlStorageQueryProperty:
      return QueryProperty(c);
    case kIoctlStorageGetDeviceNumber:
      return DeviceNumber(c);
    case kIoctlVolumeGetVolumeDiskExtents:
      return DiskExtents(c);
    case kIoctlAtaPassThrough:
      return AtaPassThrough(c);
    case kSmartRcvDriveData:
      return SmartRequest(c, true);
    case kSmartSendDriveCommand:
      return SmartRequest(c, false);
    case kIoctlIdePassThrough:
      return IdePassThrough(c);
    case kIoctlScsiPassThrough:
      return ScsiPassThrough(c);
    // Listed separately so that this known code reports "not supported", unlike unknown codes.
    case kFsctlGetNtfsFileRecord:
      return c.Fail(kErrorNotSupported);
    default:
      return c.Fail(kErrorInvalidFunction);
  }
}

}  // namespace plat
