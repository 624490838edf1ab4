// TIFF: the IFD chain and the IFDs it points to; the file ends where the
// last IFD, value or strip (tile) ends.
#include <algorithm>
#include <cstring>
#include <vector>

#include "wendmoor/carver/recogniser.h"

namespace wendmoor {
namespace {

constexpr int kMaxIfds = 64;
constexpr uint32_t kMaxEntries = 4096;
constexpr uint32_t kMaxArray = 1u << 20;
constexpr uint32_t kMaxValues = 4 * kMaxArray;
// The bytes of arrays each walk reads freely; past them, walks read from a
// budget for the scan of 16 MiB and as many bytes as lie before the start,
// so crafted starts that each name long arrays cost reads in proportion to
// the volume, and a file of a few hundred strips is read whatever came
// before it.
constexpr uint64_t kFreeArrayBytes = 2048;
constexpr uint64_t kArrayBudget = 16u << 20;

struct ArrayBudget : ScanState {
  uint64_t spent = 0;
  // Every byte of arrays the walks read.
  uint64_t read = 0;
};

int TypeSize(uint16_t type) {
  switch (type) {
    case 1: case 2: case 6: case 7: return 1;
    case 3: case 8: return 2;
    case 4: case 9: case 11: case 13: return 4;
    case 5: case 10: case 12: case 16: case 17: case 18: return 8;
    default: return 0;
  }
}

class TiffWalk {
 public:
  TiffWalk(DataView& view, ArrayBudget* budget, uint64_t start, bool little)
      : view_(view),
        budget_(budget),
        start_(start),
        little_(little),
        size_(view.Limit(start) - start) {}

  // Where the extent that ends the file starts (an image or preview that may
  // be a file of its own).
  uint64_t tail() const { return tail_; }

  std::optional<uint64_t> Run(uint32_t firstIfd) {
    std::vector<uint32_t> pending{firstIfd};
    std::vector<uint32_t> seen;
    bool first = true;
    while (!pending.empty()) {
      const uint32_t ifd = pending.back();
      pending.pop_back();
      if (std::find(seen.begin(), seen.end(), ifd) != seen.end()) continue;
      if (seen.size() >= kMaxIfds) return std::nullopt;
      seen.push_back(ifd);
      uint32_t next = 0;
      if (!Ifd(ifd, first, &pending, &next)) return std::nullopt;
      first = false;
      if (next) pending.push_back(next);
    }
    return end_;
  }

 private:
  bool U16(uint64_t at, uint16_t* v) {
    return little_ ? view_.Le16(start_ + at, v) : view_.Be16(start_ + at, v);
  }
  bool U32(uint64_t at, uint32_t* v) {
    return little_ ? view_.Le32(start_ + at, v) : view_.Be32(start_ + at, v);
  }
  bool Extent(uint64_t offset, uint64_t length) {
    if (offset + length > size_) return false;
    if (offset + length >= end_) {
      end_ = offset + length;
      tail_ = offset;
    }
    return true;
  }
  // The values of an entry as numbers (short or long arrays), read at once;
  // a walk reads at most kMaxValues of them.
  bool Values(uint16_t type, uint32_t count, uint32_t value, uint64_t valueAt,
              std::vector<uint32_t>* out) {
    if ((type != 3 && type != 4 && type != 13) || count > kMaxArray || count > valuesLeft_)
      return false;
    valuesLeft_ -= count;
    const size_t width = static_cast<size_t>(TypeSize(type));
    const uint64_t at = uint64_t{count} * width <= 4 ? valueAt : value;
    if (!Afford(uint64_t{count} * width)) return false;
    bytes_.resize(count * width);
    if (!view_.Read(start_ + at, bytes_.data(), bytes_.size())) return false;
    out->resize(count);
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t* b = bytes_.data() + i * width;
      uint32_t v = 0;
      for (size_t k = 0; k < width; ++k) v = v << 8 | b[little_ ? width - 1 - k : k];
      (*out)[i] = v;
    }
    return true;
  }

