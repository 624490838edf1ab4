// The free-space count of an unmounted volume: the input is the volume.
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "platform/storage/volume_free_space.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint64_t reads = 0;
  auto read = [data, size, &reads](uint64_t offset, uint8_t* buffer, uint32_t length) {
    ++reads;
    if (offset > size || length > size - offset) return false;
    memcpy(buffer, data + offset, length);
    return true;
  };
  uint64_t freeBytes = 0;
  if (plat::CountVolumeFreeBytes(read, size, &freeBytes)) FUZZ_CHECK(freeBytes <= size);
  // A crafted root folder chain or run list ends without endless reads.
  FUZZ_CHECK(reads <= 70000 + size / 32);
  return 0;
}
