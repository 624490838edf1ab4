/*
 * Builds the list of disks in vars. Init probes the drive numbers with ProbeDrive, hands each
 * fixed disk to GetDiskInfo for identification, sorts the entries, and then assigns drive letters
 * from the volume extents. The constructor decides beforehand from the Windows version whether ATA
 * pass-through is used. Init starts by emptying vars, so references into the list do not survive
 * it.
 */
#include "model/disklib/DiskAtaSmart.h"

#include <algorithm>
#include <array>

#include "base/le_bytes.h"
#include "base/time/time.h"
#include "model/disklib/DebugOutput.h"
#include "model/disklib/DiskText.h"
#include "platform/storage/device_io.h"
#include "platform/storage/ioctl_codes.h"
#include "platform/storage/ioctl_layouts.h"
#include "platform/storage/volumes.h"
#include "platform/storage/windows_version.h"

using disktext::BeginsWith;
using disktext::Decimal;

namespace {

// The internal value is in microseconds, so this gives milliseconds. The 32-bit result wraps after
// about 49.7 days; unsigned subtraction of two ticks stays right across one wrap.
uint32_t SystemTickCount() {
  return static_cast<uint32_t>(base::TimeTicks::Now().ToInternalValue() / 1000);
}

// Number of disks the letter masks cover. The index is the disk number, and bit 0 of a mask stands
// for A.
constexpr size_t kLetterMaskTable = 256;
constexpr uint32_t kDescriptorBufferSize = 4096;
// The 104 bytes are 8 for the count and padding plus 4 extents of 24 each.
constexpr uint32_t kExtentsBufferSize = 104;  // count, padding, 4 extents
constexpr uint32_t kMaxExtents = 4;

// The drive's facts that decide whether and how it is identified.
struct DriveKind {
  bool fixed = false;
  bool usb = false;
};

bool QueryDeviceDescriptor(plat::HANDLE drive, std::array<uint8_t, kDescriptorBufferSize>& out,
                           uint32_t* returned) {
  namespace q = plat::storage_property_query;
  std::array<uint8_t, q::kSize> query{};
  base::LeWriter w(query.data(), query.size());
  w.U32(q::kPropertyId, plat::kStorageDeviceProperty);
  w.U32(q::kQueryType, plat::kPropertyStandardQuery);
  // ProbeDrive uses one buffer for two queries, so the first reply must not show through in the
  // second.
  out.fill(0);
  return plat::DeviceIoControl(drive, plat::kIoctlStorageQueryProperty, query.data(),
                               q::kSize, out.data(), kDescriptorBufferSize, returned);
}

// Finds out whether drive n is a fixed disk and whether it is attached by USB. Any failure up to
// the first descriptor query returns fixed as false, and Init then skips the number. Failure of
// the second query merely leaves usb false.
DriveKind ProbeDrive(int32_t n) {
  DriveKind kind;
  plat::ScopedHandle drive(plat::CreateFile(u"\\\\.\\PhysicalDrive" + Decimal(n),
                                            plat::kGenericRead | plat::kGenericWrite,
                                            plat::kFileShareRead | plat::kFileShareWrite));
  if (!drive.IsValid()) return kind;

  namespace geo = plat::disk_geometry;
  std::array<uint8_t, geo::kSize> geometry{};
  uint32_t returned = 0;
  if (!plat::DeviceIoControl(drive.Get(), plat::kIoctlDiskGetDriveGeometry, nullptr, 0,
                             geometry.data(), geo::kSize, &returned) ||
      returned != geo::kSize)
    return kind;
  uint32_t mediaType = 0;
  base::LeReader(geometry.data(), returned).U32(geo::kMediaType, &mediaType);
  if (mediaType != plat::kMediaTypeFixed) return kind;

  std::array<uint8_t, kDescriptorBufferSize> descriptor;
  if (!QueryDeviceDescriptor(drive.Get(), descriptor, &returned)) return kind;
  kind.fixed = true;

  DiskDebugText(u"USB-HDD Check");
  if (QueryDeviceDescriptor(drive.Get(), descriptor, &returned)) {
    DiskDebugText(u"Check Bus Type");
    uint32_t busType = plat::kBusTypeUnknown;
    base::LeReader(descriptor.data(), std::min<uint32_t>(returned, kDescriptorBufferSize))
        .U32(plat::storage_device_descriptor::kBusType, &busType);
    if (busType == plat::kBusTypeUsb) {
      DiskDebugText(u"Bus Type = USB");
      kind.usb = true;
    }
  }
  return kind;
}

// Disk numbers holding the volume of |letter|, as bits in |masks|.
void MapDriveLetter(char16_t letter, std::array<uint32_t, kLetterMaskTable>& masks) {
  // letter must be A to Z. GetDriveType takes the root with its backslash; the device name below
  // has none, because with one Windows would open the root directory instead of the volume.
  const base::string16 root = base::string16(1, letter) + u":\\";
  DiskDebugText(root);
  if (plat::GetDriveType(root) != plat::kDriveFixed) {
    DiskDebugText(u"Drive Letter Mapping - != DRIVE_FIXED");
    return;
  }
  const base::string16 device = u"\\\\.\\" + base::string16(1, letter) + u":";
  DiskDebugText(device);
  plat::ScopedHandle volume(plat::CreateFile(device, plat::kGenericRead | plat::kGenericWrite,
                                             plat::kFileShareRead | plat::kFileShareWrite));
  if (!volume.IsValid()) {
    DiskDebugText(u"Drive Letter Mapping - INVALID_HANDLE_VALUE");
    return;
  }
  std::array<uint8_t, kExtentsBufferSize> extents{};
  uint32_t returned = 0;
  const bool ok = plat::DeviceIoControl(volume.Get(), plat::kIoctlVolumeGetVolumeDiskExtents,
                                        nullptr, 0, extents.data(), kExtentsBufferSize,
                                        &returned);
  volume.Reset();
  if (!ok) {
    DiskDebugText(u"Drive Letter Mapping - bResult == FALSE");
    return;
  }
  namespace ve = plat::volume_disk_extents;
  // The reader ends at the bytes really returned, so an extent that is cut off fails to read and
  // stops the loop.
  base::LeReader reply(extents.data(), std::min<uint32_t>(returned, kExtentsBufferSize));
  uint32_t count = 0;
  reply.U32(ve::kNumberOfDiskExtents, &count);
  DiskDebugText(u"volumeDiskExtents.NumberOfDiskExtents = " + Decimal(count));
  if (count >= kMaxExtents) return;
  for (uint32_t i = 0; i < count; ++i) {
    const size_t at = ve::kExtentsOffset + i * ve::kExtentSize;
    uint32_t disk = 0;
    uint64_t length = 0;
    if (!reply.U32(at + ve::kDiskNumber, &disk) || !reply.U64(at + ve::kExtentLength, &length))
      break;
    if (length == 0) continue;
    // A volume spread over several disks sets its bit for each of them. C on disk 1 sets bit 2, so
    // masks[1] gains 4. The range test keeps a high disk number from writing past the table.
    if (disk < kLetterMaskTable) masks[disk] |= 1u << (letter - u'A');
    DiskDebugText(u"n = " + Decimal(i) + u", pDiskExtent->DiskNumber = " + Decimal(disk));
  }
}

}  // namespace

