/*
 * Provides a machine with a single USB drive whose SCSI commands are answered by a callback.
 * UseScriptedDriveForTesting makes a ScriptedMachine current; each OpenDrive of number 0 then
 * creates a new ScriptedDrive carrying the callback, and SendScsi passes commands to it.
 */
#include "platform/storage/scripted_drive.h"

#include <algorithm>

#include "platform/storage/device_io.h"
#include "platform/storage/machine.h"

namespace plat {

namespace {

constexpr uint64_t kDriveSize = 1 << 20;

class ScriptedDrive : public DeviceObject {
 public:
  ScriptedDrive(const base::string16& name, uint32_t access, ScsiAnswer answer)
      : DeviceObject(name, access), answer_(std::move(answer)) {
    // Device and disk have the same size, as no volume lies on the drive.
    facts_.size = facts_.diskSize = kDriveSize;
    facts_.busType = kBusTypeUsb;
  }
  const DeviceFacts& facts() const override { return facts_; }
  // A read across the end is cut short: offset 1048000 with length 4096 gives 576 bytes. At or
  // past the end it gives 0 bytes and still succeeds.
  uint32_t ReadAt(uint64_t offset, void* buffer, uint32_t length, uint32_t* got) override {
    *got = offset < kDriveSize ? static_cast<uint32_t>(std::min<uint64_t>(length, kDriveSize - offset))
                               : 0;
    std::fill_n(static_cast<uint8_t*>(buffer), *got, 0);
    return kErrorSuccess;
  }
  uint32_t SendAta(AtaCommand&) override { return kErrorNotSupported; }
  // Returns success whatever the callback does, so a simulated SCSI failure has to be written into
  // the command itself.
  uint32_t SendScsi(ScsiCommand& c) override {
    answer_(c);
    return kErrorSuccess;
  }
  bool RecordsRequests() const override { return true; }

 private:
  ScsiAnswer answer_;
  DeviceFacts facts_;
};

class ScriptedMachine : public Machine {
 public:
  explicit ScriptedMachine(ScsiAnswer answer) : answer_(std::move(answer)) {}
  bool simulated() const override { return true; }
  std::vector<int> DriveNumbers() const override { return {0}; }
  std::unique_ptr<DeviceObject> OpenDrive(int number, const base::string16& name,
                                          uint32_t access, uint32_t* error) override {
    if (number != 0) {
      *error = kErrorFileNotFound;
      return nullptr;
    }
    // answer_ is copied, not moved, so the drive can be opened again. State the callback holds by
    // value is separate for each opened drive.
    return std::make_unique<ScriptedDrive>(name, access, answer_);
  }
  std::unique_ptr<DeviceObject> OpenVolume(char, const base::string16&, uint32_t,
                                           uint32_t* error) override {
    *error = kErrorFileNotFound;
    return nullptr;
  }
  PcieLinkInfo PcieLink(int) const override { return PcieLinkInfo(); }

 private:
  ScsiAnswer answer_;
};

}  // namespace

void UseScriptedDriveForTesting(ScsiAnswer answer) {
  SetMachineForTesting(std::make_shared<ScriptedMachine>(std::move(answer)));
}

}  // namespace plat
