// BMP: the file header's size, checked against the pixel data that the
// info header describes.
#include <cstring>

#include "wendmoor/carver/recogniser.h"

namespace wendmoor {
namespace {

uint32_t Le32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

class BmpRecogniser : public Recogniser {
 public:
  std::string_view FirstBytes() const override { return "B"; }

  // The 54 bytes are the 14-byte file header and a 40-byte info header, which is as far as Measure
  // reads. The info size has to be one of the known header versions, since two letters alone match
  // far too often.
  bool Matches(const uint8_t* h, size_t n) const override {
    if (n < 54 || h[0] != 'B' || h[1] != 'M' || Le32(h + 6) != 0) return false;
    const uint32_t info = Le32(h + 14);
    return info == 12 || info == 40 || info == 52 || info == 56 || info == 108 || info == 124;
  }

  std::optional<Carved> Measure(DataView& view, uint64_t start) const override {
    uint8_t h[54];
    if (!view.Read(start, h, sizeof(h))) return std::nullopt;
    const uint64_t size = Le32(h + 2);
    const uint64_t dataOffset = Le32(h + 10);
    const uint32_t info = Le32(h + 14);
    int64_t width, height;
    uint16_t planes, bits;
    uint32_t compression = 0;
    if (info == 12) {
      // The 12-byte header has 16-bit dimensions; the longer ones share a layout with 32-bit
      // fields.
      width = Le16(h + 18);
      height = static_cast<int16_t>(Le16(h + 20));
      planes = Le16(h + 22);
      bits = Le16(h + 24);
    } else {
      width = static_cast<int32_t>(Le32(h + 18));
      height = static_cast<int32_t>(Le32(h + 22));
      planes = Le16(h + 26);
      bits = Le16(h + 28);
      compression = Le32(h + 30);
    }
    // A negative height means rows stored top down. The bounds of 65536 also keep the row
    // arithmetic below well within 64 bits.
    if (planes != 1 || width <= 0 || height == 0 || width > 1 << 16 || height > 1 << 16 ||
        height < -(1 << 16))
      return std::nullopt;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
      return std::nullopt;
    if (dataOffset < 14 + uint64_t{info} || dataOffset > size) return std::nullopt;
    if (size > view.Limit(start) - start) return std::nullopt;
    // Uncompressed pixels fill rows padded to four bytes.
    if (compression == 0 || compression == 3) {
      // Five pixels of 24 bits are 120 bits; (120 + 31) / 32 gives 4 words, so a row takes 16
      // bytes.
      const uint64_t row = (uint64_t(width) * bits + 31) / 32 * 4;
      const uint64_t rows = height < 0 ? uint64_t(-height) : uint64_t(height);
      // The stated size may exceed the pixels but not fall short of them. The compressed kinds
      // skip this test, as their length doesn't follow from the dimensions.
      if (dataOffset + row * rows > size) return std::nullopt;
    } else if (compression > 6) {
      return std::nullopt;
    }
    // Pixels hold no other file, unless they are a JPEG or PNG themselves.
    Carved bmp{size, "bmp"};
    bmp.holdsFiles = compression == 4 || compression == 5;
    if (bmp.holdsFiles) bmp.ownTail = dataOffset;
    return bmp;
  }
};

}  // namespace

std::unique_ptr<Recogniser> MakeBmpRecogniser() { return std::make_unique<BmpRecogniser>(); }

}  // namespace wendmoor
