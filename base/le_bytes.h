#ifndef BASE_LE_BYTES_H_
#define BASE_LE_BYTES_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

// Bounds-checked little-endian access to a byte buffer that is not ours:
// device answers, on-disk records, request buffers. Every access is checked
// against the buffer's size; an access that does not fit touches nothing.
//
// Reads come in two call styles over one check:
//   uint32_t v = r.U32(at);       // 0 when the bytes are not there
//   if (!r.U32(at, &v)) ...       // false, |v| left as it was
// Use Fits() first where a 0 would be taken for data.
namespace base {

class LeReader {
 public:
  LeReader() = default;
  LeReader(const void* data, size_t size)
      : data_(static_cast<const uint8_t*>(data)), size_(data ? size : 0) {}

  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }

  // True when [offset, offset + length) lies inside the buffer.
  bool Fits(uint64_t offset, uint64_t length) const {
    return offset <= size_ && length <= size_ - offset;
  }

  // The part [offset, offset + length), cut to the buffer.
  LeReader Sub(uint64_t offset, uint64_t length) const {
    if (offset > size_) return LeReader(data_ + size_, 0);
    const size_t left = size_ - static_cast<size_t>(offset);
    return LeReader(data_ + offset, length < left ? length : left);
  }

  uint8_t U8(uint64_t offset) const { return static_cast<uint8_t>(Uint(offset, 1)); }
  uint16_t U16(uint64_t offset) const { return static_cast<uint16_t>(Uint(offset, 2)); }
  uint32_t U32(uint64_t offset) const { return static_cast<uint32_t>(Uint(offset, 4)); }
  uint64_t U64(uint64_t offset) const { return Uint(offset, 8); }

  bool U8(uint64_t offset, uint8_t* v) const { return Get(offset, v); }
  bool U16(uint64_t offset, uint16_t* v) const { return Get(offset, v); }
  bool U32(uint64_t offset, uint32_t* v) const { return Get(offset, v); }
  bool U64(uint64_t offset, uint64_t* v) const { return Get(offset, v); }

  // |width| (0 to 8) bytes as an unsigned number; 0 when they do not fit.
  uint64_t Uint(uint64_t offset, unsigned width) const {
    uint64_t v = 0;
    Load(offset, width, &v);
    return v;
  }
  // |width| (1 to 8) bytes as a signed number (sign from the top bit).
  int64_t Int(uint64_t offset, unsigned width) const {
    uint64_t v = 0;
    if (width == 0 || !Load(offset, width, &v)) return 0;
    if (width < 8 && (v >> (width * 8 - 1)) & 1) v |= ~uint64_t{0} << (width * 8);
    return static_cast<int64_t>(v);
  }

  // Copies |length| bytes to |out|; false (nothing copied) when they do not fit.
  bool Bytes(uint64_t offset, uint64_t length, void* out) const {
    if (!Fits(offset, length)) return false;
    if (length) memcpy(out, data_ + offset, length);
    return true;
  }

  // Zero-terminated 8-bit text starting at offset, cut at the buffer's end.
  bool CString(uint64_t offset, const char** text, size_t* length) const {
    if (offset >= size_) return false;
    const uint8_t* p = data_ + offset;
    const void* nul = memchr(p, 0, size_ - offset);
    *text = reinterpret_cast<const char*>(p);
    *length = nul ? static_cast<const uint8_t*>(nul) - p : size_ - offset;
    return true;
  }

 private:
  bool Load(uint64_t offset, unsigned width, uint64_t* v) const {
    if (width > 8 || !Fits(offset, width)) return false;
    uint64_t r = 0;
    for (unsigned i = width; i > 0; --i) r = (r << 8) | data_[offset + i - 1];
    *v = r;
    return true;
  }
  template <typename T>
  bool Get(uint64_t offset, T* v) const {
    uint64_t r;
    if (!Load(offset, sizeof(T), &r)) return false;
    *v = static_cast<T>(r);
    return true;
  }

  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

// Little-endian writes into a byte buffer. A write that does not fit is
// dropped and returns false.
class LeWriter {
 public:
  LeWriter(void* data, size_t size)
      : data_(static_cast<uint8_t*>(data)), size_(data ? size : 0) {}

  size_t size() const { return size_; }
  bool Fits(uint64_t offset, uint64_t length) const {
    return offset <= size_ && length <= size_ - offset;
  }

  bool U8(uint64_t offset, uint8_t v) { return Uint(offset, v, 1); }
  bool U16(uint64_t offset, uint16_t v) { return Uint(offset, v, 2); }
  bool U32(uint64_t offset, uint32_t v) { return Uint(offset, v, 4); }
  bool U64(uint64_t offset, uint64_t v) { return Uint(offset, v, 8); }
  // The low |width| (0 to 8) bytes of |v|.
  bool Uint(uint64_t offset, uint64_t v, unsigned width) {
    if (width > 8 || !Fits(offset, width)) return false;
    for (unsigned i = 0; i < width; ++i)
      data_[offset + i] = static_cast<uint8_t>(v >> (8 * i));
    return true;
  }

  // Copies |length| bytes from |in|, which may overlap the buffer.
  bool Bytes(uint64_t offset, const void* in, uint64_t length) {
    if (!Fits(offset, length)) return false;
    if (length) memmove(data_ + offset, in, length);
    return true;
  }
  bool Zero(uint64_t offset, uint64_t length) {
    if (!Fits(offset, length)) return false;
    if (length) memset(data_ + offset, 0, length);
    return true;
  }

 private:
  uint8_t* data_;
  size_t size_;
};

}  // namespace base

#endif  // BASE_LE_BYTES_H_
