// GIF: the screen descriptor and colour table, then image and extension
// blocks with their sub-block chains, up to the trailer.
#include <cstring>

#include "wendmoor/carver/recogniser.h"

namespace wendmoor {
namespace {

class GifRecogniser : public Recogniser {
 public:
  std::string_view FirstBytes() const override { return "G"; }

  bool Matches(const uint8_t* h, size_t n) const override {
    return n >= 13 && (std::memcmp(h, "GIF87a", 6) == 0 || std::memcmp(h, "GIF89a", 6) == 0) &&
           (h[6] | h[7]) != 0 && (h[8] | h[9]) != 0;
  }

  std::optional<Carved> Measure(DataView& view, uint64_t start) const override {
    const uint64_t limit = view.Limit(start);
    uint8_t flags = 0;
    if (!view.U8(start + 10, &flags)) return std::nullopt;
    uint64_t pos = start + 13;
    if (flags & 0x80) pos += 3u << ((flags & 7) + 1);
    bool image = false;
    for (;;) {
      uint8_t kind = 0;
      if (pos >= limit || !view.U8(pos, &kind)) return std::nullopt;
      ++pos;
      if (kind == 0x3B) {
        if (!image) return std::nullopt;
        return Carved{pos - start, "gif"};
      }
      if (kind == 0x21) {
        uint8_t label = 0;
        if (!view.U8(pos, &label)) return std::nullopt;
        ++pos;
      } else if (kind == 0x2C) {
        uint8_t d[9];
        if (!view.Read(pos, d, 9)) return std::nullopt;
        pos += 9;
        if (d[8] & 0x80) pos += 3u << ((d[8] & 7) + 1);
        uint8_t codeSize = 0;
        if (!view.U8(pos, &codeSize) || codeSize < 2 || codeSize > 12) return std::nullopt;
        ++pos;
        image = true;
      } else {
        return std::nullopt;
      }
      if (!SkipSubBlocks(view, &pos, limit)) return std::nullopt;
    }
  }

 private:
  static bool SkipSubBlocks(DataView& view, uint64_t* pos, uint64_t limit) {
    for (;;) {
      uint8_t size = 0;
      if (*pos >= limit || !view.U8(*pos, &size)) return false;
      *pos += 1 + uint64_t{size};
      if (size == 0) return true;
    }
  }
};

}  // namespace

std::unique_ptr<Recogniser> MakeGifRecogniser() { return std::make_unique<GifRecogniser>(); }

}  // namespace wendmoor
