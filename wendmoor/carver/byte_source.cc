#include "wendmoor/carver/byte_source.h"

#include <algorithm>
#include <cstring>

namespace wendmoor {

int64_t MemorySource::ReadAt(uint64_t offset, uint8_t* buffer, size_t length) {
  if (offset >= bytes_.size()) return 0;
  size_t n = static_cast<size_t>(std::min<uint64_t>(length, bytes_.size() - offset));
  std::memcpy(buffer, bytes_.data() + offset, n);
  return static_cast<int64_t>(n);
}

}  // namespace wendmoor
