/*
 * Builds a snapshot of the machine's disks and volumes from sysfs and the mount table, and gives
 * the volumes Windows-style letters. ReadLinuxLayout first lists the accepted drives, then finds
 * the partitions of each, joins them to mount points by "maj:min" device number, and finally
 * orders them for lettering. The helpers treat an unreadable attribute as empty or as a default,
 * so a missing file seldom drops a drive; an unknown name or an unreadable size does. Facts and
 * Identity repackage a drive for the device objects and for a built IDENTIFY block.
 */
#include "platform/storage/linux_drives.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>

#include "platform/storage/boot_sector.h"
#include "platform/storage/fd_util.h"
#include "platform/storage/ioctl_codes.h"
#include "platform/storage/sysfs.h"

namespace plat {

namespace {

constexpr uint64_t kSysfsSector = 512;
// An extended-partition container is 1 KiB or less; it is not a volume.
constexpr uint64_t kMinVolumeBytes = 4096;

bool StartsWith(const std::string& s, const char* prefix) {
  return s.rfind(prefix, 0) == 0;
}

// The kernel name prefix decides, so names such as "dm-0", "md0" or "sr0" match nothing and their
// devices are not listed.
bool KindOf(const std::string& name, LinuxDrive::Kind* kind) {
  if (StartsWith(name, "sd")) *kind = LinuxDrive::kSd;
  else if (StartsWith(name, "hd")) *kind = LinuxDrive::kHd;
  else if (StartsWith(name, "vd")) *kind = LinuxDrive::kVd;
  else if (StartsWith(name, "xvd")) *kind = LinuxDrive::kXvd;
  else if (StartsWith(name, "nvme")) *kind = LinuxDrive::kNvme;
  else if (StartsWith(name, "mmcblk")) *kind = LinuxDrive::kMmc;
  else if (StartsWith(name, "loop")) *kind = LinuxDrive::kLoop;
  else return false;
  return true;
}

// Printable ASCII, inner runs of space kept, cut to limit.
std::string CleanText(const std::string& text, size_t limit) {
  std::string out;
  for (char c : text)
    if (c >= 0x20 && c < 0x7F) out += c;
  // Outer spaces go before the cut, so padding does not use up the limit. Text of spaces alone
  // becomes empty, which lets ReadIdentity put in its substitutes.
  size_t b = out.find_first_not_of(' ');
  if (b == std::string::npos) return std::string();
  out = out.substr(b, out.find_last_not_of(' ') - b + 1);
  if (out.size() > limit) out.resize(limit);
  return out;
}

// An unreadable file and an empty one look the same to the caller.
std::string Text(const std::string& path) {
  std::string t;
  return ReadSysfsText(path, &t) ? t : std::string();
}

// Unit serial number page of a SCSI disk: 4-byte header, then the text.
std::string VpdSerial(const std::string& path) {
  uint32_t error = 0;
  ScopedFd fd = OpenReadOnly(path, &error);
  std::string page;
  if (!fd.valid() || !ReadAll(fd.get(), 4096, &page) || page.size() < 4) return std::string();
  // The length is big-endian: 00h 14h means 20 characters. The casts stop bytes of 80h and up from
  // being sign-extended, and the page may hold fewer bytes than it claims.
  const size_t length = (static_cast<uint8_t>(page[2]) << 8) | static_cast<uint8_t>(page[3]);
  return page.substr(4, std::min(length, page.size() - 4));
}

// The USB test comes before the kind because USB disks are named "sd" as well. Of the remaining sd
// disks, those with "/ata" in the resolved path are SATA and the others count as SCSI.
uint32_t BusTypeOf(const LinuxDrive& d, const std::string& realPath) {
  if (realPath.find("/usb") != std::string::npos) return kBusTypeUsb;
  switch (d.kind) {
    case LinuxDrive::kSd:
      return realPath.find("/ata") != std::string::npos ? kBusTypeSata : kBusTypeScsi;
    case LinuxDrive::kHd: return kBusTypeAta;
    case LinuxDrive::kNvme: return kBusTypeNvme;
    case LinuxDrive::kMmc:
      return Text(d.sysPath + "/device/type") == "MMC" ? kBusTypeMmc : kBusTypeSd;
    case LinuxDrive::kLoop: return kBusTypeFileBackedVirtual;
    default: return kBusTypeVirtual;
  }
}

// Needs kind, sysPath and kernelName to be set. The limits of 40, 20 and 8 characters below equal
// the widths of the model, serial and firmware fields in an ATA IDENTIFY block.
void ReadIdentity(LinuxDrive* d) {
  const std::string dev = d->sysPath + "/device/";
  std::string model, serial, firmware;
  switch (d->kind) {
    case LinuxDrive::kSd:
      d->vendor = CleanText(Text(dev + "vendor"), 8);
      model = Text(dev + "model");
      serial = VpdSerial(dev + "vpd_pg80");
      firmware = Text(dev + "rev");
      break;
    case LinuxDrive::kNvme:
      model = Text(dev + "model");
      serial = Text(dev + "serial");
      firmware = Text(dev + "firmware_rev");
      break;
    case LinuxDrive::kMmc:
      model = Text(dev + "name");
      serial = Text(dev + "serial");
      firmware = Text(dev + "fwrev");
      break;
    case LinuxDrive::kVd:
      model = "Virtio Block Device";
      serial = Text(d->sysPath + "/serial");
      break;
    case LinuxDrive::kXvd:
      model = "Xen Virtual Block Device";
      break;
    case LinuxDrive::kLoop:
      model = "Linux Loop Device";
      break;
    case LinuxDrive::kHd:
      model = "IDE Disk";
      break;
  }
  d->model = CleanText(model, 40);
  // A serial tells drives of one model apart; the kernel name stands in.
  d->serial = CleanText(serial, 20);
  // An empty serial becomes, for example, "sda", which is unique among the listed drives but
  // belongs to the name and not to the hardware.
  if (d->serial.empty()) d->serial = d->kernelName;
  d->firmware = CleanText(firmware, 8);
  if (d->firmware.empty()) d->firmware = "N/A";
}

// Returns false for a device that must not be listed; d may be partly filled by then. Later steps
// use fields set by earlier ones, so kind, kernelName and sysPath come first and ReadIdentity
// last.
bool ReadDrive(const std::string& name, LinuxDrive* d) {
  if (!KindOf(name, &d->kind)) return false;
  d->kernelName = name;
  d->sysPath = "/sys/block/" + name;
  uint64_t v = 0;
  if (ReadSysfsNumber(d->sysPath + "/hidden", &v) && v) return false;
  // The boot and RPMB areas of an eMMC chip appear as block devices of their own, such as
  // "mmcblk0boot0".
  if (d->kind == LinuxDrive::kMmc &&
      (name.find("boot") != std::string::npos || name.find("rpmb") != std::string::npos))
    return false;
  // A loop device without a backing file is not attached to anything.
  if (d->kind == LinuxDrive::kLoop && Text(d->sysPath + "/loop/backing_file").empty())
    return false;
  // The kernel counts this size in 512-byte units whatever the logical block size is: 2048 means 1
  // MiB. The range test comes before the multiplication so that it cannot overflow.
  if (!ReadSysfsNumber(d->sysPath + "/size", &v) || v > UINT64_MAX / kSysfsSector)
    return false;
  d->size = v * kSysfsSector;
  // An unreadable or out-of-range value leaves the default of 512.
  if (ReadSysfsNumber(d->sysPath + "/queue/logical_block_size", &v) && v >= 512 &&
      v <= 65536)
    d->sectorSize = static_cast<uint32_t>(v);
  d->removable = ReadSysfsNumber(d->sysPath + "/removable", &v) && v == 1;
  // Without a readable attribute the drive counts as rotating.
  d->nonRotating = ReadSysfsNumber(d->sysPath + "/queue/rotational", &v) && v == 0;
  d->devNumber = Text(d->sysPath + "/dev");
  std::string devName;
  std::istringstream uevent(Text(d->sysPath + "/uevent"));
  for (std::string line; std::getline(uevent, line);)
    if (StartsWith(line, "DEVNAME=")) devName = line.substr(8);
  // DEVNAME can hold a subdirectory below /dev. A value with ".." could lead out of /dev, so the
  // kernel name is used instead.
  if (devName.empty() || devName.find("..") != std::string::npos) devName = name;
  d->devNode = "/dev/" + devName;
  d->busType = BusTypeOf(*d, RealPath(d->sysPath));
  ReadIdentity(d);
  return true;
}

// Mountinfo writes a space in a path as \040, which gives (0 << 6) | (4 << 3) | 0 = 32. A
// backslash without a digit after it, or with fewer than three characters left, is copied
// unchanged.
std::string Unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 3 < s.size() && isdigit(static_cast<unsigned char>(s[i + 1]))) {
      out += static_cast<char>(((s[i + 1] - '0') << 6) | ((s[i + 2] - '0') << 3) |
                               (s[i + 3] - '0'));
      i += 3;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Device number "maj:min" -> its first mount point; "/" wins.
std::map<std::string, std::string> ReadMounts() {
  std::map<std::string, std::string> mounts;
  uint32_t error = 0;
  ScopedFd fd = OpenReadOnly("/proc/self/mountinfo", &error);
  std::string text;
  // Without the table the map is empty, and the volumes are then listed without mount points.
  if (!fd.valid() || !ReadAll(fd.get(), 16 << 20, &text)) return mounts;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string id, parent, dev, root, point;
    if (!(fields >> id >> parent >> dev >> root >> point)) continue;
    point = Unescape(point);
    auto it = mounts.find(dev);
    // A device mounted at "/data" and later in the table at "/" ends up with "/"; otherwise the
    // first line for a device stays.
    if (it == mounts.end() || point == "/") mounts[dev] = point;
  }
  return mounts;
}

// A failure to open the device or to read a full 512 bytes counts as no file system.
bool NamesFileSystem(const std::string& devNode) {
  uint32_t error = 0;
  ScopedFd fd = OpenReadOnly(devNode, &error);
  uint8_t sector[512];
  uint32_t got = 0;
  if (!fd.valid() ||
      ReadRange(fd.get(), 0, sizeof(sector), 0, sector, sizeof(sector), &got) != 0 ||
      got < sizeof(sector))
    return false;
  return FileSystemNameOfBootSector(sector, got, nullptr) != nullptr;
}

}  // namespace

