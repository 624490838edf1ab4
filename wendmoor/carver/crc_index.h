#ifndef WENDMOOR_CARVER_CRC_INDEX_H_
#define WENDMOOR_CARVER_CRC_INDEX_H_

#include <cstdint>
#include <deque>

#include "wendmoor/carver/data_view.h"

namespace wendmoor {

// CRC-32 (zip's) of ranges of the volume, each byte read once however many
// ranges of a scan overlap: the CRC from a base up to every checkpoint is
// kept, so a range costs the bytes past the last checkpoint and at most a
// checkpoint's distance at each end. A range far past the checkpoints
// starts them again from its own place.
class CrcIndex : public ScanState {
 public:
  static constexpr uint64_t kStep = 4096;

  // Forgets the checkpoints before |offset|: later ranges start after it.
  void Forget(uint64_t offset);
  // The CRC-32 of [from, from + length); false when the bytes cannot be
  // read.
  bool Crc(DataView& view, uint64_t from, uint64_t length, uint32_t* crc);

 private:
  // The CRC of [base_, at), at or after base_.
  bool Prefix(DataView& view, uint64_t at, uint32_t* crc);

  uint64_t base_ = 0;
  // The CRC of [base_, base_ + i * kStep) at i - first_.
  uint64_t first_ = 0;
  std::deque<uint32_t> prefix_{0};
};

}  // namespace wendmoor

#endif  // WENDMOOR_CARVER_CRC_INDEX_H_
