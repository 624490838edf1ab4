/*
 * Builds one PhysicalDiskInfo for each disk interface that the platform layer lists, and
 * separately finds the drive letters of removable volumes. Init opens each path, collects three
 * device replies into local buffers, closes the handle and only then decodes them into a record
 * appended to disks_. The first failing call ends the scan with its text in lastErrorText_. The
 * removable-drive methods work from drive letters alone and neither read nor change disks_, so
 * they need no earlier Init.
 */
#include "model/disklib/DiskController.h"

#include <algorithm>
#include <array>

#include "base/le_bytes.h"
#include "model/disklib/SystemInfo.h"
#include "platform/storage/device_io.h"
#include "platform/storage/disk_interfaces.h"
#include "platform/storage/ioctl_codes.h"
#include "platform/storage/ioctl_layouts.h"
#include "platform/storage/volumes.h"

namespace {

// Has to hold the fixed descriptor and the strings behind it, because the string offsets are
// resolved inside this same buffer.
constexpr uint32_t kDescriptorBufferSize = 1024;

base::string16 Failure(const base::string16& call) {
  return u"Failed to enum disk when call " + call + u"," + GetSystemErrorText();
}

// Text at the offset stored at |offsetField|; offsets outside the returned
// bytes give no text.
base::string16 DescriptorText(const base::LeReader& reply, size_t offsetField) {
  uint32_t offset = 0;
  // An offset of 0 is how the descriptor says that the device reports no such string.
  if (!reply.U32(offsetField, &offset) || offset == 0) return base::string16();
  const char* text = nullptr;
  size_t length = 0;
  if (!reply.CString(offset, &text, &length)) return base::string16();
  base::string16 out;
  // The cast through unsigned char stops sign extension: byte 0xE9 becomes U+00E9, not U+FFE9.
  for (size_t i = 0; i < length; ++i) out.push_back(static_cast<unsigned char>(text[i]));
  return out;
}

}  // namespace

// The codes are the Windows STORAGE_BUS_TYPE values. Codes 1 and 9 share one name, so the text
// cannot be turned back into a code; 0 and anything above 11 give "UNKNOWN".
base::string16 DiskController::GetBusTypeName(uint32_t busType) const {
  switch (busType) {
    case 1: return u"SCSI";
    case 2: return u"ATAPI";
    case 3: return u"ATA";
    case 4: return u"1394";
    case 5: return u"SSA";
    case 6: return u"FIBRE";
    case 7: return u"USB";
    case 8: return u"RAID";
    case 9: return u"SCSI";
    case 10: return u"SAS";
    case 11: return u"SATA";
    default: return u"UNKNOWN";
  }
}

