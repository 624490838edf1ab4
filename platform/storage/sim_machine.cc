/*
 * Turns a parsed machine description into drives and volumes whose bytes come from image files.
 * LoadSimulatedMachine reads and parses the text, then passes the description and an error text to
 * SimMachine, which finds drives by number and volumes by letter. Opening either one opens the
 * images anew and returns a device that owns the descriptors. A drive device also shares ownership
 * of the description, because it refers to the spec inside; a volume device carries its own facts
 * and extents.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>

#include "platform/storage/device_io.h"
#include "platform/storage/fd_util.h"
#include "platform/storage/machine.h"
#include "platform/storage/machine_description.h"
#include "platform/storage/sim_commands.h"

namespace plat {

namespace {

constexpr size_t kMaxDescription = 1 << 20;

// Sets size and diskSize both to the image size. OpenVolume starts from these facts and replaces
// size alone, so diskSize still tells the length of the first drive's image.
DeviceFacts DriveFacts(const SimDriveSpec& s) {
  DeviceFacts f;
  f.diskNumber = static_cast<uint32_t>(s.number);
  f.size = f.diskSize = s.imageSize;
  f.sectorSize = s.sectorSize;
  f.removable = s.removable;
  f.busType = s.busType;
  f.product = s.model;
  f.revision = s.firmware;
  f.serial = s.serial;
  return f;
}

class SimDriveDevice : public DeviceObject {
 public:
  SimDriveDevice(const base::string16& name, uint32_t access,
                 std::shared_ptr<const MachineDescription> description,
                 const SimDriveSpec& spec, ScopedFd image)
      : DeviceObject(name, access),
        description_(std::move(description)),
        spec_(spec),
        image_(std::move(image)),
        facts_(DriveFacts(spec)),
        commands_(spec_) {}

  const DeviceFacts& facts() const override { return facts_; }
  uint32_t ReadAt(uint64_t offset, void* buffer, uint32_t length,
                  uint32_t* got) override {
    return ReadRange(image_.get(), 0, facts_.size, offset, buffer, length, got);
  }
  uint32_t SendAta(AtaCommand& command) override { return commands_.SendAta(command); }
  uint32_t SendScsi(ScsiCommand& command) override { return commands_.SendScsi(command); }
  bool RecordsRequests() const override { return true; }

 private:
  std::shared_ptr<const MachineDescription> description_;  // keeps spec_ alive
  const SimDriveSpec& spec_;
  ScopedFd image_;
  DeviceFacts facts_;
  // Refers to spec_ too, and keeps the pending JMicron request of this device alone, so an
  // exchange begun here must be finished on the same object.
  SimDriveCommands commands_;
};

// A volume: the concatenation of its extents, each confined to its range.
class SimVolumeDevice : public DeviceObject {
 public:
  struct Piece {
    // Borrowed: images_ owns the descriptor, and pieces on the same drive share it.
    int fd;
    DiskExtent extent;
  };

  SimVolumeDevice(const base::string16& name, uint32_t access, DeviceFacts facts,
                  std::vector<ScopedFd> images, std::vector<Piece> pieces)
      : DeviceObject(name, access),
        facts_(std::move(facts)),
        images_(std::move(images)),
        pieces_(std::move(pieces)) {}

  const DeviceFacts& facts() const override { return facts_; }
  // Goes through the pieces in order, start being the volume offset where the current one begins,
  // and reads on from the piece that holds the next wanted byte. With pieces of 1000 and 500
  // bytes, 300 bytes at 900 are 100 from the first and 200 from the second. An offset past the
  // last piece gives success with 0 bytes.
  uint32_t ReadAt(uint64_t offset, void* buffer, uint32_t length,
                  uint32_t* got) override {
    *got = 0;
    uint64_t start = 0;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    for (const Piece& p : pieces_) {
      const uint64_t end = start + p.extent.length;
      if (*got < length && offset + *got < end && offset + *got >= start) {
        uint32_t n = 0;
        const uint32_t err = ReadRange(p.fd, p.extent.offset, p.extent.length,
                                       offset + *got - start, out + *got,
                                       length - *got, &n);
        if (err != kErrorSuccess) return err;
        *got += n;
        // Also ends the loop when the request is filled inside this piece.
        if (offset + *got < end) break;  // the image ended early
      }
      start = end;
    }
    return kErrorSuccess;
  }
  uint32_t SendAta(AtaCommand&) override { return kErrorInvalidFunction; }
  uint32_t SendScsi(ScsiCommand&) override { return kErrorInvalidFunction; }
  bool RecordsRequests() const override { return true; }

 private:
  DeviceFacts facts_;
  std::vector<ScopedFd> images_;
  std::vector<Piece> pieces_;
};

class SimMachine : public Machine {
 public:
  SimMachine(std::shared_ptr<const MachineDescription> d, std::string error)
      : d_(std::move(d)), error_(std::move(error)) {
    for (const SimVolumeSpec& spec : d_->volumes) {
      VolumeEntry v;
      v.letter = spec.letter;
      v.extents = spec.extents;
      v.hasFreeBytes = spec.hasFreeBytes;
      v.freeBytes = spec.freeBytes;
      // Each volume needs at least one extent. The drive of the first decides whether the volume
      // is removable, even if it spans several.
      const SimDriveSpec* drive = Drive(static_cast<int>(spec.extents[0].diskNumber));
      v.removable = drive && drive->removable;
      v.partitionNumber = PartitionNumber(spec);
      volumes_.push_back(v);
    }
  }

  bool simulated() const override { return true; }
  std::string error() const override { return error_; }

  std::vector<int> DriveNumbers() const override {
    std::vector<int> numbers;
    for (const SimDriveSpec& s : d_->drives) numbers.push_back(s.number);
    return numbers;
  }

  std::unique_ptr<DeviceObject> OpenDrive(int number, const base::string16& name,
                                          uint32_t access, uint32_t* error) override {
    const SimDriveSpec* spec = Drive(number);
    if (!spec) {
      *error = kErrorFileNotFound;
      return nullptr;
    }
    ScopedFd fd = OpenReadOnly(spec->imagePath, error);
    if (!fd.valid()) return nullptr;
    // The spec lies inside the description, so the device gets d_ as well and stays usable after
    // this machine is gone.
    return std::make_unique<SimDriveDevice>(name, access, d_, *spec, std::move(fd));
  }

  std::unique_ptr<DeviceObject> OpenVolume(char letter, const base::string16& name,
                                           uint32_t access, uint32_t* error) override {
    const VolumeEntry* v = FindVolume(letter);
    if (!v) {
      *error = kErrorFileNotFound;
      return nullptr;
    }
    std::vector<ScopedFd> images;
    std::map<uint32_t, int> fdOfDrive;
    std::vector<SimVolumeDevice::Piece> pieces;
    for (const DiskExtent& e : v->extents) {
      // An image is opened once per volume device: extents on drives 0, 1 and 0 give two
      // descriptors and three pieces. Each extent must name a described drive.
      if (!fdOfDrive.count(e.diskNumber)) {
        ScopedFd fd = OpenReadOnly(Drive(static_cast<int>(e.diskNumber))->imagePath, error);
        if (!fd.valid()) return nullptr;
        // Taken before the move hands the descriptor to images, after which fd no longer holds it.
        fdOfDrive[e.diskNumber] = fd.get();
        images.push_back(std::move(fd));
      }
      pieces.push_back({fdOfDrive[e.diskNumber], e});
    }
    const SimDriveSpec* first = Drive(static_cast<int>(v->extents[0].diskNumber));
    DeviceFacts facts = DriveFacts(*first);
    facts.isVolume = true;
    facts.partitionNumber = v->partitionNumber;
    facts.size = v->Size();
    facts.extents = v->extents;
    return std::make_unique<SimVolumeDevice>(name, access, std::move(facts),
                                             std::move(images), std::move(pieces));
  }

  OsVersionInfo Version() const override { return d_->version; }
  char SystemDriveLetter() const override { return d_->systemDrive; }
  PcieLinkInfo PcieLink(int number) const override {
    const SimDriveSpec* s = Drive(number);
    return s ? s->link : PcieLinkInfo();
  }

 private:
  const SimDriveSpec* Drive(int number) const {
    for (const SimDriveSpec& s : d_->drives)
      if (s.number == number) return &s;
    return nullptr;
  }

  // 1-based position among the volumes that start on the same drive, by offset.
  uint32_t PartitionNumber(const SimVolumeSpec& spec) const {
    uint32_t n = 1;
    const DiskExtent& mine = spec.extents[0];
    for (const SimVolumeSpec& other : d_->volumes) {
      const DiskExtent& e = other.extents[0];
      // At equal offsets the letter decides, so C and D both starting at 1048576 on drive 0 get 1
      // and 2. A volume does not count itself.
      if (e.diskNumber == mine.diskNumber &&
          (e.offset < mine.offset || (e.offset == mine.offset && other.letter < spec.letter)))
        ++n;
    }
    return n;
  }

  std::shared_ptr<const MachineDescription> d_;
  std::string error_;
};

}  // namespace

// Returns a machine on failure too, without drives or volumes and with the reason in error().
std::unique_ptr<Machine> LoadSimulatedMachine(const std::string& path) {
  auto description = std::make_shared<MachineDescription>();
  std::string error;
  std::string text;
  uint32_t openError = 0;
  ScopedFd fd = OpenReadOnly(path, &openError);
  if (!fd.valid() || !ReadAll(fd.get(), kMaxDescription, &text)) {
    error = "cannot read the machine description " + path;
  } else {
    const size_t slash = path.find_last_of('/');
    // "m.txt" gives ".", "/a/m.txt" gives "/a", and "/m.txt" gives an empty string, which the call
    // below replaces with "/".
    const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
    if (!ParseMachineDescription(text, dir.empty() ? "/" : dir, description.get(),
                                 &error)) {
      // The parser may have filled in part of the description before failing, so it is reset.
      error = path + ": " + error;
      *description = MachineDescription();
    }
  }
  if (!error.empty()) {
    // The machine stays empty rather than falling back to the real disks.
    fprintf(stderr, "machine description: %s\n", error.c_str());
    // Has to follow the reset above, which would overwrite it.
    description->version = DefaultWindowsVersion();
  }
  return std::make_unique<SimMachine>(description, error);
}

}  // namespace plat
