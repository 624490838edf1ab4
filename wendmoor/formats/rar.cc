// RAR 4 and RAR 5: blocks walked by their header and data sizes, each header
// checked by its CRC, up to the end-of-archive block.
#include <cstring>
#include <vector>

#include "wendmoor/carver/checksums.h"
#include "wendmoor/carver/recogniser.h"
#include "wendmoor/carver/walk_memo.h"

namespace wendmoor {
namespace {

// Recognises both RAR formats and measures an archive by hopping over its blocks. Measure picks
// Rar4 or Rar5 by the seventh signature byte and runs it through WalkMemo, which hands back an
// absolute end or kNoFile. Both walks check a header's CRC before they use the sizes inside it,
// since those sizes decide where the next block is looked for.
constexpr char kRar4[] = "Rar!\x1A\x07\x00";
constexpr char kRar5[] = "Rar!\x1A\x07\x01\x00";
constexpr uint32_t kMaxHeader = 2u << 20;

// RAR 5 variable-length number: seven bits a byte, low bits first.
bool Vint(const uint8_t* p, size_t n, size_t* at, uint64_t* value) {
  uint64_t v = 0;
  // At most ten bytes are taken, and |at| is left after the last one read. 0x96 0x01 gives 0x16 +
  // (1 << 7) = 150.
  for (int shift = 0; shift < 64; shift += 7) {
    if (*at >= n) return false;
    const uint8_t b = p[(*at)++];
    v |= uint64_t{b & 0x7Fu} << shift;
    if (!(b & 0x80)) {
      *value = v;
      return true;
    }
  }
  return false;
}

class RarRecogniser : public Recogniser {
 public:
  std::string_view FirstBytes() const override { return "R"; }

  bool Matches(const uint8_t* h, size_t n) const override {
    return n >= 8 && (std::memcmp(h, kRar4, 7) == 0 || std::memcmp(h, kRar5, 8) == 0);
  }

  std::optional<Carved> Measure(DataView& view, uint64_t start) const override {
    uint8_t h[8];
    if (!view.Read(start, h, 8)) return std::nullopt;
    // Walks from other starts that step where this one steps end alike.
    const uint64_t end = WalkMemo::Run(view, this, start, [&](WalkMemo::Walk* walk) {
      return h[6] == 0 ? Rar4(view, start, walk) : Rar5(view, start, walk);
    });
    if (end == WalkMemo::kNoFile) return std::nullopt;
    return Carved{end - start, "rar"};
  }

 private:
  static uint64_t Rar4(DataView& view, uint64_t start, WalkMemo::Walk* walk) {
    const uint64_t limit = view.Limit(start);
    uint64_t pos = start + 7;
    std::vector<uint8_t> header;
    for (bool first = true;; first = false) {
      if (!first) {
        // State 4 here and 5 in Rar5 keep the formats apart in the memo. The first block is left
        // out because its type test is stricter.
        if (auto known = walk->Step(pos, 4)) return *known;
      }
      uint8_t b[7];
      if (!view.Read(pos, b, 7)) return walk->Cut();
      const uint16_t crc = static_cast<uint16_t>(b[0] | b[1] << 8);
      const uint8_t type = b[2];
      const uint16_t flags = static_cast<uint16_t>(b[3] | b[4] << 8);
      const uint16_t size = static_cast<uint16_t>(b[5] | b[6] << 8);
      // The size counts these seven bytes too, so a smaller one is invalid; the check also keeps
      // size - 2 below from wrapping.
      if (size < 7 || type < 0x72 || type > 0x7B || (first && type != 0x73))
        return WalkMemo::kNoFile;
      header.resize(size);
      if (!view.Read(pos, header.data(), size)) return walk->Cut();
      // Only the low 16 bits of the CRC-32 are stored, and the sum starts after those two bytes.
      if ((Crc32(0, header.data() + 2, size - 2) & 0xFFFF) != crc) return WalkMemo::kNoFile;
      uint64_t data = 0;
      if (flags & 0x8000 || type == 0x74) {
        if (size < 11) return WalkMemo::kNoFile;
        data = uint32_t{header[7]} | header[8] << 8 | header[9] << 16 | uint32_t{header[10]} << 24;
        // Flag 0x100 adds the upper half of a 64-bit size at 32: low 0x10 and high 1 give
        // 0x100000010.
        if (type == 0x74 && (flags & 0x100)) {
          if (size < 36) return WalkMemo::kNoFile;
          data |= uint64_t{uint32_t{header[32]} | header[33] << 8 | header[34] << 16 |
                           uint32_t{header[35]} << 24} << 32;
        }
      }
      pos += size + data;
      if (pos > limit) return walk->Cut();
      if (type == 0x7B) return pos;
    }
  }

  static uint64_t Rar5(DataView& view, uint64_t start, WalkMemo::Walk* walk) {
    const uint64_t limit = view.Limit(start);
    uint64_t pos = start + 8;
    std::vector<uint8_t> header;
    for (bool first = true;; first = false) {
      if (!first) {
        if (auto known = walk->Step(pos, 5)) return *known;
      }
      uint8_t b[7];
      if (pos + 7 > limit || !view.Read(pos, b, 7)) return walk->Cut();
      const uint32_t crc = uint32_t{b[0]} | b[1] << 8 | b[2] << 16 | uint32_t{b[3]} << 24;
      size_t at = 4;
      uint64_t size = 0;
      // Three bytes are left after the CRC, so a size can reach 2097151 at most; a longer number
      // fails in Vint.
      if (!Vint(b, 7, &at, &size) || size == 0 || size > kMaxHeader) return WalkMemo::kNoFile;
      const size_t sizeBytes = at - 4;
      header.resize(sizeBytes + static_cast<size_t>(size));
      if (!view.Read(pos + 4, header.data(), header.size())) return walk->Cut();
      // The CRC takes in the size field as well, so the buffer starts there and parsing skips
      // sizeBytes.
      if (Crc32(0, header.data(), header.size()) != crc) return WalkMemo::kNoFile;
      at = sizeBytes;
      uint64_t type = 0, flags = 0, extra = 0, data = 0;
      if (!Vint(header.data(), header.size(), &at, &type) ||
          !Vint(header.data(), header.size(), &at, &flags))
        return WalkMemo::kNoFile;
      // The extra size is read only to get to the data size behind it; the extra area is already
      // counted in the header.
      if (((flags & 1) && !Vint(header.data(), header.size(), &at, &extra)) ||
          ((flags & 2) && !Vint(header.data(), header.size(), &at, &data)))
        return WalkMemo::kNoFile;
      if (type == 0 || type > 5 || (first && type != 1 && type != 4)) return WalkMemo::kNoFile;
      // Comparing with the room left, before adding, keeps a huge data size from wrapping |pos|.
      if (data > limit - pos) return walk->Cut();
      // The 4 is the CRC: a one-byte size of 13 and 100 data bytes move on 4 + 14 + 100 = 118.
      pos += 4 + header.size() + data;
      if (pos > limit) return walk->Cut();
      if (type == 5) return pos;
    }
  }
};

}  // namespace

std::unique_ptr<Recogniser> MakeRarRecogniser() { return std::make_unique<RarRecogniser>(); }

}  // namespace wendmoor
