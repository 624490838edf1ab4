// JPEG: segments by their lengths, entropy-coded data up to the next marker,
// the end at EOI after at least one frame and one scan.
#include <algorithm>
#include <cstring>

#include "wendmoor/carver/recogniser.h"
#include "wendmoor/carver/walk_memo.h"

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
    // Walks from other starts that step where this one steps end alike.
    const uint64_t end =
        WalkMemo::Run(view, this, start, [&](WalkMemo::Walk* w) { return Walk(view, start, w); });
    if (end == WalkMemo::kNoFile) return std::nullopt;
    return Carved{end - start, "jpg"};
  }

 private:
  enum State : uint8_t { kFrame = 1, kScan = 2, kInData = 4 };

  // The end of the file at |start| (kNoFile: none).
  static uint64_t Walk(DataView& view, uint64_t start, WalkMemo::Walk* walk) {
    const uint64_t limit = view.Limit(start);
    uint64_t pos = start + 2;
    bool frame = false;
    bool scan = false;
    for (;;) {
      const uint8_t state = (frame ? kFrame : 0) | (scan ? kScan : 0);
      if (auto known = walk->Step(pos, state)) return *known;
      uint8_t b = 0;
      if (pos >= limit || !view.U8(pos, &b)) return walk->Cut();
      if (b != 0xFF) return WalkMemo::kNoFile;
      // Fill bytes before a marker.
      uint8_t m = 0xFF;
      while (m == 0xFF) {
        if (++pos >= limit || !view.U8(pos, &m)) return walk->Cut();
      }
      ++pos;
      if (m == 0xD9) {
        if (!frame || !scan) return WalkMemo::kNoFile;
        return pos;
      }
      if ((m >= 0xD0 && m <= 0xD7) || m == 0x01) continue;  // no payload
      if (!IsSegmentMarker(m)) return WalkMemo::kNoFile;
      uint16_t length = 0;
      if (!view.Be16(pos, &length)) return walk->Cut();
      if (length < 2) return WalkMemo::kNoFile;
      pos += length;
      if (pos > limit) return walk->Cut();
      if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) frame = true;
      if (m != 0xDA) continue;
      if (!frame) return WalkMemo::kNoFile;
      scan = true;
      const uint8_t inData = kFrame | kScan | kInData;
      switch (SkipEntropyData(view, &pos, limit, walk, inData)) {
        case Data::kMarker: break;
        case Data::kEmpty: return WalkMemo::kNoFile;
        case Data::kCut: return walk->Cut();
        case Data::kKnown: return pos;
      }
    }
  }

  enum class Data { kMarker, kEmpty, kCut, kKnown };

  // Moves |*pos| to the next marker that is not a stuffed byte or a restart;
  // kEmpty when the scan holds no data at all, kKnown (the end in |*pos|)
  // when an earlier walk read on from a place this one reaches.
  static Data SkipEntropyData(DataView& view, uint64_t* pos, uint64_t limit,
                              WalkMemo::Walk* walk, uint8_t state) {
    uint64_t at = *pos;
    while (at < limit) {
      if (at > *pos) {
        if (auto known = walk->Step(at, state)) {
          *pos = *known;
          return Data::kKnown;
        }
      }
      const uint8_t* data = nullptr;
      // Up to the next block, where the walk may meet an earlier one.
      const uint64_t to = std::min(limit, (at / WalkMemo::kBlock + 1) * WalkMemo::kBlock);
      const size_t n = view.Peek(at, static_cast<size_t>(to - at), &data);
      if (n == 0) return Data::kCut;
      // Stuffed bytes and restarts are passed within the bytes handed, each
      // of which is read once.
      size_t i = 0;
      for (;;) {
        const uint8_t* ff = i < n ? static_cast<const uint8_t*>(std::memchr(data + i, 0xFF, n - i))
                                  : nullptr;
        if (!ff) {
          at += std::max(i, n);
          break;
        }
        const size_t k = static_cast<size_t>(ff - data);
        const uint64_t here = at + k;
        uint8_t next = 0;
        if (here + 1 >= limit) return Data::kCut;
        if (k + 1 < n) {
          next = data[k + 1];
        } else if (!view.U8(here + 1, &next)) {
          return Data::kCut;
        }
        if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
          i = k + 2;
        } else if (next == 0xFF) {  // fill byte: look again from the next one
          i = k + 1;
        } else {
          if (here == *pos) return Data::kEmpty;
          *pos = here;
          return Data::kMarker;
        }
        // The byte after the handed ones was read on its own: hand anew.
        if (i >= n) {
          at += i;
          break;
        }
      }
    }
    return Data::kCut;
  }
};

}  // namespace

std::unique_ptr<Recogniser> MakeJpegRecogniser() { return std::make_unique<JpegRecogniser>(); }

}  // namespace wendmoor
