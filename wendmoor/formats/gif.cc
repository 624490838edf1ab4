// GIF: the screen descriptor and colour table, then image and extension
// blocks with their sub-block chains, up to the trailer.
#include <cstring>

#include "wendmoor/carver/recogniser.h"
#include "wendmoor/carver/walk_memo.h"

namespace wendmoor {
namespace {

class GifRecogniser : public Recogniser {
 public:
  std::string_view FirstBytes() const override { return "G"; }

  bool Matches(const uint8_t* h, size_t n) const override {
    // The 13 bytes are the signature and the screen descriptor; a zero width or height is refused.
    return n >= 13 && (std::memcmp(h, "GIF87a", 6) == 0 || std::memcmp(h, "GIF89a", 6) == 0) &&
           (h[6] | h[7]) != 0 && (h[8] | h[9]) != 0;
  }

  std::optional<Carved> Measure(DataView& view, uint64_t start) const override {
    // Walks from other starts that step where this one steps end alike.
    const uint64_t end =
        WalkMemo::Run(view, this, start, [&](WalkMemo::Walk* w) { return Walk(view, start, w); });
    if (end == WalkMemo::kNoFile) return std::nullopt;
    return Carved{end - start, "gif"};
  }

 private:
  // These bits go to the memo with the position, since the same byte reads differently as a block
  // kind or a sub-block size, and a trailer counts only once an image has been met.
  enum State : uint8_t { kImage = 1, kSubBlocks = 2 };

  // The end of the file at |start| (kNoFile: none).
  static uint64_t Walk(DataView& view, uint64_t start, WalkMemo::Walk* walk) {
    const uint64_t limit = view.Limit(start);
    uint8_t flags = 0;
    // Cut() marks a stop at the limit or a failed read, which another start may not share; kNoFile
    // is for bytes that break the format.
    if (!view.U8(start + 10, &flags)) return walk->Cut();
    uint64_t pos = start + 13;
    // A table has 2 to the (low bits + 1) entries of 3 bytes: low bits of 2 give 3 << 3 = 24
    // bytes.
    if (flags & 0x80) pos += 3u << ((flags & 7) + 1);
    bool image = false;
    for (;;) {
      if (auto known = walk->Step(pos, image ? kImage : 0)) return *known;
      uint8_t kind = 0;
      if (pos >= limit || !view.U8(pos, &kind)) return walk->Cut();
      ++pos;
      // |pos| is already past the trailer, so the end returned is exclusive.
      if (kind == 0x3B) return image ? pos : WalkMemo::kNoFile;
      if (kind == 0x21) {
        uint8_t label = 0;
        if (!view.U8(pos, &label)) return walk->Cut();
        ++pos;
      } else if (kind == 0x2C) {
        uint8_t d[9];
        if (!view.Read(pos, d, 9)) return walk->Cut();
        pos += 9;
        if (d[8] & 0x80) pos += 3u << ((d[8] & 7) + 1);
        uint8_t codeSize = 0;
        if (!view.U8(pos, &codeSize)) return walk->Cut();
        if (codeSize < 2 || codeSize > 12) return WalkMemo::kNoFile;
        ++pos;
        image = true;
      } else {
        return WalkMemo::kNoFile;
      }
      // The sub-block chain.
      const uint8_t state = (image ? kImage : 0) | kSubBlocks;
      for (;;) {
        if (auto known = walk->Step(pos, state)) return *known;
        uint8_t size = 0;
        // A size may carry |pos| beyond the limit; it is caught here on the next round.
        if (pos >= limit || !view.U8(pos, &size)) return walk->Cut();
        // A size of 5 moves 6 bytes on; the closing 0 still moves past itself.
        pos += 1 + uint64_t{size};
        if (size == 0) break;
      }
    }
  }
};

}  // namespace

std::unique_ptr<Recogniser> MakeGifRecogniser() { return std::make_unique<GifRecogniser>(); }

}  // namespace wendmoor
