#ifndef VESTERLY_MODEL_FOUNDENTRY_H_
#define VESTERLY_MODEL_FOUNDENTRY_H_

#include <cstdint>

// What a reader knows about one directory entry.
struct FoundEntry {
  static constexpr int kMaxName = 260;
  static constexpr uint32_t kDirectory = 0x10;
  static constexpr uint64_t kRootRecord = 5;

  uint64_t recordNumber = 0;
  uint64_t parentNumber = 0;  // 5 is the volume root
  uint64_t creation = 0;      // FILETIME
  uint64_t lastWrite = 0;     // FILETIME
  uint64_t dataSize = 0;
  uint32_t attributes = 0;
  uint8_t nameLength = 0;  // UTF-16 units in |name|
  char16_t name[kMaxName + 1] = {};
};

#endif  // VESTERLY_MODEL_FOUNDENTRY_H_
