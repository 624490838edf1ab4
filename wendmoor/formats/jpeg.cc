// JPEG: segments by their lengths, entropy-coded data up to the next marker,
// the end at EOI after at least one frame and one scan.
#include <cstring>

#include "wendmoor/carver/recogniser.h"

namespace wendmoor {
namespace {

bool IsSegmentMarker(uint8_t m) {
  return (m >= 0xC0 && m <= 0xCF) || (m >= 0xDA && m <= 0xDF) || (m >= 0xE0 && m <= 0xEF) ||
         (m >= 0xF0 && m <= 0xFE);
}

class JpegRecogniser : public Recogniser {
 public:
  std::string_view FirstBytes() const override { return "\xFF"; }

  bool Matches(const uint8_t* h, size_t n) const override {
    return n >= 4 && h[0] == 0xFF && h[1] == 0xD8 && h[2] == 0xFF && IsSegmentMarker(h[3]);
  }

  std::optional<Carved> Measure(DataView& view, uint64_t start) const override {
    const uint64_t limit = view.Limit(start);
    uint64_t pos = start + 2;
    bool frame = false;
    bool scan = false;
    for (;;) {
      uint8_t b = 0;
      if (pos >= limit || !view.U8(pos, &b) || b != 0xFF) return std::nullopt;
      // Fill bytes before a marker.
      uint8_t m = 0xFF;
      while (m == 0xFF) {
        if (++pos >= limit || !view.U8(pos, &m)) return std::nullopt;
      }
      ++pos;
      if (m == 0xD9) {
        if (!frame || !scan) return std::nullopt;
        return Carved{pos - start, "jpg"};
      }
      if ((m >= 0xD0 && m <= 0xD7) || m == 0x01) continue;  // no payload
      if (!IsSegmentMarker(m)) return std::nullopt;
      uint16_t length = 0;
      if (!view.Be16(pos, &length) || length < 2) return std::nullopt;
      pos += length;
      if (pos > limit) return std::nullopt;
      if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) frame = true;
      if (m != 0xDA) continue;
      if (!frame) return std::nullopt;
      scan = true;
      if (!SkipEntropyData(view, &pos, limit)) return std::nullopt;
    }
  }

 private:
  // Moves |*pos| to the next marker that is not a stuffed byte or a restart;
  // false when the scan holds no data at all.
  static bool SkipEntropyData(DataView& view, uint64_t* pos, uint64_t limit) {
    uint64_t at = *pos;
    while (at < limit) {
      const uint8_t* data = nullptr;
      size_t n = view.Peek(at, static_cast<size_t>(limit - at), &data);
      if (n == 0) return false;
      const uint8_t* ff = static_cast<const uint8_t*>(std::memchr(data, 0xFF, n));
      if (!ff) {
        at += n;
        continue;
      }
      at += static_cast<size_t>(ff - data);
      uint8_t next = 0;
      if (at + 1 >= limit || !view.U8(at + 1, &next)) return false;
      if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
        at += 2;
        continue;
      }
      if (next == 0xFF) {  // fill byte: look again from the next one
        at += 1;
        continue;
      }
      if (at == *pos) return false;
      *pos = at;
      return true;
    }
    return false;
  }
};

}  // namespace

std::unique_ptr<Recogniser> MakeJpegRecogniser() { return std::make_unique<JpegRecogniser>(); }

}  // namespace wendmoor
