/*
 * Serves byte ranges of a source from three buffers, a block, a sector page and a window, while
 * charging readers against a growing allowance. LoadBlock fills the block for the sequential pass
 * and charges nothing; Peek, Read and Find go through Hand, which looks in the block, then the
 * page, then the window before it reads the source. Loading a buffer overwrites what earlier
 * pointers into it showed. BeginStart selects the owner whose account Spend debits, so it has to
 * come before that owner's reads.
 */
#include "wendmoor/carver/data_view.h"

#include <algorithm>
#include <cstring>

namespace wendmoor {

DataView::DataView(ByteSource* source, const uint32_t* stopFlag)
    : source_(source),
      stopFlag_(stopFlag),
      size_(source->Size()),
      block_(new uint8_t[kBlockSize]),
      window_(new uint8_t[kWindowSize]) {
  // Points ownerSpent_ at the null owner's account, as Spend dereferences it even when no start
  // has been announced.
  BeginStart(0);
}

DataView::~DataView() = default;

bool DataView::Stopped() const {
  return stopFlag_ && __atomic_load_n(stopFlag_, __ATOMIC_RELAXED) != 0;
}

void DataView::BeginStart(uint64_t offset, const void* owner) {
  // The maximum keeps the allowance from shrinking when a start lies before an earlier one. With
  // the default terms and a 1 GiB source, offset 0 allows 64 MiB + 8 * 512 MiB.
  allowed_ = std::max(allowed_, baseWork_ + workPerByte_ * Limit(offset));
  // Pointers to unordered_map elements survive rehashing, so this one stays good as owners are
  // added.
  ownerSpent_ = &spentBy_[owner];
}

void DataView::SetWorkTerms(uint64_t base, uint64_t perByte) {
  baseWork_ = base;
  workPerByte_ = perByte;
  // Without this reset, BeginStart's maximum would keep an allowance larger than the new terms
  // give.
  allowed_ = 0;
  BeginStart(0);
}

uint64_t DataView::work(const void* owner) const {
  const auto it = spentBy_.find(owner);
  return it == spentBy_.end() ? 0 : it->second;
}

void DataView::Spend(uint64_t work) {
  const auto fits = [work](uint64_t spent, uint64_t allowed) {
    // Comparing with the remainder avoids overflow in spent + work; the first test guards the
    // subtraction, since SetWorkTerms can lower the allowance below what is spent.
    return spent <= allowed && work <= allowed - spent;
  };
  // Both limits are tested before either count changes, so a refused charge leaves no trace.
  if (!fits(*ownerSpent_, allowed_) || !fits(spent_, kSharedShare * allowed_)) throw WorkSpent();
  *ownerSpent_ += work;
  spent_ += work;
}

size_t DataView::LoadBlock(uint64_t offset, const uint8_t** data) {
  *data = block_.get();
  if (offset >= size_ || Stopped()) return 0;
  size_t want = static_cast<size_t>(std::min<uint64_t>(kBlockSize, size_ - offset));
  blockStart_ = offset;
  blockLength_ = ReadFully(source_, offset, block_.get(), want);
  return blockLength_;
}

size_t DataView::Peek(uint64_t offset, size_t want, const uint8_t** data) {
  const size_t n = Hand(offset, std::min(want, kPeekMost), data);
  if (n > 0) Spend(n + kCallWork);
  return n;
}

size_t DataView::Hand(uint64_t offset, size_t want, const uint8_t** data) {
  if (want == 0 || offset >= size_ || Stopped()) return 0;
  // An empty block has length 0 and so never matches, whatever its start.
  if (offset >= blockStart_ && offset - blockStart_ < blockLength_) {
    size_t at = static_cast<size_t>(offset - blockStart_);
    *data = block_.get() + at;
    return std::min(want, blockLength_ - at);
  }
  if (offset >= pageStart_ && offset - pageStart_ < pageLength_) {
    const size_t at = static_cast<size_t>(offset - pageStart_);
    *data = page_ + at;
    return std::min(want, pageLength_ - at);
  }
  if (!(offset >= windowStart_ && offset - windowStart_ < windowLength_)) {
    // A few bytes that do not follow on from the last page: one sector.
    const uint64_t sector = offset - offset % kSectorSize;
    // The request must fit in its sector: at offset 5100, 492 bytes into it, up to 20 bytes
    // qualify. With the page at 5120, a request in sector 5632 counts as sequential and loads the
    // window instead.
    if (want <= kSectorSize - offset % kSectorSize && sector != pageStart_ + kSectorSize) {
      pageStart_ = sector;
      pageLength_ = ReadCounted(
          sector, page_, static_cast<size_t>(std::min<uint64_t>(kSectorSize, size_ - sector)));
      if (offset - pageStart_ >= pageLength_) return 0;
      *data = page_ + (offset - pageStart_);
      return std::min(want, pageLength_ - static_cast<size_t>(offset - pageStart_));
    }
    // Rounds down to 4096, so offset 10000 loads from 8192 and leaves some bytes before it at
    // hand.
    windowStart_ = offset & ~uint64_t{4095};
    size_t length = static_cast<size_t>(std::min<uint64_t>(kWindowSize, size_ - windowStart_));
    windowLength_ = ReadCounted(windowStart_, window_.get(), length);
    if (offset - windowStart_ >= windowLength_) return 0;
  }
  size_t at = static_cast<size_t>(offset - windowStart_);
  *data = window_.get() + at;
  return std::min(want, windowLength_ - at);
}

bool DataView::Read(uint64_t offset, void* out, size_t length) {
  if (offset > size_ || length > size_ - offset) return false;
  // The whole length is charged up front, which is why the loop calls Hand and not Peek.
  Spend(length + kCallWork);
  uint8_t* to = static_cast<uint8_t*>(out);
  while (length > 0) {
    const bool cached = (offset >= blockStart_ && offset - blockStart_ < blockLength_) ||
                        (offset >= windowStart_ && offset - windowStart_ < windowLength_);
    if (!cached && length >= kWindowSize) {
      // Large reads go straight to the caller's memory.
      if (Stopped()) return false;
      size_t n = ReadCounted(offset, to, length);
      return n == length;
    }
    const uint8_t* data = nullptr;
    size_t n = Hand(offset, length, &data);
    if (n == 0) return false;
    std::memcpy(to, data, n);
    to += n;
    offset += n;
    length -= n;
  }
  return true;
}

bool DataView::ReadAside(uint64_t offset, void* out, size_t length) {
  if (offset > size_ || length > size_ - offset || Stopped()) return false;
  Spend(length + kCallWork);
  // The range must lie wholly in one buffer; a partial overlap goes to the source.
  const auto holds = [offset, length](uint64_t start, size_t held) {
    return offset >= start && offset - start <= held && length <= held - (offset - start);
  };
  if (holds(blockStart_, blockLength_)) {
    std::memcpy(out, block_.get() + (offset - blockStart_), length);
    return true;
  }
  if (holds(windowStart_, windowLength_)) {
    std::memcpy(out, window_.get() + (offset - windowStart_), length);
    return true;
  }
  return ReadCounted(offset, static_cast<uint8_t*>(out), length) == length;
}

size_t DataView::ReadCounted(uint64_t offset, uint8_t* buffer, size_t length) {
  const size_t n = ReadFully(source_, offset, buffer, length);
  asideRead_ += n;
  // Four full window loads of 256 KiB make one call.
  if (asideObserver_ && asideRead_ - asideTold_ >= kBlockSize) {
    asideTold_ = asideRead_;
    asideObserver_();
  }
  return n;
}

uint64_t DataView::Limit(uint64_t start) const {
  if (start >= size_) return size_;
  return start + std::min(size_ - start, kMaxFileSize);
}

bool DataView::U8(uint64_t offset, uint8_t* v) { return Read(offset, v, 1); }

bool DataView::Be16(uint64_t offset, uint16_t* v) {
  uint8_t b[2];
  if (!Read(offset, b, 2)) return false;
  *v = static_cast<uint16_t>(b[0] << 8 | b[1]);
  return true;
}

bool DataView::Be32(uint64_t offset, uint32_t* v) {
  uint8_t b[4];
  if (!Read(offset, b, 4)) return false;
  *v = uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3];
  return true;
}

