#ifndef PLATFORM_STORAGE_IOCTL_CODES_H_
#define PLATFORM_STORAGE_IOCTL_CODES_H_

#include <cstdint>

// Control codes of plat::DeviceIoControl and the constants carried in their
// buffers. The numbers are the Windows ones the program sends.
namespace plat {

// Disk, storage and volume requests (any access).
inline constexpr uint32_t kIoctlDiskGetDriveGeometry = 0x00070000;
inline constexpr uint32_t kIoctlStorageQueryProperty = 0x002D1400;
inline constexpr uint32_t kIoctlStorageGetDeviceNumber = 0x002D1080;
inline constexpr uint32_t kIoctlVolumeGetVolumeDiskExtents = 0x00560000;

// Command requests (the handle needs read and write access).
inline constexpr uint32_t kIoctlScsiPassThrough = 0x0004D004;
inline constexpr uint32_t kIoctlIdePassThrough = 0x0004D028;
inline constexpr uint32_t kIoctlAtaPassThrough = 0x0004D02C;
inline constexpr uint32_t kSmartSendDriveCommand = 0x0007C084;
inline constexpr uint32_t kSmartRcvDriveData = 0x0007C088;

// File-system request for one NTFS file record; not available here: it
// always fails with kErrorNotSupported.
inline constexpr uint32_t kFsctlGetNtfsFileRecord = 0x00090068;

// Access bits of a control code (bits 14-15): 1 read, 2 write.
inline constexpr uint32_t ControlCodeAccess(uint32_t code) {
  return (code >> 14) & 3u;
}

// Media types of the drive geometry.
inline constexpr uint32_t kMediaTypeRemovable = 11;
inline constexpr uint32_t kMediaTypeFixed = 12;

// Storage bus types of the device descriptor.
inline constexpr uint32_t kBusTypeUnknown = 0;
inline constexpr uint32_t kBusTypeScsi = 1;
inline constexpr uint32_t kBusTypeAtapi = 2;
inline constexpr uint32_t kBusTypeAta = 3;
inline constexpr uint32_t kBusType1394 = 4;
inline constexpr uint32_t kBusTypeSsa = 5;
inline constexpr uint32_t kBusTypeFibre = 6;
inline constexpr uint32_t kBusTypeUsb = 7;
inline constexpr uint32_t kBusTypeRaid = 8;
inline constexpr uint32_t kBusTypeIscsi = 9;
inline constexpr uint32_t kBusTypeSas = 10;
inline constexpr uint32_t kBusTypeSata = 11;
inline constexpr uint32_t kBusTypeSd = 12;
inline constexpr uint32_t kBusTypeMmc = 13;
inline constexpr uint32_t kBusTypeVirtual = 14;
inline constexpr uint32_t kBusTypeFileBackedVirtual = 15;
inline constexpr uint32_t kBusTypeNvme = 17;

// Storage property query.
inline constexpr uint32_t kStorageDeviceProperty = 0;
inline constexpr uint32_t kPropertyStandardQuery = 0;
inline constexpr uint32_t kPropertyExistsQuery = 1;

// Device type of the device number answer.
inline constexpr uint32_t kFileDeviceDisk = 7;

// ATA pass-through flags.
inline constexpr uint16_t kAtaFlagsDrdyRequired = 0x01;
inline constexpr uint16_t kAtaFlagsDataIn = 0x02;
inline constexpr uint16_t kAtaFlagsDataOut = 0x04;

// SCSI pass-through data direction.
inline constexpr uint8_t kScsiDataOut = 0;
inline constexpr uint8_t kScsiDataIn = 1;
inline constexpr uint8_t kScsiDataUnspecified = 2;

// SCSI status of a pass-through answer.
inline constexpr uint8_t kScsiStatusGood = 0x00;
inline constexpr uint8_t kScsiStatusCheckCondition = 0x02;

// ATA commands and S.M.A.R.T. features.
inline constexpr uint8_t kAtaIdentifyDevice = 0xEC;
inline constexpr uint8_t kAtaSmart = 0xB0;
inline constexpr uint8_t kAtaSetFeatures = 0xEF;
inline constexpr uint8_t kSmartReadData = 0xD0;
inline constexpr uint8_t kSmartReadThresholds = 0xD1;
inline constexpr uint8_t kSmartEnableOperations = 0xD8;
inline constexpr uint8_t kSmartCylinderLow = 0x4F;
inline constexpr uint8_t kSmartCylinderHigh = 0xC2;

// ATA status register bits.
inline constexpr uint8_t kAtaStatusError = 0x01;
inline constexpr uint8_t kAtaStatusReady = 0x40;

}  // namespace plat

#endif  // PLATFORM_STORAGE_IOCTL_CODES_H_
