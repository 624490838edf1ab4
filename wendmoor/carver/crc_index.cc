#include "wendmoor/carver/crc_index.h"

#include <zlib.h>

#include <algorithm>

namespace wendmoor {

namespace {

// The CRC of |crc|'s bytes followed by [from, to) of the view.
bool Continue(DataView& view, uint64_t from, uint64_t to, uint32_t* crc) {
  uLong value = *crc;
  while (from < to) {
    const uint8_t* data = nullptr;
    const size_t n = view.Peek(from, static_cast<size_t>(std::min<uint64_t>(to - from, 1u << 20)),
                               &data);
    if (n == 0) return false;
    value = crc32(value, data, static_cast<uInt>(n));
    from += n;
  }
  *crc = static_cast<uint32_t>(value);
  return true;
}

}  // namespace

void CrcIndex::Forget(uint64_t offset) {
  // The CRCs stay counted from the base; only the checkpoints go.
  while (prefix_.size() > 1 && base_ + (first_ + 1) * kStep <= offset) {
    prefix_.pop_front();
    ++first_;
  }
}

bool CrcIndex::Prefix(DataView& view, uint64_t at, uint32_t* crc) {
  // Checkpoints up to the one at or before |at|.
  const uint64_t want = (at - base_) / kStep;
  while (first_ + prefix_.size() <= want) {
    const uint64_t from = base_ + (first_ + prefix_.size() - 1) * kStep;
    uint32_t next = prefix_.back();
    if (!Continue(view, from, from + kStep, &next)) return false;
    prefix_.push_back(next);
  }
  uint32_t value = prefix_[static_cast<size_t>(want - first_)];
  if (!Continue(view, base_ + want * kStep, at, &value)) return false;
  *crc = value;
  return true;
}

bool CrcIndex::Crc(DataView& view, uint64_t from, uint64_t length, uint32_t* crc) {
  const uint64_t last = base_ + (first_ + prefix_.size() - 1) * kStep;
  if (from < base_ + first_ * kStep || from > last + kStep) {
    // Outside the checkpoints kept: count from here, so that the bytes
    // between are not read.
    base_ = from / kStep * kStep;
    first_ = 0;
    prefix_.assign(1, 0);
  }
  uint32_t head = 0, whole = 0;
  if (!Prefix(view, from, &head) || !Prefix(view, from + length, &whole)) return false;
  // crc(A B) = shift(crc(A), |B|) ^ crc(B) for the CRC's linear part.
  *crc = whole ^ static_cast<uint32_t>(crc32_combine64(head, 0, static_cast<z_off64_t>(length)));
  return true;
}

}  // namespace wendmoor
