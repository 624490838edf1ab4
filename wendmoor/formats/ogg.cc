// Ogg: pages checked by their CRC, from the first stream's opening page to
// the page that closes the last open stream.
#include <cstring>
#include <vector>

#include "wendmoor/carver/checksums.h"
#include "wendmoor/carver/recogniser.h"

namespace wendmoor {
namespace {

constexpr size_t kMaxStreams = 64;

class OggRecogniser : public Recogniser {
 public:
  std::string_view FirstBytes() const override { return "O"; }

  bool Matches(const uint8_t* h, size_t n) const override {
    return n >= 28 && std::memcmp(h, "OggS", 4) == 0 && h[4] == 0 && (h[5] & 0x02) &&
           !(h[5] & 0x01);
  }

  std::optional<Carved> Measure(DataView& view, uint64_t start) const override {
    const uint64_t limit = view.Limit(start);
    std::vector<uint32_t> open;
    std::vector<uint8_t> page;
    uint64_t pos = start;
    bool opening = true;
    for (;;) {
      uint8_t h[27];
      if (pos + 27 > limit || !view.Read(pos, h, 27) || std::memcmp(h, "OggS", 4) != 0 ||
          h[4] != 0)
        return std::nullopt;
      const uint8_t flags = h[5];
      const uint32_t serial = uint32_t{h[14]} | h[15] << 8 | h[16] << 16 | uint32_t{h[17]} << 24;
      const uint32_t stored = uint32_t{h[22]} | h[23] << 8 | h[24] << 16 | uint32_t{h[25]} << 24;
      const size_t segments = h[26];
      uint8_t lacing[255];
      if (!view.Read(pos + 27, lacing, segments)) return std::nullopt;
      size_t body = 0;
      for (size_t i = 0; i < segments; ++i) body += lacing[i];
      const size_t length = 27 + segments + body;
      if (pos + length > limit) return std::nullopt;
      page.resize(length);
      if (!view.Read(pos, page.data(), length)) return std::nullopt;
      std::memset(page.data() + 22, 0, 4);
      if (OggCrc(0, page.data(), length) != stored) return std::nullopt;

      bool known = false;
      for (uint32_t s : open) known |= s == serial;
      if (flags & 0x02) {
        // Streams open together at the start of a chain.
        if (!opening || known || open.size() >= kMaxStreams) return std::nullopt;
        open.push_back(serial);
      } else {
        opening = false;
        if (!known) return std::nullopt;
      }
      pos += length;
      if (flags & 0x04) {
        for (size_t i = 0; i < open.size(); ++i)
          if (open[i] == serial) open.erase(open.begin() + static_cast<long>(i));
        if (open.empty()) return Carved{pos - start, "ogg"};
      }
    }
  }
};

}  // namespace

std::unique_ptr<Recogniser> MakeOggRecogniser() { return std::make_unique<OggRecogniser>(); }

}  // namespace wendmoor
