#include "model/disklib/SmartAttribute.h"

#include "model/disklib/ByteView.h"

namespace {
// Entries start after the 2-byte revision word.
constexpr size_t kFirstEntry = 2;
}  // namespace

SmartAttribute SmartAttribute::FromBlock(const uint8_t* block, size_t blockSize,
                                         size_t index) {
  SmartAttribute a;
  ByteView v(block, blockSize);
  const size_t at = kFirstEntry + index * kSize;
  if (!v.Has(at, kSize)) return a;
  a.Id = v.U8(at);
  a.StatusFlags = v.U16(at + 1);
  a.CurrentValue = v.U8(at + 3);
  a.WorstValue = v.U8(at + 4);
  v.Copy(at + 5, a.RawValue, sizeof(a.RawValue));
  a.Reserved = v.U8(at + 11);
  return a;
}

void SmartAttribute::ToBytes(uint8_t* out) const {
  ByteWriter w(out, kSize);
  w.U8(0, Id);
  w.U16(1, StatusFlags);
  w.U8(3, CurrentValue);
  w.U8(4, WorstValue);
  for (size_t i = 0; i < 6; ++i) w.U8(5 + i, RawValue[i]);
  w.U8(11, Reserved);
}

SmartThreshold SmartThreshold::FromBlock(const uint8_t* block, size_t blockSize,
                                         size_t index) {
  SmartThreshold t;
  ByteView v(block, blockSize);
  const size_t at = kFirstEntry + index * kSize;
  if (!v.Has(at, kSize)) return t;
  t.Id = v.U8(at);
  t.ThresholdValue = v.U8(at + 1);
  v.Copy(at + 2, t.Reserved, sizeof(t.Reserved));
  return t;
}
