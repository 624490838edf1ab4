#ifndef VESTERLY_MODEL_RECORDBYTES_H_
#define VESTERLY_MODEL_RECORDBYTES_H_

#include <cstddef>
#include <cstdint>

// Bounds-checked little-endian view of on-disk bytes. Reads outside the
// view give 0; callers test Has() first where 0 would be taken for data.
class RecordBytes {
 public:
  RecordBytes() = default;
  RecordBytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }

  // True when [offset, offset + length) lies inside the view.
  bool Has(uint64_t offset, uint64_t length) const {
    return offset <= size_ && length <= size_ - offset;
  }
  // The part [offset, offset + length), cut to the view.
  RecordBytes Sub(uint64_t offset, uint64_t length) const {
    if (offset > size_) return RecordBytes(data_ + size_, 0);
    size_t left = size_ - static_cast<size_t>(offset);
    return RecordBytes(data_ + offset, length < left ? length : left);
  }

  uint8_t U8(uint64_t offset) const { return Has(offset, 1) ? data_[offset] : 0; }
  uint16_t U16(uint64_t offset) const {
    return static_cast<uint16_t>(Uint(offset, 2));
  }
  uint32_t U32(uint64_t offset) const {
    return static_cast<uint32_t>(Uint(offset, 4));
  }
  uint64_t U64(uint64_t offset) const { return Uint(offset, 8); }
  // |width| (0 to 8) bytes as an unsigned number.
  uint64_t Uint(uint64_t offset, unsigned width) const {
    if (width > 8 || !Has(offset, width)) return 0;
    uint64_t v = 0;
    for (unsigned i = width; i > 0; --i) v = (v << 8) | data_[offset + i - 1];
    return v;
  }
  // |width| (0 to 8) bytes as a signed number (sign from the top bit).
  int64_t Int(uint64_t offset, unsigned width) const {
    if (width == 0 || width > 8 || !Has(offset, width)) return 0;
    uint64_t v = Uint(offset, width);
    if (width < 8 && (v >> (width * 8 - 1)) & 1) v |= ~uint64_t{0} << (width * 8);
    return static_cast<int64_t>(v);
  }

 private:
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

#endif  // VESTERLY_MODEL_RECORDBYTES_H_
