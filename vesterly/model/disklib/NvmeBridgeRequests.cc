#include "model/disklib/NvmeBridgeRequests.h"

#include <algorithm>
#include <array>

#include "base/le_bytes.h"
#include "model/disklib/DiskAtaSmart.h"
#include "model/disklib/DiskText.h"
#include "model/disklib/PhysicalDrive.h"
#include "model/disklib/ScsiPassThrough.h"

namespace {

constexpr uint32_t kDataSize = 512;

// JMicron: one 580-byte buffer, sense at 44, data at 68.
constexpr uint32_t kJmSenseOffset = 44;
constexpr uint32_t kJmDataOffset = 68;
constexpr uint32_t kJmBufferSize = kJmDataOffset + kDataSize;  // 580

// Byte sum of the JMicron identify request block: a reply with this sum is
// the request itself coming back.
constexpr uint32_t kIdentifyRequestSum = 317;

// ASMedia: sense at 48, data at 80.
constexpr uint32_t kAsSenseOffset = 48;
constexpr uint32_t kAsDataOffset = 80;
constexpr uint32_t kAsIdentifySize = 4096;

enum NvmeRequest { kIdentify, kHealthLog };

// The 512-byte request block that the JMicron bridge takes in step 1.
void WriteJmicronRequestBlock(NvmeRequest which, uint8_t* block) {
  base::LeWriter w(block, kDataSize);
  w.Zero(0, kDataSize);
  w.Bytes(0, "NVME", 4);
  if (which == kIdentify) {
    w.U8(8, 0x06);   // Identify
    w.U8(48, 0x01);  // controller data structure
    return;
  }
  w.U8(8, 0x02);  // Get Log Page
  w.U8(10, 0x56);
  w.U32(12, 0xFFFFFFFFu);  // every namespace
  w.U8(33, 0x40);
  w.U8(34, 0x7A);
  w.U8(48, 0x02);  // SMART / health information
  w.U8(50, 0x7F);  // 128 dwords
}

ScsiRequestHeader JmicronHeader(uint8_t dataIn) {
  ScsiRequestHeader h;
  h.dataIn = dataIn;
  h.transferLength = kDataSize;
  h.dataOffset = kJmDataOffset;
  h.senseOffset = kJmSenseOffset;
  return h;
}

// Step 1 sends the request block, step 2 fetches the answer into the data
// area. |clearBetween| zeroes the buffer before step 2. True with a full
// 512-byte answer whose sum is neither 0 nor |refusedSum|.
bool JmicronExchange(int32_t physicalDriveId, NvmeRequest which, bool clearBetween,
                     uint32_t refusedSum, uint8_t* out) {
  plat::ScopedHandle drive = OpenPhysicalDrive(physicalDriveId);
  if (!drive.IsValid()) return false;
  ScsiRequest request(kJmBufferSize);
  request.SetHeader(JmicronHeader(0), {0xA1, 0x80, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00,
                                       0x00, 0x00, 0x00});
  WriteJmicronRequestBlock(which, request.data() + kJmDataOffset);
  uint32_t returned = 0;
  if (!request.Call(drive.Get(), kJmBufferSize, kJmBufferSize, &returned)) return false;
  if (clearBetween) request.Clear();
  request.SetHeader(JmicronHeader(1), {0xA1, 0x82, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00,
                                       0x00, 0x00, 0x00});
  if (!request.Send(drive.Get(), kJmBufferSize, kJmBufferSize)) return false;
  drive.Reset();
  const uint32_t sum = ByteSum(request.data(), request.size(), kJmDataOffset, kDataSize);
  if (sum == 0 || sum == refusedSum) return false;
  std::copy_n(request.data() + kJmDataOffset, kDataSize, out);
  return true;
}

// One ASMedia request; the first 512 bytes of a full, non-zero answer go to |out|.
bool AsmediaExchange(int32_t physicalDriveId, NvmeRequest which, uint8_t* out) {
  plat::ScopedHandle drive = OpenPhysicalDrive(physicalDriveId);
  if (!drive.IsValid()) return false;
  const uint32_t transfer = which == kIdentify ? kAsIdentifySize : kDataSize;
  const uint32_t size = kAsDataOffset + transfer;
  ScsiRequest request(size);
  ScsiRequestHeader h;
  h.dataIn = 1;
  h.transferLength = transfer;
  h.dataOffset = kAsDataOffset;
  h.senseOffset = kAsSenseOffset;
  if (which == kIdentify)
    request.SetHeader(h, {0xE6, 0x06, 0x00, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  else
    request.SetHeader(h, {0xE6, 0x02, 0x00, 0x02, 0x00, 0x00, 0x00, 0x7F, 0, 0, 0, 0, 0, 0, 0, 0});
  const bool ok = request.Send(drive.Get(), size, size);
  drive.Reset();
  if (!ok || ByteSum(request.data(), request.size(), kAsDataOffset, kDataSize) == 0) return false;
  std::copy_n(request.data() + kAsDataOffset, kDataSize, out);
  return true;
}

// The 6-byte raw value of a row: |length| log bytes from |offset|.
struct LogRow {
  uint8_t offset;
  uint8_t length;
};
constexpr LogRow kLogRows[15] = {
    {0, 1},   {1, 2},   {3, 1},   {4, 1},   {5, 1},   {32, 6},  {48, 6},  {64, 6},
    {80, 6},  {96, 6},  {112, 6}, {128, 6}, {144, 6}, {160, 6}, {176, 6},
};

}  // namespace

base::string16 FormatPcieLinkText(uint32_t speed, uint32_t width) {
  if (speed == 0 || width == 0) return u"----";
  return u"PCIe " + disktext::Decimal(speed) + u".0 x" + disktext::Decimal(width);
}

bool DiskAtaSmart::DoIdentifyDeviceNVMeJMicron(uint8_t* buffer, int32_t physicalDriveId) {
  if (!buffer) return false;
  std::fill_n(buffer, kDataSize, 0);
  return JmicronExchange(physicalDriveId, kIdentify, false, kIdentifyRequestSum, buffer);
}

bool DiskAtaSmart::DoIdentifyDeviceNVMeASMedia(uint8_t* buffer, int32_t physicalDriveId) {
  if (!buffer) return false;
  std::fill_n(buffer, kDataSize, 0);
  return AsmediaExchange(physicalDriveId, kIdentify, buffer);
}

bool DiskAtaSmart::GetSmartAttributeNVMeJMicron(int32_t physicalDriveId, DiskSmartInfo& asi) {
  return JmicronExchange(physicalDriveId, kHealthLog, true, 0, asi.SmartReadData.data());
}

bool DiskAtaSmart::GetSmartAttributeNVMeASMedia(int32_t physicalDriveId, DiskSmartInfo& asi) {
  return AsmediaExchange(physicalDriveId, kHealthLog, asi.SmartReadData.data());
}

void NvmeHealthLogToAttributes(const uint8_t* log, size_t logSize, SmartAttribute* attributes) {
  const base::LeReader r(log, logSize);
  for (size_t i = 0; i < std::size(kLogRows); ++i) {
    SmartAttribute a;
    a.Id = static_cast<uint8_t>(i + 1);
    const uint64_t raw = r.Uint(kLogRows[i].offset, kLogRows[i].length);
    for (size_t b = 0; b < 6; ++b) a.RawValue[b] = static_cast<uint8_t>(raw >> (8 * b));
    attributes[i] = a;
  }
}

void SetPcieLinkTexts(base::string16* currentMode, base::string16* maxMode,
                      const plat::PcieLinkInfo& link) {
  *maxMode = FormatPcieLinkText(link.maxSpeed, link.maxWidth);
  *currentMode = FormatPcieLinkText(link.currentSpeed, link.currentWidth);
}

plat::PcieLinkInfo GetPcieLinkInfo(int32_t physicalDriveId) {
  return plat::GetPcieLinkInfo(physicalDriveId);
}
