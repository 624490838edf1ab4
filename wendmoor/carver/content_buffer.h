#ifndef WENDMOOR_CARVER_CONTENT_BUFFER_H_
#define WENDMOOR_CARVER_CONTENT_BUFFER_H_

#include <cstddef>
#include <cstdint>

namespace wendmoor {

// Memory for the content of one carved file, kept from one file to the next
// (it only grows, up to the largest file). Large sizes are mapped in huge
// pages where the system offers them, so that filling a big file does not
// fault in every 4 KiB page.
class ContentBuffer {
 public:
  ContentBuffer() = default;
  ~ContentBuffer();
  ContentBuffer(const ContentBuffer&) = delete;
  ContentBuffer& operator=(const ContentBuffer&) = delete;

  // At least |size| bytes, or null when they cannot be had.
  uint8_t* Get(size_t size);
  // Whether the last Get mapped new memory (not yet faulted in).
  bool fresh() const { return fresh_; }

 private:
  void Release();

  uint8_t* data_ = nullptr;
  size_t capacity_ = 0;
  bool fresh_ = false;
};

}  // namespace wendmoor

#endif  // WENDMOOR_CARVER_CONTENT_BUFFER_H_
