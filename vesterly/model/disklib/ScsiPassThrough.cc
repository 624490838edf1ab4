/*
 * Builds SCSI pass-through requests in one flat buffer and sends them to a drive. A caller writes
 * the header and command block first, then uses one of the send methods. The reply lands in the
 * same buffer, over the request, so a second request needs its header written again.
 */
#include "model/disklib/ScsiPassThrough.h"

#include <algorithm>

#include "base/le_bytes.h"
#include "platform/storage/ioctl_codes.h"
#include "platform/storage/ioctl_layouts.h"

namespace spt = plat::scsi_pass_through;

namespace {

constexpr uint8_t kSenseLength = 24;
constexpr uint32_t kTimeOutSeconds = 2;

}  // namespace

void ScsiRequest::SetHeader(const ScsiRequestHeader& header,
                            std::initializer_list<uint8_t> cdb) {
  SetHeader(header, cdb.begin(), static_cast<uint8_t>(cdb.size()));
}

void ScsiRequest::SetHeader(const ScsiRequestHeader& header, const uint8_t* cdb,
                            uint8_t cdbLength) {
  base::LeWriter w(buffer_.data(), buffer_.size());
  // Only the header is zeroed, which leaves path, target and LUN at 0 and keeps what the data area
  // already holds.
  w.Zero(0, spt::kHeaderSize);
  w.U16(spt::kLength, spt::kHeaderSize);
  w.U8(spt::kCdbLength, cdbLength);
  w.U8(spt::kSenseInfoLength, kSenseLength);
  w.U8(spt::kDataIn, header.dataIn);
  w.U32(spt::kDataTransferLength, header.transferLength);
  w.U32(spt::kTimeOutValue, kTimeOutSeconds);
  w.U32(spt::kDataBufferOffset, header.dataOffset);
  w.U32(spt::kSenseInfoOffset, header.senseOffset);
  w.Bytes(spt::kCdb, cdb, std::min<size_t>(cdbLength, spt::kCdbMax));
}

void ScsiRequest::Clear() { std::fill(buffer_.begin(), buffer_.end(), 0); }

bool ScsiRequest::Call(plat::HANDLE drive, uint32_t sent, uint32_t offered,
                       uint32_t* returned) {
  const uint32_t size = static_cast<uint32_t>(buffer_.size());
  *returned = 0;
  return plat::DeviceIoControl(drive, plat::kIoctlScsiPassThrough, buffer_.data(),
                               std::min(sent, size), buffer_.data(), std::min(offered, size),
                               returned);
}

// The reply length is compared with |offered| as passed, not as cut by Call, so the buffer must
// hold at least that many bytes.
bool ScsiRequest::Send(plat::HANDLE drive, uint32_t sent, uint32_t offered) {
  uint32_t returned = 0;
  return Call(drive, sent, offered, &returned) && returned == offered;
}

bool ScsiRequest::SendControl(plat::HANDLE drive, uint32_t sent, uint32_t offered) {
  uint32_t returned = 0;
  if (!Call(drive, sent, offered, &returned) || returned < spt::kHeaderSize) return false;
  // The reader is limited to the returned bytes, so the status can't come from beyond the reply.
  return base::LeReader(buffer_.data(), returned).U8(spt::kScsiStatus) == plat::kScsiStatusGood;
}

uint32_t ByteSum(const uint8_t* data, size_t size, size_t offset, size_t length) {
  uint32_t sum = 0;
  // Bytes are unsigned, so a sum of 0 over 512 of them means that all are zero; the largest such
  // sum, 130560, is far from overflowing.
  for (size_t i = offset; i < size && i - offset < length; ++i) sum += data[i];
  return sum;
}
