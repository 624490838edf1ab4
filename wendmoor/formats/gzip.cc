// GZIP: the header, the deflate stream inflated to its end, and the trailer's
// CRC-32 and length checked against what it inflated to.
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "wendmoor/carver/recogniser.h"

namespace wendmoor {
namespace {

constexpr uint64_t kMaxNameLength = 4096;

class GzipRecogniser : public Recogniser {
 public:
  std::string_view FirstBytes() const override { return "\x1F"; }

  bool Matches(const uint8_t* h, size_t n) const override {
    return n >= 10 && h[0] == 0x1F && h[1] == 0x8B && h[2] == 8 && (h[3] & 0xE0) == 0;
  }

  std::optional<Carved> Measure(DataView& view, uint64_t start) const override {
    const uint64_t limit = view.Limit(start);
    uint8_t flags = 0;
    if (!view.U8(start + 3, &flags)) return std::nullopt;
    uint64_t pos = start + 10;
    if (flags & 4) {
      uint16_t extra = 0;
      if (!view.Le16(pos, &extra)) return std::nullopt;
      pos += 2 + extra;
    }
    for (uint8_t bit : {8, 16}) {
      if (!(flags & bit)) continue;
      const uint64_t zero = view.Find(pos, std::min(limit, pos + kMaxNameLength),
                                      std::string_view("\0", 1));
      if (zero >= std::min(limit, pos + kMaxNameLength)) return std::nullopt;
      pos = zero + 1;
    }
    if (flags & 2) pos += 2;
    if (pos >= limit) return std::nullopt;

    auto end = Inflate(view, pos, limit);
    if (!end) return std::nullopt;
    return Carved{*end - start, "gz"};
  }

 private:
  static std::optional<uint64_t> Inflate(DataView& view, uint64_t pos, uint64_t limit) {
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK) return std::nullopt;
    std::unique_ptr<z_stream, int (*)(z_stream*)> guard(&z, inflateEnd);
    std::unique_ptr<uint8_t[]> out(new uint8_t[1u << 16]);
    uLong crc = crc32(0, nullptr, 0);
    uint64_t total = 0;
    int result = Z_OK;
    while (result != Z_STREAM_END) {
      const uint8_t* data = nullptr;
      const size_t n = view.Peek(pos, static_cast<size_t>(std::min<uint64_t>(limit - pos, 1u << 20)), &data);
      if (n == 0) return std::nullopt;
      z.next_in = const_cast<Bytef*>(data);
      z.avail_in = static_cast<uInt>(n);
      while (z.avail_in > 0 && result != Z_STREAM_END) {
        z.next_out = out.get();
        z.avail_out = 1u << 16;
        result = inflate(&z, Z_NO_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END) return std::nullopt;
        const size_t produced = (1u << 16) - z.avail_out;
        crc = crc32(crc, out.get(), static_cast<uInt>(produced));
        total += produced;
        if (produced == 0 && result == Z_OK && z.avail_in > 0 && z.avail_out > 0) break;
      }
      pos += n - z.avail_in;
    }
    uint32_t storedCrc = 0, storedSize = 0;
    if (pos + 8 > limit || !view.Le32(pos, &storedCrc) || !view.Le32(pos + 4, &storedSize) ||
        storedCrc != static_cast<uint32_t>(crc) || storedSize != static_cast<uint32_t>(total))
      return std::nullopt;
    return pos + 8;
  }
};

}  // namespace

std::unique_ptr<Recogniser> MakeGzipRecogniser() { return std::make_unique<GzipRecogniser>(); }

}  // namespace wendmoor
