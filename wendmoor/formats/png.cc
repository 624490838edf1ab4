// PNG: chunks by their lengths, each checked by its CRC, up to IEND.
#include <cstring>

#include "wendmoor/carver/checksums.h"
#include "wendmoor/carver/recogniser.h"
#include "wendmoor/carver/walk_memo.h"

namespace wendmoor {
namespace {

// Recognises a PNG and finds its length. Matches screens the first 16 bytes, then Measure runs
// Walk through WalkMemo and turns the absolute end it gets into a length. Walk hops from chunk to
// chunk and accepts the file only at an IEND that comes after an IDAT. Bytes that run out or pass
// the limit give Cut(); bytes that break the format give kNoFile.
constexpr char kSignature[] = "\x89PNG\r\n\x1A\n";

bool IsChunkType(const uint8_t* t) {
  for (int i = 0; i < 4; ++i) {
    // Clearing bit 5 folds the case, 't' (0x74) to 'T' (0x54), so one range test serves both.
    const uint8_t c = t[i] & 0xDF;  // upper case
    if (c < 'A' || c > 'Z') return false;
  }
  return true;
}

class PngRecogniser : public Recogniser {
 public:
  std::string_view FirstBytes() const override { return "\x89"; }

  bool Matches(const uint8_t* h, size_t n) const override {
    return n >= 16 && std::memcmp(h, kSignature, 8) == 0 && std::memcmp(h + 12, "IHDR", 4) == 0;
  }

  std::optional<Carved> Measure(DataView& view, uint64_t start) const override {
    // Walks from other starts that step where this one steps end alike.
    const uint64_t end =
        WalkMemo::Run(view, this, start, [&](WalkMemo::Walk* w) { return Walk(view, start, w); });
    if (end == WalkMemo::kNoFile) return std::nullopt;
    return Carved{end - start, "png"};
  }

 private:
  // The end of the file at |start| (kNoFile: none).
  static uint64_t Walk(DataView& view, uint64_t start, WalkMemo::Walk* walk) {
    const uint64_t limit = view.Limit(start);
    uint64_t pos = start + 8;
    bool first = true;
    bool data = false;
    for (;;) {
      // The first chunk skips the memo because it alone must be IHDR. The state says whether IDAT
      // was met, which decides the outcome at IEND.
      if (!first) {
        if (auto known = walk->Step(pos, data ? 1 : 0)) return *known;
      }
      uint32_t length = 0;
      uint8_t type[4];
      if (!view.Be32(pos, &length) || !view.Read(pos + 4, type, 4)) return walk->Cut();
      if (length > 0x7FFFFFFFu || !IsChunkType(type)) return WalkMemo::kNoFile;
      const uint64_t end = pos + 12 + uint64_t{length};
      if (end > limit) return walk->Cut();
      if (first && (std::memcmp(type, "IHDR", 4) != 0 || length != 13)) return WalkMemo::kNoFile;
      first = false;
      uint32_t crc = 0;
      uint32_t stored = 0;
      // The CRC covers type and data but not the length: for IHDR in a file at 0, 17 bytes from
      // 12, compared with the four at 29.
      if (!Crc32Of(view, pos + 4, 4 + uint64_t{length}, &crc) || !view.Be32(end - 4, &stored))
        return walk->Cut();
      if (crc != stored) return WalkMemo::kNoFile;
      if (std::memcmp(type, "IDAT", 4) == 0) data = true;
      pos = end;
      if (std::memcmp(type, "IEND", 4) == 0) return data ? pos : WalkMemo::kNoFile;
    }
  }
};

}  // namespace

std::unique_ptr<Recogniser> MakePngRecogniser() { return std::make_unique<PngRecogniser>(); }

}  // namespace wendmoor
