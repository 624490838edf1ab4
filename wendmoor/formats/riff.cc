// RIFF forms (WebP, WAV, AVI): the form's size, and its chunks walked to
// end exactly there; AVI extension forms (AVIX) that follow are included.
// A WebP's picture chunk must have a sound header and must not end in a run
// of zeros: a cut picture followed by zeroed sectors keeps its sizes.
#include <algorithm>
#include <cstring>

#include "wendmoor/carver/recogniser.h"
#include "wendmoor/carver/walk_memo.h"

namespace wendmoor {
namespace {

bool IsFourCc(const uint8_t* id) {
  for (int i = 0; i < 4; ++i)
    if (id[i] < 0x20 || id[i] > 0x7E) return false;
  return true;
}

class RiffRecogniser : public Recogniser {
 public:
  std::string_view FirstBytes() const override { return "R"; }

  bool Matches(const uint8_t* h, size_t n) const override {
    return n >= 16 && std::memcmp(h, "RIFF", 4) == 0 &&
           (std::memcmp(h + 8, "WEBP", 4) == 0 || std::memcmp(h + 8, "WAVE", 4) == 0 ||
            std::memcmp(h + 8, "AVI ", 4) == 0);
  }

  std::optional<Carved> Measure(DataView& view, uint64_t start) const override {
    uint8_t form[4];
    if (!view.Read(start + 8, form, 4)) return std::nullopt;
    const uint64_t limit = view.Limit(start);
    uint64_t end = 0;
    std::string firstId;
    uint8_t ids = 0;
    if (!WalkForm(view, start, start, limit, &end, &firstId, &ids)) return std::nullopt;
    if (std::memcmp(form, "WEBP", 4) == 0) {
      if (firstId != "VP8 " && firstId != "VP8L" && firstId != "VP8X") return std::nullopt;
      if (!PictureIsSound(view, start, end)) return std::nullopt;
      return Carved{end - start, "webp"};
    }
    if (std::memcmp(form, "WAVE", 4) == 0) {
      if (!(ids & kFormat) || !(ids & kData)) return std::nullopt;
      // Plain samples (integer or float) hold no other file; compressed
      // audio (MP3 frames, say) may look like files of its own.
      Carved wav{end - start, "wav"};
      const uint64_t fmt = FindChunk(view, start, end, "fmt ");
      uint16_t tag = 0;
      wav.holdsFiles = !(fmt && view.Le16(fmt, &tag) && (tag == 1 || tag == 3));
      return wav;
    }
    if (firstId != "LIST:hdrl" || !(ids & kMovie)) return std::nullopt;
    // Forms of more than 1 GiB go on in AVIX forms.
    for (;;) {
      uint8_t next[12];
      if (end >= limit || !view.Read(end, next, 12) || std::memcmp(next, "RIFF", 4) != 0 ||
          std::memcmp(next + 8, "AVIX", 4) != 0)
        break;
      uint64_t more = 0;
      std::string unusedId;
      uint8_t unusedIds = 0;
      if (!WalkForm(view, start, end, limit, &more, &unusedId, &unusedIds)) return std::nullopt;
      end = more;
    }
    return Carved{end - start, "avi"};
  }

 private:
  // Where the data of the first chunk |id| of the form at |at| starts, or 0.
  static uint64_t FindChunk(DataView& view, uint64_t at, uint64_t end, const char* id) {
    for (uint64_t pos = at + 12; pos + 8 <= end;) {
      uint8_t header[8];
      if (!view.Read(pos, header, 8)) return 0;
      if (std::memcmp(header, id, 4) == 0) return pos + 8;
      const uint32_t size = uint32_t{header[4]} | header[5] << 8 | header[6] << 16 |
                            uint32_t{header[7]} << 24;
      pos += 8 + uint64_t{size} + (size & 1);
    }
    return 0;
  }

