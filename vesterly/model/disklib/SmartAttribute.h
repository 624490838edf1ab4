#ifndef VESTERLY_MODEL_DISKLIB_SMARTATTRIBUTE_H_
#define VESTERLY_MODEL_DISKLIB_SMARTATTRIBUTE_H_

#include <cstddef>
#include <cstdint>

// One 12-byte entry of the ATA S.M.A.R.T. data structure. Id 0 is empty.
struct SmartAttribute {
  static constexpr size_t kSize = 12;

  uint8_t Id = 0;
  uint16_t StatusFlags = 0;
  uint8_t CurrentValue = 0;
  uint8_t WorstValue = 0;
  uint8_t RawValue[6] = {};  // least significant first
  uint8_t Reserved = 0;

  // Decodes entry |index| (0..29) of a 512-byte S.M.A.R.T. block.
  static SmartAttribute FromBlock(const uint8_t* block, size_t blockSize, size_t index);
  void ToBytes(uint8_t* out) const;  // 12 bytes

  uint32_t Raw16() const { return RawValue[0] | (uint32_t{RawValue[1]} << 8); }
  uint32_t Raw24() const { return Raw16() | (uint32_t{RawValue[2]} << 16); }
  uint32_t Raw32() const { return Raw24() | (uint32_t{RawValue[3]} << 24); }
  uint64_t Raw48() const {
    return Raw32() | (uint64_t{RawValue[4]} << 32) | (uint64_t{RawValue[5]} << 40);
  }
  bool operator==(const SmartAttribute&) const = default;
};

// One 12-byte entry of the ATA S.M.A.R.T. thresholds structure.
struct SmartThreshold {
  static constexpr size_t kSize = 12;

  uint8_t Id = 0;
  uint8_t ThresholdValue = 0;
  uint8_t Reserved[10] = {};

  static SmartThreshold FromBlock(const uint8_t* block, size_t blockSize, size_t index);
  bool operator==(const SmartThreshold&) const = default;
};

#endif  // VESTERLY_MODEL_DISKLIB_SMARTATTRIBUTE_H_
