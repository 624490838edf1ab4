#ifndef VESTERLY_MODEL_DISKLIB_SCSIPASSTHROUGH_H_
#define VESTERLY_MODEL_DISKLIB_SCSIPASSTHROUGH_H_

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "platform/storage/device_io.h"

// The SCSI pass-through header of the bridge requests: path, target and LUN 0,
// 24 bytes of sense, a time-out of 2 seconds.
struct ScsiRequestHeader {
  uint8_t dataIn = 1;
  uint32_t transferLength = 0;
  uint32_t dataOffset = 0;
  uint32_t senseOffset = 0;
};

// A request buffer, sent and received as one.
class ScsiRequest {
 public:
  explicit ScsiRequest(size_t size) : buffer_(size, 0) {}

  // Writes the header and the command block (at most 16 bytes).
  void SetHeader(const ScsiRequestHeader& header, std::initializer_list<uint8_t> cdb);
  void SetHeader(const ScsiRequestHeader& header, const uint8_t* cdb, uint8_t cdbLength);
  void Clear();
  uint8_t* data() { return buffer_.data(); }
  size_t size() const { return buffer_.size(); }

  // Sends |sent| bytes and offers |offered| back (both cut to the buffer);
  // the result of the call, *returned the reply's length.
  bool Call(plat::HANDLE drive, uint32_t sent, uint32_t offered, uint32_t* returned);
  // True when the call succeeded and the reply filled all |offered| bytes.
  bool Send(plat::HANDLE drive, uint32_t sent, uint32_t offered);
  // True when the call succeeded and the reply carries the whole header with
  // a good SCSI status.
  bool SendControl(plat::HANDLE drive, uint32_t sent, uint32_t offered);

 private:

  std::vector<uint8_t> buffer_;
};

// Byte sum of |length| bytes at |offset| of the buffer (0 past its end).
uint32_t ByteSum(const uint8_t* data, size_t size, size_t offset, size_t length);

#endif  // VESTERLY_MODEL_DISKLIB_SCSIPASSTHROUGH_H_
