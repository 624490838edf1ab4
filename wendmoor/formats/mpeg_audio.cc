// MP3 (MPEG audio): an ID3v2 tag or a Xing/Info/VBRI header in the first
// frame (a bare run of frames cannot be told from the inside of a damaged
// file), frames walked by the lengths their headers give, all of one
// version, layer and rate, then an optional ID3v1 tag. The stream ends where
// a header's byte count says, which must be a frame's end; without one it
// ends before a frame at a sector start that carries such a header (the
// next file's first frame). A frame cut by the end of the volume fails.
#include <cstring>

#include "wendmoor/carver/recogniser.h"
#include "wendmoor/carver/walk_memo.h"

namespace wendmoor {
namespace {

// Owner of the chains of walks to a stated end.
const char kStatedEnds = 0;

struct FrameHeader {
  int version = 0;  // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
  int layer = 0;    // 1, 2 or 3
  int sampleRate = 0;
  int rateIndex = 0;
  bool mono = false;
  uint32_t length = 0;
};

bool ParseFrameHeader(const uint8_t* b, FrameHeader* out) {
  static const int kRates[3] = {44100, 48000, 32000};
  static const int kBitrates[5][16] = {
      {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
      {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
      {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
      {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
      {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}};
  if (b[0] != 0xFF || (b[1] & 0xE0) != 0xE0) return false;
  const int version = (b[1] >> 3) & 3;
  const int layerBits = (b[1] >> 1) & 3;
  const int bitrateIndex = b[2] >> 4;
  const int rateIndex = (b[2] >> 2) & 3;
  if (version == 1 || layerBits == 0 || bitrateIndex == 0 || bitrateIndex == 15 ||
      rateIndex == 3 || (b[3] & 3) == 2)
    return false;
  const int layer = 4 - layerBits;
  const int table = version == 3 ? layer - 1 : (layer == 1 ? 3 : 4);
  const int bitrate = kBitrates[table][bitrateIndex] * 1000;
  const int rate = kRates[rateIndex] >> (version == 3 ? 0 : version == 2 ? 1 : 2);
  const int padding = (b[2] >> 1) & 1;
  if (layer == 1)
    out->length = static_cast<uint32_t>((12 * bitrate / rate + padding) * 4);
  else if (layer == 3 && version != 3)
    out->length = static_cast<uint32_t>(72 * bitrate / rate + padding);
  else
    out->length = static_cast<uint32_t>(144 * bitrate / rate + padding);
  out->version = version;
  out->layer = layer;
  out->sampleRate = rate;
  out->rateIndex = rateIndex;
  out->mono = (b[3] >> 6) == 3;
  return out->length >= 4;
}

class MpegAudioRecogniser : public Recogniser {
 public:
  std::string_view FirstBytes() const override { return "I\xFF"; }

  bool Matches(const uint8_t* h, size_t n) const override {
    if (n < 10) return false;
    if (h[0] == 'I')
      return h[1] == 'D' && h[2] == '3' && h[3] >= 2 && h[3] <= 4 && h[4] != 0xFF &&
             ((h[6] | h[7] | h[8] | h[9]) & 0x80) == 0;
    FrameHeader f;
    return ParseFrameHeader(h, &f);
  }

  std::optional<Carved> Measure(DataView& view, uint64_t start) const override {
    const uint64_t limit = view.Limit(start);
    uint64_t pos = start;
    bool tagged = false;
    uint8_t h[10];
    if (!view.Read(start, h, 10)) return std::nullopt;
    if (h[0] == 'I') {
      const uint64_t size = uint64_t{h[6]} << 21 | h[7] << 14 | h[8] << 7 | h[9];
      pos += 10 + size + ((h[5] & 0x10) ? 10 : 0);
      tagged = true;
    }
    const uint64_t firstFrame = pos;
    uint8_t b[4];
    FrameHeader first;
    if (pos + 4 > limit || !view.Read(pos, b, 4) || !ParseFrameHeader(b, &first))
      return std::nullopt;
    const uint32_t declaredBytes = FirstFrameHeader(view, pos, first).bytes;
    // Without a tag or a declared length the frames cannot count: no need
    // to walk them (a frame of a file met inside it, say).
    if (!declaredBytes && !tagged) return std::nullopt;
    if (pos + first.length > limit) return std::nullopt;
    pos += first.length;
    if (declaredBytes) {
      // The frames end exactly where the header says. Walks from streams
      // whose frames meet share what they read.
      const uint64_t target = firstFrame + declaredBytes;
      if (target > limit) return std::nullopt;
      const WalkMemo::Reached reached = WalkMemo::Reach(
          view, &kStatedEnds, start, pos, State(first), target,
          [&view, &first](uint64_t at, uint64_t* next, uint8_t*, uint32_t*) {
            return NextFrame(view, at, first, next);
          });
      if (reached.place != target) return std::nullopt;
      pos = target;
    } else {
      // Walks from other tags' frames that step where this one steps end
      // alike.
      const uint64_t from = pos;
      pos = WalkMemo::Run(view, this, start, [&](WalkMemo::Walk* w) {
        return Frames(view, from, first, limit, w);
      });
      if (pos == WalkMemo::kNoFile) return std::nullopt;
    }
    if (pos + 128 <= limit && view.Equals(pos, "TAG")) pos += 128;
    Carved mp3{pos - start, "mp3"};
    // The frames after the tag may be found as a stream of their own.
    if (tagged) mp3.ownTail = firstFrame - start;
    return mp3;
  }

 private:
  // Where the frames like |first| from |pos| on end: before a frame of
  // another kind or a stream's first frame at a sector start; kNoFile when a
  // frame runs past |limit|. |walk| serves the end from walks that stepped
  // here before.
  static uint64_t Frames(DataView& view, uint64_t pos, const FrameHeader& first, uint64_t limit,
                         WalkMemo::Walk* walk) {
    for (;;) {
      if (auto known = walk->Step(pos, State(first))) return *known;
      uint8_t b[4];
      if (pos + 4 > limit || !view.Read(pos, b, 4)) {
        // Where the walk stops depends on its start's size cap.
        walk->Cut();
        return pos;
      }
      uint64_t next = 0;
      if (!NextFrame(view, pos, first, &next)) return pos;
      if (next > limit) return walk->Cut();
      pos = next;
    }
  }

  static uint8_t State(const FrameHeader& first) {
    return static_cast<uint8_t>(first.version << 4 | first.layer << 2 | first.rateIndex);
  }

  // The frame like |first| at |pos|, and |*next| after it; false when there
  // is none, or a stream's first frame at a sector start.
  static bool NextFrame(DataView& view, uint64_t pos, const FrameHeader& first, uint64_t* next) {
    uint8_t b[4];
    FrameHeader f;
    if (!view.Read(pos, b, 4) || !ParseFrameHeader(b, &f) || f.version != first.version ||
        f.layer != first.layer || f.sampleRate != first.sampleRate)
      return false;
    if (pos % kSectorSize == 0 && FirstFrameHeader(view, pos, f).present) return false;
    *next = pos + f.length;
    return true;
  }

  struct StreamHeader {
    bool present = false;
    // The stream's length in bytes from its first frame on, or 0.
    uint32_t bytes = 0;
  };

  // The Xing/Info or VBRI header a stream's first frame may carry.
  static StreamHeader FirstFrameHeader(DataView& view, uint64_t frame, const FrameHeader& f) {
    StreamHeader header;
    if (f.layer != 3) return header;
    const int side = f.version == 3 ? (f.mono ? 17 : 32) : (f.mono ? 9 : 17);
    const uint64_t xing = frame + 4 + side;
    if (view.Equals(xing, "Xing") || view.Equals(xing, "Info")) {
      header.present = true;
      uint32_t flags = 0, value = 0;
      if (!view.Be32(xing + 4, &flags) || !(flags & 2)) return header;
      const uint64_t at = xing + 8 + ((flags & 1) ? 4 : 0);
      if (view.Be32(at, &value)) header.bytes = value;
      return header;
    }
    if (view.Equals(frame + 36, "VBRI")) {
      header.present = true;
      uint32_t value = 0;
      if (view.Be32(frame + 36 + 10, &value)) header.bytes = value;
    }
    return header;
  }
};

}  // namespace

std::unique_ptr<Recogniser> MakeMpegAudioRecogniser() {
  return std::make_unique<MpegAudioRecogniser>();
}

}  // namespace wendmoor
