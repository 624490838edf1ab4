/*
 * Reads byte ranges from a source, looping over partial reads and copying from memory.
 */
#include "wendmoor/carver/byte_source.h"

#include <algorithm>
#include <cstring>

namespace wendmoor {

size_t ReadFully(ByteSource* source, uint64_t offset, uint8_t* buffer, size_t length) {
  size_t done = 0;
  while (done < length) {
    int64_t n = source->ReadAt(offset + done, buffer + done, length - done);
    // End and error both stop the loop; the caller sees only a short count.
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

int64_t MemorySource::ReadAt(uint64_t offset, uint8_t* buffer, size_t length) {
  // Also keeps the subtraction below from wrapping.
  if (offset >= bytes_.size()) return 0;
  size_t n = static_cast<size_t>(std::min<uint64_t>(length, bytes_.size() - offset));
  std::memcpy(buffer, bytes_.data() + offset, n);
  return static_cast<int64_t>(n);
}

}  // namespace wendmoor
