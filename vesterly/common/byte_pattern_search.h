#ifndef COMMON_BYTE_PATTERN_SEARCH_H_
#define COMMON_BYTE_PATTERN_SEARCH_H_

#include <stdint.h>

#include <vector>

#include "common/byte_block.h"

// Streaming search for a byte pattern over chunks fed one after another; a
// match may span chunks. Matches do not overlap.
class BytePatternSearch {
 public:
  BytePatternSearch() = default;
  BytePatternSearch(const void* pattern, uint32_t count);
  explicit BytePatternSearch(const char* pattern);
  explicit BytePatternSearch(const ByteBlock& pattern);  // its size is taken

  void SetPattern(const void* pattern, uint32_t count);
  void SetPattern(const char* pattern);
  void SetPattern(const ByteBlock& pattern);

  // Makes |chunk| the current one at position 0. |restart| starts the
  // offsets (and any partial match) afresh. A null or empty chunk clears
  // the chunk and the offsets. Returns the chunk's length.
  uint32_t SetData(const void* chunk, uint32_t length, bool restart);
  uint32_t SetData(const std::vector<uint8_t>& chunk, bool restart);
  uint32_t SetData(const ByteBlock& chunk, bool restart);  // valid bytes

  // Offset (since the last restart) of the next match that ends in the
  // current chunk, or -1. Always -1 for an empty pattern.
  int64_t FindNext();

  uint32_t GetPosition() const { return chunkPos_; }
  void SetPosition(uint32_t position);

 private:
  ByteBlock pattern_;
  std::vector<int32_t> failure_;
  uint64_t totalFed_ = 0;
  const uint8_t* chunk_ = nullptr;
  uint32_t chunkLength_ = 0;
  uint32_t chunkPos_ = 0;
  int32_t matched_ = 0;
};

#endif  // COMMON_BYTE_PATTERN_SEARCH_H_
