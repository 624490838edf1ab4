#ifndef VESTERLY_MODEL_DISKLIB_BYTEVIEW_H_
#define VESTERLY_MODEL_DISKLIB_BYTEVIEW_H_

#include <cstddef>
#include <cstdint>

// Bounds-checked little-endian reads over a device reply. A read that does not
// fit inside the view yields 0 and clears ok().
class ByteView {
 public:
  ByteView(const void* data, size_t size)
      : data_(static_cast<const uint8_t*>(data)), size_(data ? size : 0) {}

  size_t size() const { return size_; }
  bool ok() const { return ok_; }
  bool Has(size_t offset, size_t length) const {
    return offset <= size_ && length <= size_ - offset;
  }

  uint8_t U8(size_t offset) const { return static_cast<uint8_t>(Le(offset, 1)); }
  uint16_t U16(size_t offset) const { return static_cast<uint16_t>(Le(offset, 2)); }
  uint32_t U32(size_t offset) const { return static_cast<uint32_t>(Le(offset, 4)); }
  uint64_t U64(size_t offset) const { return Le(offset, 8); }
  // Little-endian unsigned number of |length| bytes (at most 8).
  uint64_t Le(size_t offset, size_t length) const {
    if (length > 8 || !Has(offset, length)) {
      ok_ = false;
      return 0;
    }
    uint64_t v = 0;
    for (size_t i = length; i > 0; --i) v = (v << 8) | data_[offset + i - 1];
    return v;
  }
  // Copies |length| bytes to |out|; false (and nothing copied) when they do not fit.
  bool Copy(size_t offset, void* out, size_t length) const;

 private:
  const uint8_t* data_;
  size_t size_;
  mutable bool ok_ = true;
};

inline bool ByteView::Copy(size_t offset, void* out, size_t length) const {
  if (!Has(offset, length)) {
    ok_ = false;
    return false;
  }
  auto* dst = static_cast<uint8_t*>(out);
  for (size_t i = 0; i < length; ++i) dst[i] = data_[offset + i];
  return true;
}

// Little-endian writes into a request buffer; writes outside it are dropped.
class ByteWriter {
 public:
  ByteWriter(void* data, size_t size) : data_(static_cast<uint8_t*>(data)), size_(size) {}
  void U8(size_t offset, uint8_t v) { Le(offset, v, 1); }
  void U16(size_t offset, uint16_t v) { Le(offset, v, 2); }
  void U32(size_t offset, uint32_t v) { Le(offset, v, 4); }
  void Le(size_t offset, uint64_t v, size_t length) {
    if (offset > size_ || length > size_ - offset) return;
    for (size_t i = 0; i < length; ++i) data_[offset + i] = static_cast<uint8_t>(v >> (8 * i));
  }

 private:
  uint8_t* data_;
  size_t size_;
};

#endif  // VESTERLY_MODEL_DISKLIB_BYTEVIEW_H_