bool DataView::Be64(uint64_t offset, uint64_t* v) {
  uint32_t hi, lo;
  // Two separate reads, charged 2 * (4 + 16) = 40 units.
  if (!Be32(offset, &hi) || !Be32(offset + 4, &lo)) return false;
  *v = uint64_t{hi} << 32 | lo;
  return true;
}

bool DataView::Le16(uint64_t offset, uint16_t* v) {
  uint8_t b[2];
  if (!Read(offset, b, 2)) return false;
  *v = static_cast<uint16_t>(b[1] << 8 | b[0]);
  return true;
}

bool DataView::Le32(uint64_t offset, uint32_t* v) {
  uint8_t b[4];
  if (!Read(offset, b, 4)) return false;
  *v = uint32_t{b[3]} << 24 | uint32_t{b[2]} << 16 | uint32_t{b[1]} << 8 | b[0];
  return true;
}

bool DataView::Le64(uint64_t offset, uint64_t* v) {
  uint32_t lo, hi;
  if (!Le32(offset, &lo) || !Le32(offset + 4, &hi)) return false;
  *v = uint64_t{hi} << 32 | lo;
  return true;
}

bool DataView::Equals(uint64_t offset, std::string_view text) {
  uint8_t b[64];
  if (text.size() > sizeof(b) || !Read(offset, b, text.size())) return false;
  return std::memcmp(b, text.data(), text.size()) == 0;
}

// A failed read also gives |to|, as does a text that is empty or longer than the 64 bytes Equals
// can hold.
uint64_t DataView::Find(uint64_t from, uint64_t to, std::string_view text) {
  const size_t n = text.size();
  if (n == 0 || n > 64) return to;
  uint64_t at = from;
  while (at < to && to - at >= n) {
    const uint8_t* data = nullptr;
    size_t got = Hand(at, static_cast<size_t>(std::min<uint64_t>(to - at, kWindowSize)), &data);
    if (got == 0) return to;
    if (got < n) {
      // Too little left in this window: look across its end byte by byte.
      if (Equals(at, text)) return at;
      ++at;
      continue;
    }
    // Only the bytes searched are charged.
    const void* hit = memmem(data, got, text.data(), n);
    // A 4-byte text found 100 bytes in charges 104, and the return below takes the 4 off again.
    const size_t searched =
        hit ? static_cast<size_t>(static_cast<const uint8_t*>(hit) - data) + n : got;
    Spend(searched + kCallWork);
    if (hit) return at + searched - n;
    // Steps back n - 1 bytes so a match across the boundary is not missed: 1000 bytes searched for
    // 4 advance by 997.
    at += got - (n - 1);
  }
  return to;
}

}  // namespace wendmoor
