/*
 * Defines the record that the disk code fills, refreshes and rates for one physical disk. Raw
 * 512-byte blocks sit beside the values derived from them, and CommandType and SmartProfile decide
 * which read path and which rating rules apply. Many numbers start at a sentinel such as -1, so
 * "not read" stays distinct from a real 0.
 */
#ifndef VESTERLY_MODEL_DISKLIB_DISKSMARTINFO_H_
#define VESTERLY_MODEL_DISKLIB_DISKSMARTINFO_H_

#include <array>
#include <cstddef>
#include <cstdint>

#include "base/strings/string16.h"
#include "model/disklib/SmartAttribute.h"

// How a disk is reached (the entry's CommandType).
enum CommandTypeCode : int32_t {
  // The values are also indexes into the tag table of CommandTypeTag, so a new code needs a tag at
  // the same position.
  CMD_TYPE_UNKNOWN = 0,
  CMD_TYPE_PHYSICAL_DRIVE = 1,
  CMD_TYPE_SAT = 4,
  CMD_TYPE_SUNPLUS = 5,
  CMD_TYPE_LOGITEC1 = 7,
  CMD_TYPE_LOGITEC2 = 8,
  CMD_TYPE_JMICRON = 9,
  CMD_TYPE_CYPRESS = 10,
  CMD_TYPE_NVME_JMICRON = 18,
  CMD_TYPE_NVME_ASMEDIA = 19,
};

// Two-letter tag of a command type ("pd", "sa", ...); "un" outside the table.
const char16_t* CommandTypeTag(int32_t commandType);

// Health rating codes (DiskStatus).
enum : int32_t {
  kDiskStatusUnknown = 0,
  kDiskStatusGood = 1,
  kDiskStatusCaution = 2,
  kDiskStatusBad = 3,
};

// Lies far below any real reading, so 0 and negative temperatures remain usable values.
constexpr int32_t kTemperatureUnknown = -1000;
// The SmartProfile value that sends an entry to the NVMe branch in both refresh and rating.
constexpr int32_t kNvmeProfile = 19;

// One physical disk. A plain value: copies copy every field.
struct DiskSmartInfo {
  static constexpr size_t kBlockSize = 512;
  static constexpr size_t kMaxAttributes = 30;

  std::array<uint8_t, kBlockSize> IdentifyDevice{};
  std::array<uint8_t, kBlockSize> SmartReadData{};
  std::array<uint8_t, kBlockSize> SmartReadThreshold{};
  std::array<SmartAttribute, kMaxAttributes> Attribute{};
  // Parallel to Attribute: the rating compares Attribute[i] with Threshold[i], so both must keep
  // the same order.
  std::array<SmartThreshold, kMaxAttributes> Threshold{};

  int32_t IsSmartRead = 0;
  int32_t IsIdentifyCorrected = 0;
  int32_t IsSmartCorrect = 0;
  int32_t IsThresholdRead = 0;
  int32_t IsRawAttributeValues = 0;
  int32_t ForceSmartRead = 0;
  // When set, an ATA disk is rated unknown whatever its attributes say.
  int32_t IsThresholdUnreliable = 0;

  int32_t IsSmartSupported = 0;
  int32_t IsLba48Supported = 0;
  int32_t IsAamSupported = 0;
  int32_t IsAamEnabled = 0;
  int32_t IsApmSupported = 0;
  int32_t IsApmEnabled = 0;
  int32_t IsNcqSupported = 0;
  int32_t IsDeviceSleepSupported = 0;
  int32_t IsTrimSupported = 0;
  int32_t IsSsd = 0;

  base::string16 Model;
  base::string16 ModelRaw;
  base::string16 SerialNumber;
  base::string16 SerialNumberRaw;
  base::string16 FirmwareRev;
  base::string16 FirmwareRevRaw;
  base::string16 Interface;
  base::string16 MaxTransferMode;
  base::string16 CurrentTransferMode;
  base::string16 MajorVersionText;
  base::string16 MinorVersionText;
  base::string16 SmartSection;

  int32_t PhysicalDriveId = -1;
  uint8_t Target = 0;
  int32_t CommandType = CMD_TYPE_UNKNOWN;
  int32_t InterfaceType = 0;
  int32_t SmartProfile = 0;
  int32_t VendorVariant = 0;

  int32_t TotalDiskSize = 0;  // megabytes of 1,000,000 bytes
  int32_t BufferSize = 0;
  int32_t AtaMajorVersion = 0;
  int32_t PowerOnUnit = 0;
  int32_t PowerOnHoursUnit = 0;
  uint32_t AttributeCount = 0;
  // A negative value means there is no counter, and MeasurePowerOnUnit skips the disk.
  int32_t PowerOnRaw = -1;
  // Baseline that MeasurePowerOnUnit subtracts from the fresh PowerOnRaw.
  int32_t PowerOnRawAtStart = -1;
  int32_t PowerOnTime = -1;
  int32_t PowerOnHours = -1;
  int32_t PowerOnCount = 0;
  int32_t Temperature = kTemperatureUnknown;
  double TemperatureMultiplier = 1.0;
  int32_t RotationRate = 0;
  int32_t HostWrites = -1;
  int32_t HostReads = -1;
  int32_t Life = -1;
  int32_t DiskStatus = kDiskStatusUnknown;
  uint32_t DriveLetterMap = 0;
  // In these four limits 0 switches the check off.
  uint16_t ReallocatedCautionLimit = 0;
  uint16_t PendingCautionLimit = 0;
  uint16_t UncorrectableCautionLimit = 0;
  uint16_t LifeCautionLimit = 0;

  // IDENTIFY word |n| (0..255) of IdentifyDevice.
  uint16_t IdentifyWord(size_t n) const;
};

// IDENTIFY word |n| of a 512-byte block (0 outside it).
uint16_t IdentifyWordOf(const uint8_t* identify, size_t size, size_t n);

#endif  // VESTERLY_MODEL_DISKLIB_DISKSMARTINFO_H_
