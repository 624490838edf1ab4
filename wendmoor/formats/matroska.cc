// Matroska and WebM: the EBML header (its DocType names the format), then a
// Segment of known size whose top-level elements fill it exactly.
#include <cstring>
#include <string>

#include "wendmoor/carver/recogniser.h"
#include "wendmoor/carver/walk_memo.h"

namespace wendmoor {
namespace {

// Measure reads the header's children to find the DocType, takes the Segment's declared size as
// the file's end, and accepts that end only when a walk over the Segment's children lands on it.
// ReadVint decodes the IDs and sizes along the way, and IsSegmentChild decides which IDs may carry
// the walk on. Matches has compared the first four bytes, so Measure starts reading just past
// them.
constexpr uint32_t kSegment = 0x18538067;

// An EBML variable-length number at |pos|: its value and width. For sizes
// |unknown| is set when all value bits are ones.
bool ReadVint(DataView& view, uint64_t pos, bool isId, uint64_t* value, int* width,
              bool* unknown = nullptr) {
  uint8_t first = 0;
  if (!view.U8(pos, &first) || first == 0) return false;
  // The leading zero bits of the first byte give the width: 0x40 is 0100 0000, so n becomes 2. The
  // loop ends because a zero first byte was refused above.
  int n = 1;
  while (!(first & (0x80 >> (n - 1)))) ++n;
  if (n > 8 || (isId && n > 4)) return false;
  uint8_t b[8];
  if (!view.Read(pos, b, n)) return false;
  // IDs keep the width's marker bit and sizes drop it: 0x42 0x82 read as an ID is 0x4282, while
  // 0x40 0x02 read as a size is 2. At width 8 the mask is 0, so the first byte adds nothing and a
  // size has at most 56 bits.
  uint64_t v = isId ? b[0] : (b[0] & (0xFF >> n));
  bool ones = (b[0] & (0xFF >> n)) == (0xFF >> n);
  for (int i = 1; i < n; ++i) {
    v = v << 8 | b[i];
    ones = ones && b[i] == 0xFF;
  }
  *value = v;
  *width = n;
  if (unknown) *unknown = ones;
  return true;
}

bool IsSegmentChild(uint64_t id) {
  switch (id) {
    case 0x114D9B74: case 0x1549A966: case 0x1654AE6B: case 0x1F43B675: case 0x1C53BB6B:
    case 0x1254C367: case 0x1043A770: case 0x1941A469: case 0xEC: case 0xBF:
      return true;
    default:
      return false;
  }
}

class MatroskaRecogniser : public Recogniser {
 public:
  std::string_view FirstBytes() const override { return "\x1A"; }

  bool Matches(const uint8_t* h, size_t n) const override {
    return n >= 8 && std::memcmp(h, "\x1A\x45\xDF\xA3", 4) == 0;
  }

  std::optional<Carved> Measure(DataView& view, uint64_t start) const override {
    const uint64_t limit = view.Limit(start);
    uint64_t id = 0, size = 0;
    int w1 = 0, w2 = 0;
    bool unknown = false;
    // An all-ones size gives no place for the header's end. The cap also bounds the loop below,
    // where each child takes at least two bytes.
    if (!ReadVint(view, start + 4, false, &size, &w2, &unknown) || unknown || size > 4096)
      return std::nullopt;
    const uint64_t headerEnd = start + 4 + w2 + size;
    std::string docType;
    for (uint64_t pos = start + 4 + w2; pos < headerEnd;) {
      uint64_t childSize = 0;
      if (!ReadVint(view, pos, true, &id, &w1) ||
          !ReadVint(view, pos + w1, false, &childSize, &w2) ||
          pos + w1 + w2 + childSize > headerEnd)
        return std::nullopt;
      if (id == 0x4282 && childSize <= 32) {
        docType.resize(static_cast<size_t>(childSize));
        if (!view.Read(pos + w1 + w2, docType.data(), docType.size())) return std::nullopt;
        // Cuts the value at its first NUL, so a padded "webm\0\0" still compares equal to "webm".
        docType = docType.c_str();
      }
      pos += w1 + w2 + childSize;
    }
    if (docType != "matroska" && docType != "webm") return std::nullopt;

    if (!ReadVint(view, headerEnd, true, &id, &w1) || id != kSegment ||
        !ReadVint(view, headerEnd + w1, false, &size, &w2, &unknown) || unknown)
      return std::nullopt;
    const uint64_t segmentStart = headerEnd + w1 + w2;
    const uint64_t end = segmentStart + size;
    if (end > limit || size == 0) return std::nullopt;
    // The children fill the segment exactly. Walks from segments whose
    // children meet share what they read.
    const WalkMemo::Reached reached = WalkMemo::Reach(
        view, this, start, segmentStart, 0, end,
        [&view](uint64_t pos, uint64_t* next, uint8_t*, uint32_t*) {
          uint64_t childId = 0, childSize = 0;
          int idWidth = 0, sizeWidth = 0;
          bool childUnknown = false;
          if (!ReadVint(view, pos, true, &childId, &idWidth) || !IsSegmentChild(childId) ||
              !ReadVint(view, pos + idWidth, false, &childSize, &sizeWidth, &childUnknown) ||
              childUnknown)
            return false;
          *next = pos + idWidth + sizeWidth + childSize;
          return true;
        });
    // A refused child or one that overruns the Segment leaves the walk at some other place.
    if (reached.place != end) return std::nullopt;
    return Carved{end - start, docType == "webm" ? "webm" : "mkv"};
  }
};

}  // namespace

std::unique_ptr<Recogniser> MakeMatroskaRecogniser() {
  return std::make_unique<MatroskaRecogniser>();
}

}  // namespace wendmoor
