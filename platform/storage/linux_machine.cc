/*
 * Presents the real Linux disks through the Machine and DeviceObject interfaces. LinuxMachine
 * takes one layout snapshot when it is built and opens devices from it by number or letter; each
 * open returns an object that owns its own descriptor and facts. A drive object forwards ATA and
 * SCSI commands to LinuxDriveCommands, while a volume object serves reads only. Sizes start from
 * the sysfs snapshot and are refreshed from the opened device.
 */
#include <linux/fs.h>
#include <sys/ioctl.h>

#include <string>

#include "platform/storage/device_io.h"
#include "platform/storage/fd_util.h"
#include "platform/storage/linux_commands.h"
#include "platform/storage/linux_drives.h"
#include "platform/storage/machine.h"
#include "platform/storage/sysfs.h"

namespace plat {

namespace {

constexpr char kSysfs[] = "/sys";

// Size and logical sector size from the block device itself.
void ReadBlockGeometry(int fd, DeviceFacts* facts) {
  uint64_t bytes = 0;
  // When an ioctl fails, or the sector size is out of range, the value already in facts is kept,
  // so the caller must fill it in beforehand.
  if (ioctl(fd, BLKGETSIZE64, &bytes) == 0) facts->size = bytes;
  int sector = 0;
  if (ioctl(fd, BLKSSZGET, &sector) == 0 && sector >= 512 && sector <= 65536)
    facts->sectorSize = static_cast<uint32_t>(sector);
}

// A whole disk. The identity passed to commands_ comes from the layout snapshot, so a built
// IDENTIFY block has the snapshot's sector count even if the ioctl reports another size.
class LinuxDriveDevice : public DeviceObject {
 public:
  LinuxDriveDevice(const base::string16& name, uint32_t access, const LinuxDrive& drive,
                   ScopedFd fd)
      : DeviceObject(name, access),
        fd_(std::move(fd)),
        facts_(drive.Facts()),
        commands_(fd_.get(), PathOf(drive.kind), drive.Identity()) {
    ReadBlockGeometry(fd_.get(), &facts_);
    // Follows the refreshed size, since on a whole disk the two must agree.
    facts_.diskSize = facts_.size;
  }

  const DeviceFacts& facts() const override { return facts_; }
  uint32_t ReadAt(uint64_t offset, void* buffer, uint32_t length, uint32_t* got) override {
    return ReadRange(fd_.get(), 0, facts_.size, offset, buffer, length, got);
  }
  uint32_t SendAta(AtaCommand& command) override { return commands_.SendAta(command); }
  uint32_t SendScsi(ScsiCommand& command) override { return commands_.SendScsi(command); }

 private:
  // Only sd and hd disks get a command path; the other kinds get kNone, where IDENTIFY is answered
  // from the identity and the rest is refused.
  static LinuxDriveCommands::Path PathOf(LinuxDrive::Kind kind) {
    if (kind == LinuxDrive::kSd) return LinuxDriveCommands::kSgIo;
    if (kind == LinuxDrive::kHd) return LinuxDriveCommands::kHdio;
    return LinuxDriveCommands::kNone;
  }

  // Must be declared before commands_: members are initialised in this order, and commands_ takes
  // the raw descriptor from fd_.
  ScopedFd fd_;
  DeviceFacts facts_;
  LinuxDriveCommands commands_;
};

// A partition device, or the whole disk for a whole-disk file system.
class LinuxVolumeDevice : public DeviceObject {
 public:
  LinuxVolumeDevice(const base::string16& name, uint32_t access, DeviceFacts facts,
                    ScopedFd fd)
      : DeviceObject(name, access), fd_(std::move(fd)), facts_(std::move(facts)) {}

  const DeviceFacts& facts() const override { return facts_; }
  uint32_t ReadAt(uint64_t offset, void* buffer, uint32_t length, uint32_t* got) override {
    return ReadRange(fd_.get(), 0, facts_.size, offset, buffer, length, got);
  }
  // Commands address the whole drive, so a volume refuses them, even one that covers a whole disk.
  uint32_t SendAta(AtaCommand&) override { return kErrorInvalidFunction; }
  uint32_t SendScsi(ScsiCommand&) override { return kErrorInvalidFunction; }

 private:
  ScopedFd fd_;
  DeviceFacts facts_;
};

class LinuxMachine : public Machine {
 public:
  // The base class answers volumes(), FindVolume and FreeSpace from volumes_, so the letters are
  // copied there. Disks attached later appear only in a newly created machine.
  LinuxMachine() : layout_(ReadLinuxLayout()) { volumes_ = layout_.letters; }

  bool simulated() const override { return false; }

  std::vector<int> DriveNumbers() const override {
    std::vector<int> numbers;
    for (const LinuxDrive& d : layout_.drives) numbers.push_back(d.number);
    return numbers;
  }

  std::unique_ptr<DeviceObject> OpenDrive(int number, const base::string16& name,
                                          uint32_t access, uint32_t* error) override {
    if (number < 0 || number >= static_cast<int>(layout_.drives.size())) {
      *error = kErrorFileNotFound;
      return nullptr;
    }
    const LinuxDrive& d = layout_.drives[number];
    // The node is opened read-only whatever access says; access is just handed to the device
    // object. OpenDrive relies on OpenReadOnly to set *error.
    ScopedFd fd = OpenReadOnly(d.devNode, error);
    if (!fd.valid()) return nullptr;
    return std::make_unique<LinuxDriveDevice>(name, access, d, std::move(fd));
  }

  std::unique_ptr<DeviceObject> OpenVolume(char letter, const base::string16& name,
                                           uint32_t access, uint32_t* error) override {
    for (size_t i = 0; i < layout_.letters.size(); ++i) {
      if (layout_.letters[i].letter != letter) continue;
      const LinuxVolume& v = layout_.volumes[i];
      const LinuxDrive& d = layout_.drives[v.drive];
      ScopedFd fd = OpenReadOnly(v.devNode, error);
      if (!fd.valid()) return nullptr;
      // Starts with the facts of the drive, so diskSize, bus type and serial describe the disk
      // under the volume, while size becomes that of the volume.
      DeviceFacts facts = d.Facts();
      facts.isVolume = true;
      facts.partitionNumber = v.partitionNumber;
      facts.size = v.size;
      ReadBlockGeometry(fd.get(), &facts);
      // Added after ReadBlockGeometry so that the extent length matches the final size.
      facts.extents.push_back({static_cast<uint32_t>(d.number), v.start, facts.size});
      return std::make_unique<LinuxVolumeDevice>(name, access, std::move(facts),
                                                 std::move(fd));
    }
    *error = kErrorFileNotFound;
    return nullptr;
  }

  PcieLinkInfo PcieLink(int number) const override {
    // An unknown number gives a default PcieLinkInfo, as this call has no error output.
    if (number < 0 || number >= static_cast<int>(layout_.drives.size())) return PcieLinkInfo();
    return ReadPcieLinkProperties(
        kSysfs, GetNvmeControllerDeviceId(kSysfs, layout_.drives[number].kernelName));
  }

 private:
  LinuxLayout layout_;
};

}  // namespace

std::unique_ptr<Machine> CreateLinuxMachine() { return std::make_unique<LinuxMachine>(); }

}  // namespace plat