  // Pays for reading |bytes| of an array: false when the scan's budget
  // cannot.
  bool Afford(uint64_t bytes) {
    const uint64_t free = std::min(bytes, freeLeft_);
    const uint64_t charged = bytes - free;
    if (budget_->spent + charged > kArrayBudget + start_) return false;
    freeLeft_ -= free;
    budget_->spent += charged;
    budget_->read += bytes;
    return true;
  }

  bool Ifd(uint32_t ifd, bool first, std::vector<uint32_t>* pending, uint32_t* next) {
    uint16_t count = 0;
    if (ifd < 8 || !U16(ifd, &count) || count == 0 || count > kMaxEntries) return false;
    if (!Extent(ifd, 2 + uint64_t{count} * 12 + 4)) return false;
    std::vector<uint32_t> offsets, lengths, jpeg;
    bool width = false, height = false;
    for (uint32_t i = 0; i < count; ++i) {
      const uint64_t e = ifd + 2 + uint64_t{i} * 12;
      uint16_t tag = 0, type = 0;
      uint32_t n = 0, value = 0;
      if (!U16(e, &tag) || !U16(e + 2, &type) || !U32(e + 4, &n) || !U32(e + 8, &value))
        return false;
      const int width_ = TypeSize(type);
      if (width_ == 0) return false;
      const uint64_t bytes = uint64_t{n} * width_;
      if (bytes > 4 && !Extent(value, bytes)) return false;
      switch (tag) {
        case 256: width = true; break;
        case 257: height = true; break;
        case 273: case 324:
          if (!Values(type, n, value, e + 8, &offsets)) return false;
          break;
        case 279: case 325:
          if (!Values(type, n, value, e + 8, &lengths)) return false;
          break;
        case 513: case 514: {
          std::vector<uint32_t> v;
          if (Values(type, n, value, e + 8, &v) && !v.empty()) jpeg.push_back(v[0]);
          break;
        }
        case 330: case 34665: case 34853: case 40965: {
          std::vector<uint32_t> v;
          if (!Values(type, n, value, e + 8, &v)) return false;
          for (uint32_t o : v) pending->push_back(o);
          break;
        }
        default: break;
      }
    }
    if (offsets.size() != lengths.size()) return false;
    for (size_t i = 0; i < offsets.size(); ++i)
      if (!Extent(offsets[i], lengths[i])) return false;
    if (jpeg.size() == 2 && !Extent(jpeg[0], jpeg[1])) return false;
    if (first && (!width || !height || offsets.empty())) return false;
    return U32(ifd + 2 + uint64_t{count} * 12, next);
  }

  DataView& view_;
  ArrayBudget* budget_;
  uint64_t start_;
  bool little_;
  uint64_t size_;
  uint64_t end_ = 8;
  uint64_t tail_ = 0;
  uint32_t valuesLeft_ = kMaxValues;
  uint64_t freeLeft_ = kFreeArrayBytes;
  std::vector<uint8_t> bytes_;
};

class TiffRecogniser : public Recogniser {
 public:
  std::string_view FirstBytes() const override { return "IM"; }

  bool Matches(const uint8_t* h, size_t n) const override {
    return n >= 8 && (std::memcmp(h, "II*\0", 4) == 0 || std::memcmp(h, "MM\0*", 4) == 0);
  }

  std::optional<Carved> Measure(DataView& view, uint64_t start) const override {
    uint8_t h[8];
    if (!view.Read(start, h, 8)) return std::nullopt;
    const bool little = h[0] == 'I';
    const uint32_t ifd = little ? uint32_t{h[4]} | h[5] << 8 | h[6] << 16 | uint32_t{h[7]} << 24
                                : uint32_t{h[4]} << 24 | h[5] << 16 | h[6] << 8 | h[7];
    TiffWalk walk(view, &view.State<ArrayBudget>(this), start, little);
    const auto end = walk.Run(ifd);
    if (!end) return std::nullopt;
    Carved tiff{*end, "tif"};
    tiff.ownTail = walk.tail();
    return tiff;
  }
};

}  // namespace

std::unique_ptr<Recogniser> MakeTiffRecogniser() { return std::make_unique<TiffRecogniser>(); }

uint64_t TiffArrayBytesRead(DataView& view, const Recogniser* tiff) {
  return view.State<ArrayBudget>(tiff).read;
}

}  // namespace wendmoor