// Pass-through is switched on for Windows version 6 and later, for 5.2, and for 5.1 from Service
// Pack 2. windowsMajor_ is kept because SendAtaCommandPd checks it before using the IDE code.
DiskAtaSmart::DiskAtaSmart() : tickSource_(&SystemTickCount) {
  plat::OsVersionInfo version;
  plat::GetVersionEx(&version);
  windowsMajor_ = version.majorVersion;
  bool passThrough = false;
  if (version.majorVersion >= 6) {
    passThrough = true;
  } else if (version.majorVersion == 5 && version.minorVersion == 2) {
    passThrough = true;
  } else if (version.majorVersion == 5 && version.minorVersion == 1) {
    base::string16 sp = version.servicePackText;
    const base::string16 word = u"Service Pack ";
    // Strips the words to leave the number: Service Pack 2 becomes 2, which passes the test for
    // more than 1, while Service Pack 1 does not.
    for (size_t at; (at = sp.find(word)) != base::string16::npos;) sp.erase(at, word.size());
    passThrough = disktext::ReadInt(sp) > 1;
  }
  AtaPassThrough = AtaPassThroughSmart = passThrough ? 1 : 0;
}

DiskAtaSmart::~DiskAtaSmart() = default;

// changed may be null. Otherwise it becomes 1 when the drive ids differ from those before the
// call, in number or in order, and 0 when they match; the old ids must be saved before vars is
// cleared.
void DiskAtaSmart::Init(int32_t* changed) {
  std::vector<int32_t> before;
  if (changed) {
    *changed = 0;
    for (const DiskSmartInfo& asi : vars) before.push_back(asi.PhysicalDriveId);
  }
  vars.clear();
  std::array<uint32_t, kLetterMaskTable> masks{};

  DiskDebugText(u"DiskAtaSmart::Init WMI off - Start");
  for (int32_t n = 0; n < kDriveNumbers; ++n) {
    const DriveKind kind = ProbeDrive(n);
    if (!kind.fixed) continue;
    DiskDebugText(u"DO:GetDiskInfo");
    if (!GetDiskInfo(n, kind.usb ? kInterfaceUsb : kInterfaceDefault, kind.usb ? 0xFFFF : 0, 0))
      continue;
    DiskDebugText(u"OK:GetDiskInfo");
    // A true result from GetDiskInfo is taken to mean that the new entry is the last one in vars.
    DiskSmartInfo& asi = vars.back();
    DiskDebugText(u"Check Reverse");
    // ATA strings hold two characters per word in swapped order, so ABCD is stored as BADC. These
    // prefixes are model names that are still swapped after decoding; for them the raw strings are
    // the readable ones and replace all three fields.
    for (const char16_t* swapped : {u"DW C", u"iHat", u"ASSM", u"aMtx", u"OTHS", u"UFIJ"}) {
      if (BeginsWith(asi.Model, swapped)) {
        DiskDebugText(u"Reverse");
        asi.SerialNumber = asi.SerialNumberRaw;
        asi.FirmwareRev = asi.FirmwareRevRaw;
        asi.Model = asi.ModelRaw;
        break;
      }
    }
    if (kind.usb) asi.Interface = u"USB (" + asi.Interface + u")";
  }
  DiskDebugText(u"OK:GetDiskInfo - PhysicalDrive");

  // The comparison for changed relies on this order, as it matches the ids place by place with the
  // earlier list.
  std::stable_sort(vars.begin(), vars.end(), [](const DiskSmartInfo& a, const DiskSmartInfo& b) {
    return a.PhysicalDriveId < b.PhysicalDriveId;
  });
  DiskDebugText(u"OK:qsort");

  DiskDebugText(u"Drive Letter Mapping - Start");
  for (char16_t letter = u'A'; letter <= u'Z'; ++letter) MapDriveLetter(letter, masks);
  DiskDebugText(u"Drive Letter Mapping - End");

  for (DiskSmartInfo& asi : vars) {
    if (asi.PhysicalDriveId < 0 || asi.PhysicalDriveId >= static_cast<int32_t>(kLetterMaskTable))
      continue;
    const uint32_t mask = masks[static_cast<size_t>(asi.PhysicalDriveId)];
    for (int bit = 0; bit < 26; ++bit) {
      if (!(mask & (1u << bit))) continue;
      asi.DriveLetterMap |= 1u << bit;
      DiskDebugText(base::string16(1, static_cast<char16_t>(u'A' + bit)));
    }
  }

  LastInitTick = tickSource_();
  DiskDebugText(u"DiskAtaSmart::Init - Complete");

  if (changed) {
    // The size is compared first, so before[i] exists for each i the loop looks at.
    bool differ = before.size() != vars.size();
    for (size_t i = 0; !differ && i < vars.size(); ++i)
      differ = before[i] != vars[i].PhysicalDriveId;
    if (differ) *changed = 1;
  }
}

