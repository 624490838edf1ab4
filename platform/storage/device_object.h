#ifndef PLATFORM_STORAGE_DEVICE_OBJECT_H_
#define PLATFORM_STORAGE_DEVICE_OBJECT_H_

#include <cstdint>
#include <string>
#include <vector>

#include "base/strings/string16.h"
#include "platform/storage/ioctl_codes.h"

namespace plat {

// A byte range of a physical drive.
struct DiskExtent {
  uint32_t diskNumber = 0;
  uint64_t offset = 0;
  uint64_t length = 0;
};

// What a drive or volume tells about itself; a volume repeats the facts of
// its (first) drive and adds its extents.
struct DeviceFacts {
  bool isVolume = false;
  uint32_t diskNumber = 0;
  uint32_t partitionNumber = 0;
  uint64_t size = 0;  // bytes
  uint32_t sectorSize = 512;
  uint64_t diskSize = 0;  // bytes of the drive
  bool removable = false;
  uint32_t busType = kBusTypeUnknown;
  std::string vendor;
  std::string product;
  std::string revision;
  std::string serial;
  std::vector<DiskExtent> extents;
};

// One ATA command. regs follows the ata_registers layout; on return
// kCommand holds the status and kFeatures the error register.
struct AtaCommand {
  enum Direction { kNoData, kDataIn, kDataOut };
  uint8_t regs[8] = {};
  Direction direction = kNoData;
  uint8_t* data = nullptr;
  uint32_t length = 0;
};

// One SCSI command. The device fills status, sense and transferred.
struct ScsiCommand {
  uint8_t cdb[16] = {};
  uint8_t cdbLength = 0;
  uint8_t direction = kScsiDataUnspecified;
  uint8_t* data = nullptr;
  uint32_t length = 0;
  uint32_t timeoutSeconds = 2;
  uint32_t transferred = 0;
  uint8_t status = kScsiStatusGood;
  std::vector<uint8_t> sense;
};

// The object behind a HANDLE.
class DeviceObject {
 public:
  DeviceObject(base::string16 name, uint32_t access)
      : name_(std::move(name)), access_(access) {}
  virtual ~DeviceObject() = default;
  DeviceObject(const DeviceObject&) = delete;
  DeviceObject& operator=(const DeviceObject&) = delete;

  const base::string16& name() const { return name_; }
  uint32_t access() const { return access_; }
  int64_t position() const { return position_; }
  void set_position(int64_t p) { position_ = p; }

  virtual const DeviceFacts& facts() const = 0;
  // Reads at most length bytes at offset, cut at the device's end. Returns 0
  // or an error code.
  virtual uint32_t ReadAt(uint64_t offset, void* buffer, uint32_t length,
                          uint32_t* got) = 0;
  // Return 0 when the command ran (ATA: without error; SCSI: delivered,
  // whatever its status), else an error code.
  virtual uint32_t SendAta(AtaCommand& command) = 0;
  virtual uint32_t SendScsi(ScsiCommand& command) = 0;
  // Whether control requests go to the request log.
  virtual bool RecordsRequests() const { return false; }

 private:
  base::string16 name_;
  uint32_t access_;
  int64_t position_ = 0;
};

}  // namespace plat

#endif  // PLATFORM_STORAGE_DEVICE_OBJECT_H_
