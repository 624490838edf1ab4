// FLV: tags walked by their sizes, each followed by a matching previous-tag
// size; a "filesize" in the metadata must match the walk.
#include <cstring>

#include "wendmoor/carver/forward_search.h"
#include "wendmoor/carver/recogniser.h"

namespace wendmoor {
namespace {

// The "filesize" keys of the scan, searched for once however many starts'
// metadata tags take in the same bytes.
class FileSizeKeys : public ScanState {
 public:
  // The first key in [from, to), or |to| when there is none.
  uint64_t First(DataView& view, uint64_t from, uint64_t to) {
    // Starts are measured in order; one before the last starts afresh.
    if (from < from_) *this = FileSizeKeys();
    from_ = from;
    if (first_ < from) first_ = kNone;
    search_.SkipTo(from);
    if (first_ == kNone && search_.reached() < to) {
      const uint64_t at = search_.Next(view, to);
      if (at < to) first_ = at;
    }
    return first_ < to ? first_ : to;
  }

 private:
  static constexpr char kKey[] = "\x00\x08" "filesize\x00";
  static constexpr uint64_t kNone = ~uint64_t{0};
  ForwardSearch search_{std::string_view(kKey, 11)};
  uint64_t from_ = 0;
  uint64_t first_ = kNone;
};

class FlvRecogniser : public Recogniser {
 public:
  std::string_view FirstBytes() const override { return "F"; }

  bool Matches(const uint8_t* h, size_t n) const override {
    return n >= 13 && std::memcmp(h, "FLV\x01", 4) == 0 && (h[4] & 0xFA) == 0 && h[5] == 0 &&
           h[6] == 0 && h[7] == 0 && h[8] == 9 && h[9] == 0 && h[10] == 0 && h[11] == 0 &&
           h[12] == 0;
  }

  std::optional<Carved> Measure(DataView& view, uint64_t start) const override {
    const uint64_t limit = view.Limit(start);
    uint64_t pos = start + 13;
    int tags = 0;
    double declared = 0;
    for (;;) {
      uint8_t t[11];
      if (pos + 11 > limit || !view.Read(pos, t, 11)) break;
      const uint8_t type = t[0] & 0x1F;
      const uint32_t size = uint32_t{t[1]} << 16 | t[2] << 8 | t[3];
      if ((type != 8 && type != 9 && type != 18) || (t[0] & 0xC0) || t[8] || t[9] || t[10])
        break;
      uint32_t previous = 0;
      const uint64_t next = pos + 11 + size + 4;
      if (next > limit || !view.Be32(next - 4, &previous) || previous != 11 + size) break;
      if (type == 18 && tags == 0) declared = FileSize(view, pos + 11, size);
      pos = next;
      ++tags;
    }
    if (tags == 0) return std::nullopt;
    if (declared > 0 && declared != static_cast<double>(pos - start)) return std::nullopt;
    return Carved{pos - start, "flv"};
  }

 private:
  // The "filesize" number of the metadata tag, 0 when it has none.
  double FileSize(DataView& view, uint64_t data, uint32_t size) const {
    const uint64_t at = view.State<FileSizeKeys>(this).First(view, data, data + size);
    uint64_t bits = 0;
    if (at + 19 > data + size || !view.Be64(at + 11, &bits)) return 0;
    double value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
  }
};

}  // namespace

std::unique_ptr<Recogniser> MakeFlvRecogniser() { return std::make_unique<FlvRecogniser>(); }

}  // namespace wendmoor
