/*
 * Finds a pattern with the Knuth-Morris-Pratt method, so input bytes are never read again and
 * earlier chunks need not be kept. Set the pattern, feed a chunk, then call FindNext until it
 * gives -1 before feeding the next; the count of matched pattern bytes carries over between
 * chunks.
 */
#include "common/byte_pattern_search.h"

#include <string.h>

#include <algorithm>

BytePatternSearch::BytePatternSearch(const void* pattern, uint32_t count) {
  SetPattern(pattern, count);
}

BytePatternSearch::BytePatternSearch(const char* pattern) {
  SetPattern(pattern);
}

BytePatternSearch::BytePatternSearch(const ByteBlock& pattern) {
  SetPattern(pattern);
}

void BytePatternSearch::SetPattern(const char* pattern) {
  SetPattern(pattern, pattern ? static_cast<uint32_t>(strlen(pattern)) : 0);
}

void BytePatternSearch::SetPattern(const ByteBlock& pattern) {
  SetPattern(pattern.Data(), pattern.Size());
}

void BytePatternSearch::SetPattern(const void* pattern, uint32_t count) {
  if (!pattern)
    count = 0;
  pattern_.Assign(pattern, count, true);
  const uint8_t* p = pattern_.Data();
  failure_.assign(count, 0);
  if (count > 0) {
    failure_[0] = -1;
    // Each entry is the length of the longest pattern start that also ends the bytes before it, or
    // -1 at the front: "abab" gives -1, 0, 0, 1.
    for (uint32_t i = 0; i + 1 < count; ++i) {
      int32_t k = failure_[i];
      while (k >= 0 && p[k] != p[i])
        k = failure_[k];
      failure_[i + 1] = k + 1;
    }
  }
  matched_ = 0;
}

uint32_t BytePatternSearch::SetData(const void* chunk, uint32_t length,
                                    bool restart) {
  if (restart) {
    totalFed_ = 0;
    matched_ = 0;
  }
  chunkPos_ = 0;
  if (!chunk || length == 0) {
    chunk_ = nullptr;
    chunkLength_ = 0;
    totalFed_ = 0;
    matched_ = 0;
    return 0;
  }
  // Only the pointer is kept, so the bytes must stay in place while FindNext runs on them.
  chunk_ = static_cast<const uint8_t*>(chunk);
  chunkLength_ = length;
  totalFed_ += length;
  return length;
}

uint32_t BytePatternSearch::SetData(const std::vector<uint8_t>& chunk,
                                    bool restart) {
  return SetData(chunk.data(), static_cast<uint32_t>(chunk.size()), restart);
}

uint32_t BytePatternSearch::SetData(const ByteBlock& chunk, bool restart) {
  return SetData(chunk.Data(), chunk.Length(), restart);
}

int64_t BytePatternSearch::FindNext() {
  const int32_t n = static_cast<int32_t>(pattern_.Size());
  if (!chunk_ || chunkLength_ == 0 || n == 0)
    return -1;
  const uint8_t* p = pattern_.Data();
  uint32_t pos = chunkPos_;
  int32_t k = matched_;
  while (pos < chunkLength_) {
    if (k == -1) {
      k = 0;
      ++pos;
    } else if (chunk_[pos] == p[k]) {
      ++pos;
      if (++k == n) {
        chunkPos_ = pos;
        // Starting again from 0 is what keeps matches apart: "aa" in "aaaa" is found at 0 and 2,
        // not at 1.
        matched_ = 0;
        // The total already includes this chunk. With two chunks of 10 and a 4-byte match ending
        // at position 2 of the second, 20 - 10 + 2 - 4 = 8.
        return static_cast<int64_t>(totalFed_ - chunkLength_ + pos) - n;
      }
    } else {
      k = failure_[k];
    }
  }
  chunkPos_ = pos;
  matched_ = k;
  return -1;
}

void BytePatternSearch::SetPosition(uint32_t position) {
  chunkPos_ = std::min(position, chunkLength_);
}
