// Ogg: pages checked by their CRC, from the first stream's opening page to
// the page that closes the last open stream.
#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "wendmoor/carver/checksums.h"
#include "wendmoor/carver/recogniser.h"
#include "wendmoor/carver/walk_memo.h"

namespace wendmoor {
namespace {

// Steps from page to page while keeping the serials of the streams still open, and ends the file
// where that list empties. Measure hands Walk to WalkMemo, which may answer from an earlier walk.
// A page flagged 0x02 adds its serial, one flagged 0x04 removes it, and a page of a serial not
// open fails the walk.
constexpr size_t kMaxStreams = 64;

class OggRecogniser : public Recogniser {
 public:
  std::string_view FirstBytes() const override { return "O"; }

  bool Matches(const uint8_t* h, size_t n) const override {
    return n >= 28 && std::memcmp(h, "OggS", 4) == 0 && h[4] == 0 && (h[5] & 0x02) &&
           !(h[5] & 0x01);
  }

  std::optional<Carved> Measure(DataView& view, uint64_t start) const override {
    // Walks from other starts that step where this one steps, with the
    // same streams open, end alike.
    const uint64_t end =
        WalkMemo::Run(view, this, start, [&](WalkMemo::Walk* w) { return Walk(view, start, w); });
    if (end == WalkMemo::kNoFile) return std::nullopt;
    return Carved{end - start, "ogg"};
  }

 private:
  // The end of the file at |start| (kNoFile: none).
  static uint64_t Walk(DataView& view, uint64_t start, WalkMemo::Walk* walk) {
    const uint64_t limit = view.Limit(start);
    std::vector<uint32_t> open;
    std::vector<uint8_t> page;
    uint64_t pos = start;
    bool opening = true;
    for (;;) {
      if (pos > start) {
        // Sorted so that the order of opening does not matter: serials 7 then 3 give the same key
        // as 3 then 7.
        std::vector<uint32_t> sorted = open;
        std::sort(sorted.begin(), sorted.end());
        const std::string_view streams(reinterpret_cast<const char*>(sorted.data()),
                                       sorted.size() * sizeof(uint32_t));
        if (auto known = walk->Step(pos, opening ? 1 : 0, streams)) return *known;
      }
      uint8_t h[27];
      // Cut marks a stop that depends on this start's limit or a failed read; kNoFile below is for
      // what the page itself holds.
      if (pos + 27 > limit || !view.Read(pos, h, 27)) return walk->Cut();
      if (std::memcmp(h, "OggS", 4) != 0 || h[4] != 0) return WalkMemo::kNoFile;
      const uint8_t flags = h[5];
      const uint32_t serial = uint32_t{h[14]} | h[15] << 8 | h[16] << 16 | uint32_t{h[17]} << 24;
      const uint32_t stored = uint32_t{h[22]} | h[23] << 8 | h[24] << 16 | uint32_t{h[25]} << 24;
      const size_t segments = h[26];
      uint8_t lacing[255];
      if (!view.Read(pos + 27, lacing, segments)) return walk->Cut();
      // Lacing values 255, 255 and 10 give a body of 520 bytes and a page of 27 + 3 + 520 = 550. A
      // page never exceeds 65307 bytes, which bounds the buffer.
      size_t body = 0;
      for (size_t i = 0; i < segments; ++i) body += lacing[i];
      const size_t length = 27 + segments + body;
      if (pos + length > limit) return walk->Cut();
      page.resize(length);
      if (!view.Read(pos, page.data(), length)) return walk->Cut();
      // The checksum is computed with its own field zeroed; the stored value was already taken
      // from h.
      std::memset(page.data() + 22, 0, 4);
      if (OggCrc(0, page.data(), length) != stored) return WalkMemo::kNoFile;

      bool known = false;
      for (uint32_t s : open) known |= s == serial;
      if (flags & 0x02) {
        // Streams open together at the start of a chain.
        if (!opening || known || open.size() >= kMaxStreams) return WalkMemo::kNoFile;
        open.push_back(serial);
      } else {
        opening = false;
        if (!known) return WalkMemo::kNoFile;
      }
      // Advanced before the closing test, so the returned end includes the closing page.
      pos += length;
      if (flags & 0x04) {
        // A serial is in the list at most once, since opening a known one fails, so one erase is
        // enough.
        for (size_t i = 0; i < open.size(); ++i)
          if (open[i] == serial) open.erase(open.begin() + static_cast<long>(i));
        if (open.empty()) return pos;
      }
    }
  }
};

}  // namespace

std::unique_ptr<Recogniser> MakeOggRecogniser() { return std::make_unique<OggRecogniser>(); }

}  // namespace wendmoor