  // The last picture chunk of the WebP form at |at| (ending at |end|): the
  // header of its bit stream, and its last bytes not all zero.
  static bool PictureIsSound(DataView& view, uint64_t at, uint64_t end) {
    uint64_t picture = 0, length = 0;
    char id[5] = {};
    for (uint64_t pos = at + 12; pos + 8 <= end;) {
      uint8_t header[8];
      if (!view.Read(pos, header, 8)) return false;
      const uint32_t size = uint32_t{header[4]} | header[5] << 8 | header[6] << 16 |
                            uint32_t{header[7]} << 24;
      if (std::memcmp(header, "VP8 ", 4) == 0 || std::memcmp(header, "VP8L", 4) == 0 ||
          std::memcmp(header, "ANMF", 4) == 0) {
        picture = pos + 8;
        length = size;
        std::memcpy(id, header, 4);
      }
      pos += 8 + uint64_t{size} + (size & 1);
    }
    if (picture == 0 || picture + length > end) return false;
    uint8_t b[16];
    if (std::memcmp(id, "VP8 ", 4) == 0) {
      // Key frame, shown, its first partition within the chunk; start code
      // and a picture size that is not 0.
      if (length < 10 || !view.Read(picture, b, 10)) return false;
      const uint32_t tag = uint32_t{b[0]} | b[1] << 8 | uint32_t{b[2]} << 16;
      if ((tag & 1) != 0 || ((tag >> 1) & 7) > 3 || ((tag >> 4) & 1) == 0 ||
          10 + uint64_t{tag >> 5} > length)
        return false;
      if (b[3] != 0x9D || b[4] != 0x01 || b[5] != 0x2A) return false;
      if (((b[6] | b[7] << 8) & 0x3FFF) == 0 || ((b[8] | b[9] << 8) & 0x3FFF) == 0) return false;
    } else if (std::memcmp(id, "VP8L", 4) == 0) {
      // Signature byte, version 0.
      if (length < 5 || !view.Read(picture, b, 5) || b[0] != 0x2F || (b[4] >> 5) != 0)
        return false;
    }
    const size_t tail = static_cast<size_t>(std::min<uint64_t>(sizeof(b), length));
    if (!view.Read(picture + length - tail, b, tail)) return false;
    for (size_t i = 0; i < tail; ++i)
      if (b[i] != 0) return true;
    return false;
  }

  // The chunks a walk passes.
  static constexpr uint8_t kFormat = 1, kData = 2, kMovie = 4;

  // The chunk at |pos|: its id ("LIST:type" for lists) and the place after
  // it; false when its header is not one.
  static bool Chunk(DataView& view, uint64_t pos, std::string* id, uint64_t* next) {
    uint8_t header[12];
    if (!view.Read(pos, header, 8) || !IsFourCc(header)) return false;
    const uint32_t length = uint32_t{header[4]} | header[5] << 8 | header[6] << 16 |
                            uint32_t{header[7]} << 24;
    id->assign(reinterpret_cast<const char*>(header), 4);
    if (*id == "LIST" && length >= 4) {
      if (!view.Read(pos + 8, header + 8, 4) || !IsFourCc(header + 8)) return false;
      *id += ":" + std::string(reinterpret_cast<const char*>(header + 8), 4);
    }
    *next = pos + 8 + uint64_t{length} + (length & 1);
    return true;
  }

  // Walks the chunks of the form at |at| (in the file at |start|); |*end| is
  // where the form ends. |ids| marks the chunks met, |firstId| is the first.
  // Walks from forms whose chunks meet share what they read.
  bool WalkForm(DataView& view, uint64_t start, uint64_t at, uint64_t limit, uint64_t* end,
                std::string* firstId, uint8_t* ids) const {
    uint32_t size = 0;
    if (!view.Le32(at + 4, &size) || size < 4) return false;
    const uint64_t formEnd = at + 8 + uint64_t{size};
    if (formEnd > limit || at + 20 > formEnd) return false;
    uint64_t unused = 0;
    if (!Chunk(view, at + 12, firstId, &unused)) return false;
    // The walk stops at the first chunk whose header would not fit.
    const WalkMemo::Reached reached = WalkMemo::Reach(
        view, this, start, at + 12, 0, formEnd - 7,
        [&view](uint64_t pos, uint64_t* next, uint8_t* mark, uint32_t*) {
          std::string id;
          if (!Chunk(view, pos, &id, next)) return false;
          *mark = id == "fmt " ? kFormat : id == "data" ? kData : id == "LIST:movi" ? kMovie : 0;
          return true;
        });
    // The chunks fill the form exactly (a last odd chunk may lack its pad).
    if (!reached.place || (*reached.place != formEnd && *reached.place != formEnd + 1))
      return false;
    *ids = reached.marks;
    *end = formEnd;
    return true;
  }
};

}  // namespace

std::unique_ptr<Recogniser> MakeRiffRecogniser() { return std::make_unique<RiffRecogniser>(); }

}  // namespace wendmoor
