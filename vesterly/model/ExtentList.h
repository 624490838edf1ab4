#ifndef VESTERLY_MODEL_EXTENTLIST_H_
#define VESTERLY_MODEL_EXTENTLIST_H_

#include <cstdint>

// Where a found file's bytes lie. The arrays are owned by the caller.
struct ExtentList {
  // A cluster of a sparse run: it has no place on the volume and reads as
  // zeros.
  static constexpr uint64_t kSparseCluster = ~uint64_t{0};

  uint64_t size = 0;                  // file length in bytes
  const uint64_t* clusters = nullptr;  // in file order
  uint32_t count = 0;
  uint32_t startOffset = 0;  // first byte within the first cluster
  // Data held inside a metadata record (already fixed up). When set, the
  // content is taken from here, never more than |residentLength| bytes.
  const uint8_t* resident = nullptr;
  uint32_t residentLength = 0;
};

#endif  // VESTERLY_MODEL_EXTENTLIST_H_