int DiskController::Init() {
  // A repeated Init starts over instead of appending duplicates. The pointer from GetDiskList
  // stays valid, but references to its elements do not.
  disks_.clear();
  for (const base::string16& path : plat::GetDiskInterfacePaths()) {
    // Sharing both read and write lets the open succeed while other programs hold the disk open.
    plat::ScopedHandle device(plat::CreateFile(path, plat::kGenericRead | plat::kGenericWrite,
                                               plat::kFileShareRead | plat::kFileShareWrite));
    // One device that cannot be opened ends the whole scan; the paths after it are not tried.
    if (!device.IsValid()) {
      lastErrorText_ = u"Failed to enum disk when call CreateFile,DevicePath:" + path + u"," +
                       GetSystemErrorText();
      return 1;
    }

    namespace num = plat::storage_device_number;
    std::array<uint8_t, num::kSize> number{};
    uint32_t returned = 0;
    if (!plat::DeviceIoControl(device.Get(), plat::kIoctlStorageGetDeviceNumber, nullptr, 0,
                               number.data(), num::kSize, &returned)) {
      lastErrorText_ = Failure(u"DeviceIoControl,IoControlCode:IOCTL_STORAGE_GET_DEVICE_NUMBER");
      return 1;
    }
    // The reader covers only the bytes the driver reported, capped at the array size, so decoding
    // cannot run past either.
    const base::LeReader numberReply(number.data(), std::min<size_t>(returned, num::kSize));

    namespace q = plat::storage_property_query;
    namespace desc = plat::storage_device_descriptor;
    std::array<uint8_t, q::kSize> query{};
    // Only the property id is written; the query type stays 0, which is the standard query that
    // returns the descriptor.
    base::LeWriter(query.data(), query.size()).U32(q::kPropertyId, plat::kStorageDeviceProperty);
    std::array<uint8_t, kDescriptorBufferSize> descriptor{};
    base::LeWriter(descriptor.data(), descriptor.size())
        .U32(desc::kTotalSize, kDescriptorBufferSize);
    uint32_t descriptorSize = 0;
    if (!plat::DeviceIoControl(device.Get(), plat::kIoctlStorageQueryProperty, query.data(),
                               q::kSize, descriptor.data(), kDescriptorBufferSize,
                               &descriptorSize)) {
      lastErrorText_ = Failure(u"DeviceIoControl,IoControlCode:IOCTL_STORAGE_QUERY_PROPERTY");
      return 1;
    }
    const base::LeReader descriptorReply(
        descriptor.data(), std::min<size_t>(descriptorSize, kDescriptorBufferSize));

    namespace geo = plat::disk_geometry;
    std::array<uint8_t, geo::kSize> geometry{};
    if (!plat::DeviceIoControl(device.Get(), plat::kIoctlDiskGetDriveGeometry, nullptr, 0,
                               geometry.data(), geo::kSize, &returned)) {
      lastErrorText_ = Failure(u"DeviceIoControl,IoControlCode:IOCTL_DISK_GET_DRIVE_GEOMETRY");
      return 1;
    }
    const base::LeReader geometryReply(geometry.data(), std::min<size_t>(returned, geo::kSize));
    // All replies are in local arrays by now, so the disk is not held open while the record is
    // built.
    device.Reset();

    PhysicalDiskInfo info;
    numberReply.U32(num::kDeviceNumber, &info.deviceNumber);
    uint8_t removable = 0;
    descriptorReply.U8(desc::kRemovableMedia, &removable);
    info.removableMedia = removable ? 1 : 0;
    info.vendorId = DescriptorText(descriptorReply, desc::kVendorIdOffset);
    info.productId = DescriptorText(descriptorReply, desc::kProductIdOffset);
    info.productRevision = DescriptorText(descriptorReply, desc::kProductRevisionOffset);
    info.serialNumber = DescriptorText(descriptorReply, desc::kSerialNumberOffset);
    uint32_t busType = 0;
    descriptorReply.U32(desc::kBusType, &busType);
    info.busType = GetBusTypeName(busType);

    uint64_t cylinders = 0;
    uint32_t tracks = 0, sectors = 0;
    geometryReply.U64(geo::kCylinders, &cylinders);
    geometryReply.U32(geo::kTracksPerCylinder, &tracks);
    geometryReply.U32(geo::kSectorsPerTrack, &sectors);
    geometryReply.U32(geo::kBytesPerSector, &info.bytesPerSector);
    // Starting with the 64-bit cylinder count keeps the product in 64 bits: 121601 * 255 * 63 *
    // 512 = 1,000,202,273,280 bytes. Whole cylinders are counted, so this can be a little below
    // the true capacity.
    info.size = cylinders * tracks * sectors * info.bytesPerSector;
    disks_.push_back(std::move(info));
  }
  return 0;
}

std::vector<base::string16> DiskController::RemovableDriveRoots() {
  std::vector<base::string16> roots;
  std::array<char, 260> strings{};
  const uint32_t length =
      plat::GetLogicalDriveStringsA(static_cast<uint32_t>(strings.size()), strings.data());
  // A length of 0 means the call failed, and one larger than the buffer is the size it would have
  // needed; both give an empty list.
  if (length > 0 && length < strings.size()) {
    // Each root takes four bytes, "C:\" and its terminator. Two drives give length 8: offsets 0
    // and 4 are read, and 8 stops the loop because 8 + 3 > 8.
    for (size_t at = 0; at + 3 <= length && strings[at] != 0; at += 4) {
      base::string16 root = {static_cast<char16_t>(static_cast<unsigned char>(strings[at])), u':',
                             u'\\'};
      if (plat::GetDriveType(root) == plat::kDriveRemovable) roots.push_back(std::move(root));
    }
  }
  return roots;
}

// Only the number of records carries information. Entries already in the list are kept and count
// for the result, so pass an empty vector to learn whether a removable drive exists.
bool DiskController::GetRemovableDrives(std::vector<PhysicalDiskInfo>& drives) {
  drives.resize(drives.size() + RemovableDriveRoots().size());
  return !drives.empty();
}
