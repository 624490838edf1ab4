#ifndef PLATFORM_STORAGE_IOCTL_LAYOUTS_H_
#define PLATFORM_STORAGE_IOCTL_LAYOUTS_H_

#include <cstddef>
#include <cstdint>

// Buffer layouts of the control codes in ioctl_codes.h: packed, little-endian,
// with explicit widths (the 32-bit Windows layouts the program was written
// for). Each layout gives its size and the byte offset of each field; the
// width is in the comment. Buffers are read and written through
// base::LeReader and base::LeWriter (base/le_bytes.h).
namespace plat {

// Answer of kIoctlDiskGetDriveGeometry.
namespace disk_geometry {
inline constexpr size_t kSize = 24;
inline constexpr size_t kCylinders = 0;          // int64
inline constexpr size_t kMediaType = 8;          // uint32 (kMediaType*)
inline constexpr size_t kTracksPerCylinder = 12; // uint32
inline constexpr size_t kSectorsPerTrack = 16;   // uint32
inline constexpr size_t kBytesPerSector = 20;    // uint32
}  // namespace disk_geometry

// Input of kIoctlStorageQueryProperty.
namespace storage_property_query {
inline constexpr size_t kSize = 12;
inline constexpr size_t kPropertyId = 0;  // uint32 (kStorageDeviceProperty)
inline constexpr size_t kQueryType = 4;   // uint32 (kProperty*Query)
inline constexpr size_t kAdditionalParameters = 8;  // 1 byte, padded
}  // namespace storage_property_query

// Answer of kIoctlStorageQueryProperty for kStorageDeviceProperty. The texts
// are zero-terminated 8-bit strings at the given offsets from the start of
// the answer; offset 0 means the text is absent. The answer is cut to the
// output buffer (at least kDescriptorHeaderSize bytes) and kTotalSize tells
// the full length.
namespace storage_device_descriptor {
inline constexpr size_t kDescriptorHeaderSize = 8;
inline constexpr size_t kVersion = 0;                // uint32
inline constexpr size_t kTotalSize = 4;              // uint32
inline constexpr size_t kDeviceType = 8;             // uint8
inline constexpr size_t kDeviceTypeModifier = 9;     // uint8
inline constexpr size_t kRemovableMedia = 10;        // uint8 (0 or 1)
inline constexpr size_t kCommandQueueing = 11;       // uint8
inline constexpr size_t kVendorIdOffset = 12;        // uint32
inline constexpr size_t kProductIdOffset = 16;       // uint32
inline constexpr size_t kProductRevisionOffset = 20; // uint32
inline constexpr size_t kSerialNumberOffset = 24;    // uint32
inline constexpr size_t kBusType = 28;               // uint32 (kBusType*)
inline constexpr size_t kRawPropertiesLength = 32;   // uint32
inline constexpr size_t kRawDeviceProperties = 36;
inline constexpr size_t kFixedSize = 40;  // the texts follow
}  // namespace storage_device_descriptor

// Answer of kIoctlStorageGetDeviceNumber.
namespace storage_device_number {
inline constexpr size_t kSize = 12;
inline constexpr size_t kDeviceType = 0;       // uint32 (kFileDeviceDisk)
inline constexpr size_t kDeviceNumber = 4;     // uint32 (n of PhysicalDriveN)
inline constexpr size_t kPartitionNumber = 8;  // uint32 (0 for a drive)
}  // namespace storage_device_number

// Answer of kIoctlVolumeGetVolumeDiskExtents: a count, padded to 8 bytes,
// then the extents. An output buffer of at least kMinSize bytes that cannot
// hold every extent fails with kErrorMoreData and carries the count and the
// first extent.
namespace volume_disk_extents {
inline constexpr size_t kNumberOfDiskExtents = 0;  // uint32
inline constexpr size_t kExtentsOffset = 8;
inline constexpr size_t kExtentSize = 24;
inline constexpr size_t kMinSize = kExtentsOffset + kExtentSize;
// Within one extent:
inline constexpr size_t kDiskNumber = 0;      // uint32, then 4 bytes padding
inline constexpr size_t kStartingOffset = 8;  // int64, bytes
inline constexpr size_t kExtentLength = 16;   // int64, bytes
}  // namespace volume_disk_extents

// The 8-byte ATA register block (task file) of the pass-through requests and
// of the S.M.A.R.T. requests. After a command, kCommand holds the status
// register and kFeatures the error register.
namespace ata_registers {
inline constexpr size_t kSize = 8;
inline constexpr size_t kFeatures = 0;
inline constexpr size_t kSectorCount = 1;
inline constexpr size_t kSectorNumber = 2;  // LBA low
inline constexpr size_t kCylinderLow = 3;   // LBA mid
inline constexpr size_t kCylinderHigh = 4;  // LBA high
inline constexpr size_t kDriveHead = 5;     // device select (target)
inline constexpr size_t kCommand = 6;
inline constexpr size_t kReserved = 7;
}  // namespace ata_registers

// kIoctlAtaPassThrough: a 40-byte header followed (at kDataBufferOffset,
// usually 44) by the data area, in one buffer sent and received.
namespace ata_pass_through {
inline constexpr size_t kHeaderSize = 40;
inline constexpr size_t kLength = 0;              // uint16, must be 40
inline constexpr size_t kAtaFlags = 2;            // uint16 (kAtaFlags*)
inline constexpr size_t kPathId = 4;              // uint8
inline constexpr size_t kTargetId = 5;            // uint8
inline constexpr size_t kLun = 6;                 // uint8
inline constexpr size_t kReservedAsUchar = 7;     // uint8
inline constexpr size_t kDataTransferLength = 8;  // uint32
inline constexpr size_t kTimeOutValue = 12;       // uint32, seconds
inline constexpr size_t kReservedAsUlong = 16;    // uint32
inline constexpr size_t kDataBufferOffset = 20;   // uint32
inline constexpr size_t kPreviousTaskFile = 24;   // ata_registers
inline constexpr size_t kCurrentTaskFile = 32;    // ata_registers
}  // namespace ata_pass_through

// kSmartRcvDriveData / kSmartSendDriveCommand input.
namespace send_cmd_in {
inline constexpr size_t kBufferSize = 0;    // uint32, data length asked for
inline constexpr size_t kRegisters = 4;     // ata_registers
inline constexpr size_t kDriveNumber = 12;  // uint8
inline constexpr size_t kReserved = 13;     // 3 bytes, then 4 x uint32
inline constexpr size_t kBuffer = 32;       // data sent (none here)
inline constexpr size_t kSize = 33;         // with one byte of kBuffer
inline constexpr size_t kSizeNoData = 32;
}  // namespace send_cmd_in

// kSmartRcvDriveData / kSmartSendDriveCommand answer: 16 bytes of size and
// driver status, then the data (512 bytes for the reads).
namespace send_cmd_out {
inline constexpr size_t kBufferSize = 0;   // uint32, data length returned
inline constexpr size_t kDriverError = 4;  // uint8
inline constexpr size_t kIdeError = 5;     // uint8, the error register
inline constexpr size_t kHeaderSize = 16;
inline constexpr size_t kBuffer = 16;
inline constexpr size_t kSmartDataSize = 512;
}  // namespace send_cmd_out

// kIoctlIdePassThrough: registers, data length, data; sent and received in
// one buffer. A data length above 0 reads that many bytes from the device.
namespace ide_pass_through {
inline constexpr size_t kRegisters = 0;   // ata_registers
inline constexpr size_t kDataLength = 8;  // uint32
inline constexpr size_t kData = 12;
inline constexpr size_t kHeaderSize = 12;
}  // namespace ide_pass_through

// kIoctlScsiPassThrough: a 44-byte header; sense area and data area lie in
// the same buffer at the offsets the header gives. Data-out bytes are taken
// from the input buffer. The answer repeats the header with kScsiStatus,
// kSenseInfoLength and kDataTransferLength updated; the byte count returned
// is kDataBufferOffset + the bytes transferred for a data-in command, else
// the end of the sense data written, else the header size.
namespace scsi_pass_through {
inline constexpr size_t kHeaderSize = 44;
inline constexpr size_t kLength = 0;              // uint16, must be 44
inline constexpr size_t kScsiStatus = 2;          // uint8
inline constexpr size_t kPathId = 3;              // uint8
inline constexpr size_t kTargetId = 4;            // uint8
inline constexpr size_t kLun = 5;                 // uint8
inline constexpr size_t kCdbLength = 6;           // uint8, 1 to 16
inline constexpr size_t kSenseInfoLength = 7;     // uint8
inline constexpr size_t kDataIn = 8;              // uint8 (kScsiData*)
inline constexpr size_t kDataTransferLength = 12; // uint32
inline constexpr size_t kTimeOutValue = 16;       // uint32, seconds
inline constexpr size_t kDataBufferOffset = 20;   // uint32
inline constexpr size_t kSenseInfoOffset = 24;    // uint32
inline constexpr size_t kCdb = 28;                // 16 bytes
inline constexpr size_t kCdbMax = 16;
inline constexpr uint32_t kMaxTransfer = 65536;
}  // namespace scsi_pass_through

// The IDENTIFY DEVICE block (ATA words, little-endian 16-bit each).
namespace ata_identify {
inline constexpr size_t kSize = 512;
inline constexpr size_t kSerialNumber = 20;    // words 10-19, 20 chars
inline constexpr size_t kFirmwareRev = 46;     // words 23-26, 8 chars
inline constexpr size_t kModel = 54;           // words 27-46, 40 chars
inline constexpr size_t kSerialLength = 20;
inline constexpr size_t kFirmwareLength = 8;
inline constexpr size_t kModelLength = 40;
inline constexpr size_t Word(unsigned n) { return 2 * n; }
}  // namespace ata_identify

}  // namespace plat

#endif  // PLATFORM_STORAGE_IOCTL_LAYOUTS_H_
