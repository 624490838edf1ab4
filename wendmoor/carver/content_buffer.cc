/*
 * Keeps one anonymous mapping for reuse and replaces it only when a larger size is asked for.
 */
#include "wendmoor/carver/content_buffer.h"

#include <sys/mman.h>

namespace wendmoor {

namespace {
constexpr size_t kHugePage = 2u << 20;
}  // namespace

ContentBuffer::~ContentBuffer() { Release(); }

uint8_t* ContentBuffer::Get(size_t size) {
  fresh_ = false;
  if (size <= capacity_) return data_;
  // The old contents are not carried over, and if mmap fails the buffer is left empty.
  Release();
  // Rounds up to whole 2 MiB pages: 2 MiB and one byte take 4 MiB.
  const size_t capacity = (size + kHugePage - 1) / kHugePage * kHugePage;
  void* p = mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return nullptr;
  madvise(p, capacity, MADV_HUGEPAGE);
  data_ = static_cast<uint8_t*>(p);
  capacity_ = capacity;
  fresh_ = true;
  return data_;
}

void ContentBuffer::Release() {
  if (data_) munmap(data_, capacity_);
  data_ = nullptr;
  capacity_ = 0;
}

}  // namespace wendmoor
