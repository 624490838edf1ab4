#include "common/byte_buffer.h"

#include <stdlib.h>
#include <string.h>

ByteBuffer::~ByteBuffer() {
  free(data_);
}

void ByteBuffer::Clear() {
  free(data_);
  data_ = nullptr;
  size_ = 0;
}

bool ByteBuffer::Append(const void* src, uint64_t count) {
  if (!src || count == 0)
    return false;
  // Both are at most kMaxSize here or the test fails first, so the sum
  // cannot wrap.
  if (count > kMaxSize || size_ + count > kMaxSize)
    return false;
  const uint64_t new_size = size_ + count;
  void* grown = realloc(data_, static_cast<size_t>(new_size));
  if (!grown)
    return false;
  data_ = static_cast<uint8_t*>(grown);
  memcpy(data_ + size_, src, static_cast<size_t>(count));
  size_ = new_size;
  return true;
}

void ByteBuffer::Truncate(uint64_t size) {
  if (size >= size_)
    return;
  if (size == 0) {
    Clear();
    return;
  }
  // The block keeps its room; a smaller one is only taken when offered.
  if (void* shrunk = realloc(data_, static_cast<size_t>(size)))
    data_ = static_cast<uint8_t*>(shrunk);
  size_ = size;
}

bool ByteBuffer::DropFront(int32_t count) {
  if (count <= 0 || !data_ || static_cast<uint64_t>(count) > size_)
    return false;
  if (static_cast<uint64_t>(count) == size_) {
    Clear();
    return true;
  }
  const uint64_t rest = size_ - static_cast<uint64_t>(count);
  uint8_t* block = static_cast<uint8_t*>(malloc(static_cast<size_t>(rest)));
  if (!block)
    return false;
  memcpy(block, data_ + count, static_cast<size_t>(rest));
  free(data_);
  data_ = block;
  size_ = rest;
  return true;
}
