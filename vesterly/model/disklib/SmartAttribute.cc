/*
 * Converts between the packed 12-byte entries of S.M.A.R.T. blocks and their structs, field by
 * field, so struct padding never matters.
 */
#include "model/disklib/SmartAttribute.h"

#include "base/le_bytes.h"
namespace {
// Entries start after the 2-byte revision word.
constexpr size_t kFirstEntry = 2;
}  // namespace

SmartAttribute SmartAttribute::FromBlock(const uint8_t* block, size_t blockSize,
                                         size_t index) {
  SmartAttribute a;
  base::LeReader v(block, blockSize);
  // Entry 29 starts at 2 + 29 * 12 = 350 and ends at 362, inside a 512-byte block.
  const size_t at = kFirstEntry + index * kSize;
  // An entry that would run past the block comes back with Id 0, which callers skip as empty.
  if (!v.Fits(at, kSize)) return a;
  a.Id = v.U8(at);
  a.StatusFlags = v.U16(at + 1);
  a.CurrentValue = v.U8(at + 3);
  a.WorstValue = v.U8(at + 4);
  v.Bytes(at + 5, sizeof(a.RawValue), a.RawValue);
  a.Reserved = v.U8(at + 11);
  return a;
}

// Uses the same offsets as FromBlock, so a decoded entry is written back byte for byte.
void SmartAttribute::ToBytes(uint8_t* out) const {
  base::LeWriter w(out, kSize);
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
  base::LeReader v(block, blockSize);
  const size_t at = kFirstEntry + index * kSize;
  if (!v.Fits(at, kSize)) return t;
  t.Id = v.U8(at);
  t.ThresholdValue = v.U8(at + 1);
  v.Bytes(at + 2, sizeof(t.Reserved), t.Reserved);
  return t;
}