// Describes the whole disk, so size and diskSize are equal; a volume starts from these facts and
// replaces size with its own.
DeviceFacts LinuxDrive::Facts() const {
  DeviceFacts f;
  f.diskNumber = static_cast<uint32_t>(number);
  f.size = f.diskSize = size;
  f.sectorSize = sectorSize;
  f.removable = removable;
  f.busType = busType;
  f.vendor = vendor;
  f.product = model;
  f.revision = firmware;
  f.serial = serial;
  return f;
}

DriveIdentity LinuxDrive::Identity() const {
  DriveIdentity id;
  id.model = model;
  id.serial = serial;
  id.firmware = firmware;
  // Counted in 512-byte units even when sectorSize is larger.
  id.sectors = size / 512;
  id.nonRotating = nonRotating;
  return id;
}

LinuxLayout ReadLinuxLayout() {
  LinuxLayout layout;
  for (const std::string& name : ListDirectory("/sys/block")) {
    LinuxDrive d;
    if (!ReadDrive(name, &d)) continue;
    // The number is the index in layout.drives, counted over accepted drives only. Volumes and
    // OpenDrive index the list with it.
    d.number = static_cast<int>(layout.drives.size());
    layout.drives.push_back(d);
  }
  const std::map<std::string, std::string> mounts = ReadMounts();
  std::vector<LinuxVolume> found;
  std::vector<std::string> mountPoints;
  for (const LinuxDrive& d : layout.drives) {
    std::vector<LinuxVolume> parts;
    for (const std::string& entry : ListDirectory(d.sysPath)) {
      const std::string dir = d.sysPath + "/" + entry;
      uint64_t number = 0, start = 0, size = 0;
      // Only partition directories have a "partition" file, so entries such as "queue" are skipped
      // here.
      if (!ReadSysfsNumber(dir + "/partition", &number) ||
          !ReadSysfsNumber(dir + "/start", &start) || !ReadSysfsNumber(dir + "/size", &size))
        continue;
      if (number == 0 || number > 0xFFFFFFFFu || start > UINT64_MAX / kSysfsSector ||
          size > UINT64_MAX / kSysfsSector || size * kSysfsSector < kMinVolumeBytes)
        continue;
      LinuxVolume v;
      v.drive = d.number;
      v.devNode = "/dev/" + entry;
      v.devNumber = Text(dir + "/dev");
      v.partitionNumber = static_cast<uint32_t>(number);
      v.start = start * kSysfsSector;
      v.size = size * kSysfsSector;
      // Comparing with the space left after start avoids the sum start + size, which could
      // overflow. The first test keeps the subtraction from wrapping.
      if (v.start > d.size || v.size > d.size - v.start) continue;
      parts.push_back(v);
    }
    // Sorting by number puts sda2 before sda10, which sorting by name would not.
    std::sort(parts.begin(), parts.end(), [](const LinuxVolume& a, const LinuxVolume& b) {
      return a.partitionNumber < b.partitionNumber;
    });
    // The mount table is asked first, so the boot sector is read only for disks that are not
    // mounted. Partition number and start stay 0 for such a volume.
    if (parts.empty() && d.size >= kMinVolumeBytes &&
        (mounts.count(d.devNumber) || NamesFileSystem(d.devNode))) {
      LinuxVolume v;
      v.drive = d.number;
      v.devNode = d.devNode;
      v.devNumber = d.devNumber;
      v.size = d.size;
      parts.push_back(v);
    }
    found.insert(found.end(), parts.begin(), parts.end());
  }
  // Letters: the root volume first as C:, then the others in order.
  std::vector<size_t> order;
  for (size_t i = 0; i < found.size(); ++i) {
    auto it = mounts.find(found[i].devNumber);
    // If sda1, sda2 and sdb1 are found and sda2 is mounted at "/", the order is sda2, sda1, sdb1
    // and they become C:, D: and E:.
    if (it != mounts.end() && it->second == "/") order.insert(order.begin(), i);
    else order.push_back(i);
  }
  char letter = 'C';
  // C to Z gives 24 letters; further volumes are left out of the layout.
  for (size_t k = 0; k < order.size() && letter <= 'Z'; ++k) {
    const LinuxVolume& v = found[order[k]];
    const LinuxDrive& d = layout.drives[v.drive];
    VolumeEntry e;
    e.letter = letter++;
    e.extents.push_back({static_cast<uint32_t>(d.number), v.start, v.size});
    e.partitionNumber = v.partitionNumber;
    e.removable = d.removable;
    auto it = mounts.find(v.devNumber);
    if (it != mounts.end()) e.mountPoint = it->second;
    // Both lists grow together, so volumes[i] describes letters[i]. OpenVolume depends on that
    // pairing.
    layout.volumes.push_back(v);
    layout.letters.push_back(e);
  }
  return layout;
}

}  // namespace plat
