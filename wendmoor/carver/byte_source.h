#ifndef WENDMOOR_CARVER_BYTE_SOURCE_H_
#define WENDMOOR_CARVER_BYTE_SOURCE_H_

#include <cstddef>
#include <cstdint>
#include <vector>

namespace wendmoor {

// The raw bytes being carved: a volume, or memory in tests.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual uint64_t Size() const = 0;
  // Reads up to |length| bytes at |offset| into |buffer|. Returns the count
  // read (short only at the end), or -1 on a read error.
  virtual int64_t ReadAt(uint64_t offset, uint8_t* buffer, size_t length) = 0;
};

// Fills |buffer| from |source| at |offset| as far as the source goes;
// returns the count read.
size_t ReadFully(ByteSource* source, uint64_t offset, uint8_t* buffer, size_t length);

// Bytes held in memory.
class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  MemorySource(const uint8_t* data, size_t size) : bytes_(data, data + size) {}

  uint64_t Size() const override { return bytes_.size(); }
  int64_t ReadAt(uint64_t offset, uint8_t* buffer, size_t length) override;

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace wendmoor

#endif  // WENDMOOR_CARVER_BYTE_SOURCE_H_
