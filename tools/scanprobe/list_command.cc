/*
 * Prints the disks and volumes that the detection code finds as JSON lines. MaybeRunListCommand
 * checks the arguments, lets BuildVolumeList fill the disk list and the partition manager, and
 * then writes the disks before the volumes. A disk's position in the list is its printed index,
 * the argument for its health and the number its volumes are fetched by, so the list must keep its
 * order throughout. Volume sizes do not come from those records but are asked of each volume
 * device.
 */
#include "list_command.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/le_bytes.h"
#include "json_line.h"
#include "model/PartitionerManager.h"
#include "model/disklib/DiskAtaSmart.h"
#include "platform/storage/device_io.h"
#include "platform/storage/ioctl_codes.h"
#include "platform/storage/ioctl_layouts.h"

namespace {

// Twelve digits with leading zeros for the 48-bit raw value: 300 is printed as 00000000012C.
std::string HexRaw(const SmartAttribute& a) {
  char buf[16];
  std::snprintf(buf, sizeof(buf), "%012llX", static_cast<unsigned long long>(a.Raw48()));
  return buf;
}

std::string Attributes(const DiskSmartInfo& e) {
  std::string out = "[";
  // Caps the count at the size of the array, so a larger AttributeCount cannot lead the loop past
  // its end.
  const uint32_t count = e.AttributeCount < DiskSmartInfo::kMaxAttributes
                             ? e.AttributeCount
                             : static_cast<uint32_t>(DiskSmartInfo::kMaxAttributes);
  for (uint32_t i = 0; i < count; ++i) {
    const SmartAttribute& a = e.Attribute[i];
    if (i) out += ',';
    out += JsonLine()
               .Number("id", a.Id)
               .Number("value", a.CurrentValue)
               .Number("worst", a.WorstValue)
               .Number("threshold", e.Threshold[i].ThresholdValue)
               .Text("raw", HexRaw(a))
               .Finish();
  }
  return out + "]";
}

base::string16 TransferModeText(const DiskSmartInfo& e) {
  // Empty only when both modes are; with one of them known the bar stays and shows which side is
  // missing.
  if (e.CurrentTransferMode.empty() && e.MaxTransferMode.empty()) return base::string16();
  return e.CurrentTransferMode + u" | " + e.MaxTransferMode;
}

base::string16 StandardText(const DiskSmartInfo& e) {
  if (e.MinorVersionText.empty()) return e.MajorVersionText;
  return e.MajorVersionText + u" | " + e.MinorVersionText;
}

// Bytes of the volume: the sum of its extents, 0 when they cannot be read.
uint64_t VolumeSize(const base::string16& name) {
  // Sharing for reading and writing lets the open succeed while others have the volume in use. The
  // handle closes itself on each return path.
  plat::ScopedHandle volume(plat::CreateFile(u"\\\\.\\" + name, plat::kGenericRead,
                                             plat::kFileShareRead | plat::kFileShareWrite));
  if (!volume.IsValid()) return 0;
  namespace ve = plat::volume_disk_extents;
  std::array<uint8_t, ve::kExtentsOffset + 64 * ve::kExtentSize> reply{};
  uint32_t returned = 0;
  if (!plat::DeviceIoControl(volume.Get(), plat::kIoctlVolumeGetVolumeDiskExtents, nullptr, 0,
                             reply.data(), static_cast<uint32_t>(reply.size()), &returned))
    return 0;
  // The reader covers only the bytes that were really returned, and no more than the buffer holds,
  // so the unused zero bytes are not taken for extents.
  const base::LeReader r(reply.data(), returned < reply.size() ? returned : reply.size());
  uint32_t count = 0;
  // The count stays 0 when the reply is too short to hold it, and the size is then 0.
  r.U32(ve::kNumberOfDiskExtents, &count);
  uint64_t total = 0;
  for (uint32_t i = 0; i < count; ++i) {
    uint64_t length = 0;
    // Ends the sum at the first extent that cannot be read, in case the count promises more than
    // the reply holds.
    if (!r.U64(ve::kExtentsOffset + i * ve::kExtentSize + ve::kExtentLength, &length)) break;
    total += length;
  }
  return total;
}

}  // namespace

int MaybeRunListCommand(int argc, char** argv, std::ostream& out) {
  // Returning -1 rather than an error lets main offer the same arguments to the scan command.
  if (argc < 2 || std::strcmp(argv[1], "--list") != 0) return -1;
  const bool allBridges = argc == 3 && std::strcmp(argv[2], "--all-bridges") == 0;
  if (argc > 3 || (argc == 3 && !allBridges)) return -1;

  DiskAtaSmart diskAtaSmart;
  if (allBridges) {
    // Goes through the switches by pointer to member. They must be set before BuildVolumeList,
    // which is given this object to fill.
    for (uint32_t DiskAtaSmart::*option :
         {&DiskAtaSmart::UsbSatEnabled, &DiskAtaSmart::UsbSunplusEnabled,
          &DiskAtaSmart::UsbLogitec1Enabled, &DiskAtaSmart::UsbLogitec2Enabled,
          &DiskAtaSmart::UsbJMicronEnabled, &DiskAtaSmart::UsbCypressEnabled,
          &DiskAtaSmart::UsbNvmeJMicronEnabled, &DiskAtaSmart::UsbNvmeASMediaEnabled})
      diskAtaSmart.*option = 1;
  }
  PartitionerManager* manager = PartitionerManager::GetInstance();
  BuildVolumeList(&diskAtaSmart, manager);

  for (size_t i = 0; i < diskAtaSmart.vars.size(); ++i) {
    const DiskSmartInfo& e = diskAtaSmart.vars[i];
    out << JsonLine()
               .Number("index", static_cast<int64_t>(i))
               .Text("model", e.Model)
               .Text("serial", e.SerialNumber)
               .Text("firmware", e.FirmwareRev)
               .Number("capacityMB", e.TotalDiskSize)
               .Text("interface", e.Interface)
               .Text("commandType", base::string16(CommandTypeTag(e.CommandType)))
               .Text("transferMode", TransferModeText(e))
               .Text("standard", StandardText(e))
               .Number("temperature", e.Temperature)
               .Number("powerOnHours", e.PowerOnHours)
               .Number("powerOnCount", e.PowerOnCount)
               .Number("health", diskAtaSmart.EvaluateHealth(static_cast<int32_t>(i)))
               .Text("profile", e.SmartSection)
               .Raw("attributes", Attributes(e))
               .Finish()
        << "\n";
  }

  std::vector<PartitionerInfo*> volumes;
  for (int32_t disk = 0; disk < static_cast<int32_t>(diskAtaSmart.vars.size()); ++disk)
    manager->GetDiskPartitions(disk, volumes);
  for (const PartitionerInfo* v : volumes) {
    out << JsonLine()
               .Text("letter", v->GetName().substr(0, 1))
               .Number("disk", v->GetDiskIndex())
               .Number("fs", v->GetFileSystemType())
               .Number("sizeBytes", static_cast<int64_t>(VolumeSize(v->GetName())))
               .Finish()
        << "\n";
  }
  // The records live as long as the program needs them: here, to the end of the command.
  for (PartitionerInfo* v : volumes) delete v;
  return 0;
}