// Identifies one drive and adds it to vars; true only when AddDisk or AddDiskNVMe returns 1. An id
// that is already listed is refused, so a disk cannot appear twice. interfaceKind selects between
// direct ATA commands and the trial of USB bridge types, and other kinds return false.
bool DiskAtaSmart::GetDiskInfo(int32_t physicalDriveId, int32_t interfaceKind,
                               int32_t /*usbVendorId*/, int32_t /*usbProductId*/) {
  DiskDebugText(u"GetDiskInfo");
  if (vars.size() > kMaxDisks) {
    DiskDebugText(u"GetDiskInfo - FALSE0");
    return false;
  }
  if (physicalDriveId >= 0 &&
      std::any_of(vars.begin(), vars.end(), [&](const DiskSmartInfo& asi) {
        return asi.PhysicalDriveId == physicalDriveId;
      })) {
    DiskDebugText(u"GetDiskInfo - FALSE1");
    return false;
  }
  std::array<uint8_t, 512> identify{};
  const base::string16 n = Decimal(physicalDriveId);

  if (interfaceKind == kInterfaceDefault) {
    if (physicalDriveId < 0) return false;
    DiskDebugText(u"DoIdentifyDevicePd(" + n + u", 0xA0) - 1");
    // Up to three tries: master, master again after WakeUp, then slave. The wake-up follows a
    // failure, so a drive that answers at once is spared the extra read.
    bool ok = DoIdentifyDevicePd(physicalDriveId, kTargetMaster, identify.data());
    if (!ok) {
      DiskDebugText(u"WakeUp(" + n + u")");
      WakeUp(physicalDriveId);
      DiskDebugText(u"DoIdentifyDevicePd(" + n + u", 0xA0) - 2");
      ok = DoIdentifyDevicePd(physicalDriveId, kTargetMaster, identify.data());
    }
    if (!ok) {
      DiskDebugText(u"DoIdentifyDevicePd(" + n + u", 0xB0) - 3");
      ok = DoIdentifyDevicePd(physicalDriveId, kTargetSlave, identify.data());
    }
    if (ok) {
      DiskDebugText(u"AddDisk(" + n + u", -1, -1) - 6");
      return AddDisk(physicalDriveId, kTargetMaster, CMD_TYPE_PHYSICAL_DRIVE,
                     identify.data()) == 1;
    }
    DiskDebugText(u"DoIdentifyDeviceScsi(-1, -1) - 4");
    return false;
  }

  if (interfaceKind != kInterfaceUsb || physicalDriveId < 0) return false;
  WakeUp(physicalDriveId);
  DiskDebugText(u"else (USB-HDD)");
  struct Step {
    // A pointer to member lets one static table name the options while each object supplies its
    // own values.
    uint32_t DiskAtaSmart::*option;
    int32_t commandType;
    uint8_t target;
    const char16_t* text;
  };
  // Rows are tried in this order: six command types with the master target, then the same six with
  // the slave target. With UsbSatEnabled alone set, only the first and seventh rows are tried.
  static const Step kSteps[] = {
      {&DiskAtaSmart::UsbSatEnabled, CMD_TYPE_SAT, kTargetMaster, u"AddDisk - USB10"},
      {&DiskAtaSmart::UsbJMicronEnabled, CMD_TYPE_JMICRON, kTargetMaster, u"AddDisk - USB11"},
      {&DiskAtaSmart::UsbSunplusEnabled, CMD_TYPE_SUNPLUS, kTargetMaster, u"AddDisk - USB12"},
      {&DiskAtaSmart::UsbCypressEnabled, CMD_TYPE_CYPRESS, kTargetMaster, u"AddDisk - USB13"},
      {&DiskAtaSmart::UsbLogitec1Enabled, CMD_TYPE_LOGITEC1, kTargetMaster, u"AddDisk - USB14"},
      {&DiskAtaSmart::UsbLogitec2Enabled, CMD_TYPE_LOGITEC2, kTargetMaster, u"AddDisk - USB14"},
      {&DiskAtaSmart::UsbSatEnabled, CMD_TYPE_SAT, kTargetSlave, u"AddDisk - USB15"},
      {&DiskAtaSmart::UsbJMicronEnabled, CMD_TYPE_JMICRON, kTargetSlave, u"AddDisk - USB16"},
      {&DiskAtaSmart::UsbSunplusEnabled, CMD_TYPE_SUNPLUS, kTargetSlave, u"AddDisk - USB17"},
      {&DiskAtaSmart::UsbCypressEnabled, CMD_TYPE_CYPRESS, kTargetSlave, u"AddDisk - USB18"},
      {&DiskAtaSmart::UsbLogitec1Enabled, CMD_TYPE_LOGITEC1, kTargetSlave, u"AddDisk - USB19"},
      {&DiskAtaSmart::UsbLogitec2Enabled, CMD_TYPE_LOGITEC2, kTargetSlave, u"AddDisk - USB20"},
  };
  // The first type that identifies the drive settles the matter: its AddDisk result is returned
  // even when that is a failure, and later rows are not tried.
  for (const Step& step : kSteps) {
    if (!(this->*step.option)) continue;
    if (DoIdentifyDeviceSat(physicalDriveId, step.target, identify.data(), step.commandType)) {
      DiskDebugText(step.text);
      return AddDisk(physicalDriveId, step.target, step.commandType, identify.data()) == 1;
    }
  }
  // The NVMe bridges come after the ATA types. In place of a master or slave target they pass 255,
  // the value of -1 in eight bits.
  if (UsbNvmeJMicronEnabled && DoIdentifyDeviceNVMeJMicron(identify.data(), physicalDriveId)) {
    DiskDebugText(u"DoIdentifyDeviceNVMeJMicron");
    DiskDebugText(u"AddDiskNVMe - CMD_TYPE_NVME_JMICRON");
    return AddDiskNVMe(physicalDriveId, static_cast<uint8_t>(-1), CMD_TYPE_NVME_JMICRON,
                       identify.data()) == 1;
  }
  if (UsbNvmeASMediaEnabled && DoIdentifyDeviceNVMeASMedia(identify.data(), physicalDriveId)) {
    DiskDebugText(u"DoIdentifyDeviceNVMeASMedia");
    DiskDebugText(u"AddDiskNVMe - CMD_TYPE_NVME_ASMEDIA");
    return AddDiskNVMe(physicalDriveId, static_cast<uint8_t>(-1), CMD_TYPE_NVME_ASMEDIA,
                       identify.data()) == 1;
  }
  return false;
}
