#ifndef COMMON_BYTE_BUFFER_H_
#define COMMON_BYTE_BUFFER_H_

#include <stdint.h>

// A growable heap block in which file contents travel. Never copied; pass
// it by pointer.
class ByteBuffer {
 public:
  // A buffer holds at most 4 GiB minus one byte.
  static constexpr uint64_t kMaxSize = 0xFFFFFFFFull;

  ByteBuffer() = default;
  ~ByteBuffer();
  ByteBuffer(const ByteBuffer&) = delete;
  ByteBuffer& operator=(const ByteBuffer&) = delete;

  // Frees the block; the buffer stays usable.
  void Clear();

  // Appends |count| bytes. False, changing nothing, for a null source, a
  // count of 0, a size that would pass kMaxSize or a failed allocation.
  bool Append(const void* src, uint64_t count);

  // Drops the bytes from |size| on; nothing when the buffer is not longer.
  void Truncate(uint64_t size);

  // Removes the first |count| bytes. False, changing nothing, for a count
  // of 0 or less, an empty buffer, a count above the size or a failed
  // allocation.
  bool DropFront(int32_t count);

  const uint8_t* Data() const { return data_; }
  uint8_t* Data() { return data_; }
  uint64_t Size() const { return size_; }

 private:
  uint8_t* data_ = nullptr;
  uint64_t size_ = 0;
};

#endif  // COMMON_BYTE_BUFFER_H_
