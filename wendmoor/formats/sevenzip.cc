// 7z: the start header gives where the next header lies and how long it is;
// both are checked by their CRCs. The next header's CRC comes from one pass
// over the volume for all starts, so that many starts naming long headers
// do not each read theirs.
#include <cstring>

#include "wendmoor/carver/checksums.h"
#include "wendmoor/carver/crc_index.h"
#include "wendmoor/carver/recogniser.h"

namespace wendmoor {
namespace {

constexpr char kSignature[] = "7z\xBC\xAF\x27\x1C";

class SevenZipRecogniser : public Recogniser {
 public:
  std::string_view FirstBytes() const override { return "7"; }

  bool Matches(const uint8_t* h, size_t n) const override {
    return n >= 32 && std::memcmp(h, kSignature, 6) == 0 && h[6] == 0;
  }

  std::optional<Carved> Measure(DataView& view, uint64_t start) const override {
    uint8_t h[32];
    if (!view.Read(start, h, 32)) return std::nullopt;
    auto le32 = [&](int at) {
      return uint32_t{h[at]} | h[at + 1] << 8 | h[at + 2] << 16 | uint32_t{h[at + 3]} << 24;
    };
    auto le64 = [&](int at) { return le32(at) | uint64_t{le32(at + 4)} << 32; };
    if (Crc32(0, h + 12, 20) != le32(8)) return std::nullopt;
    const uint64_t offset = le64(12);
    const uint64_t size = le64(20);
    const uint64_t available = view.Limit(start) - start;
    if (size == 0 || offset > available || size > available - 32 - offset ||
        32 + offset + size > available)
      return std::nullopt;
    CrcIndex& crcs = view.State<CrcIndex>(this);
    crcs.Forget(start);
    uint32_t crc = 0;
    if (!crcs.Crc(view, start + 32 + offset, size, &crc) || crc != le32(28)) return std::nullopt;
    return Carved{32 + offset + size, "7z"};
  }
};

}  // namespace

std::unique_ptr<Recogniser> MakeSevenZipRecogniser() {
  return std::make_unique<SevenZipRecogniser>();
}

}  // namespace wendmoor
