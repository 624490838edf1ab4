// ISO base media (MP4, MOV, M4A): top-level boxes walked by their sizes from
// "ftyp" until the next bytes are not a top-level box; a movie box is needed
// and every chunk offset it lists must lie inside the file.
#include <cstring>
#include <string>
#include <vector>

#include "wendmoor/carver/recogniser.h"
#include "wendmoor/carver/walk_memo.h"

namespace wendmoor {
namespace {

constexpr int kMaxBoxes = 100000;

bool IsTopLevel(const uint8_t* t) {
  static const char* const kTypes[] = {"ftyp", "moov", "mdat", "free", "skip", "wide",
                                       "uuid", "meta", "pdin", "moof", "mfra", "sidx",
                                       "styp", "emsg", "prft", "udta", "pnot", "junk"};
  for (const char* type : kTypes)
    if (std::memcmp(t, type, 4) == 0) return true;
  return false;
}

class IsoMediaRecogniser : public Recogniser {
 public:
  std::string_view FirstBytes() const override { return std::string_view("\0", 1); }

  bool Matches(const uint8_t* h, size_t n) const override {
    if (n < 16 || h[0] != 0 || h[1] != 0 || std::memcmp(h + 4, "ftyp", 4) != 0) return false;
    const uint32_t size = uint32_t{h[2]} << 8 | h[3];
    return size >= 16 && size % 4 == 0;
  }

  std::optional<Carved> Measure(DataView& view, uint64_t start) const override {
    char brand[5] = {};
    if (!view.Read(start + 8, brand, 4)) return std::nullopt;
    // Walks from other starts that step where this one steps end alike.
    Reaches& reaches = view.State<Reaches>(&reachesOwner_);
    Reach own;
    uint64_t met = WalkMemo::kNoFile;
    const uint64_t index = WalkMemo::Run(view, this, start, [&](WalkMemo::Walk* w) {
      return Walk(view, start, w, &reaches, &own, &met);
    });
    Reach reach = reaches.all[index];
    // The movie box of the walk met lies on this one's boxes only from
    // where they met on; before that, this walk's own counts.
    if (met != WalkMemo::kNoFile && !(reach.moov && reach.moov >= met)) {
      reach.moov = own.moov;
      reach.moovSize = own.moovSize;
    }
    const uint64_t pos = reach.end;
    if (!reach.moov || !ChunksInside(view, start, reach.moov, reach.moovSize, pos))
      return std::nullopt;
    const std::string major(brand, 4);
    if (major == "qt  ") return Carved{pos - start, "mov"};
    if (major == "M4A " || major == "M4B " || major == "M4P ") return Carved{pos - start, "m4a"};
    return Carved{pos - start, "mp4"};
  }

 private:
  // Where a walk of top-level boxes ended and the last movie box it met.
  struct Reach {
    uint64_t end = 0;
    uint64_t moov = 0;
    uint64_t moovSize = 0;
  };
  struct Reaches : ScanState {
    std::vector<Reach> all;
  };

  // Walks the top-level boxes from |start|: the index of its reach in
  // |reaches|. When it meets an earlier walk, that walk's index, the place
  // in |*met| and this walk's reach so far in |*own|.
  static uint64_t Walk(DataView& view, uint64_t start, WalkMemo::Walk* walk, Reaches* reaches,
                       Reach* own, uint64_t* met) {
    const uint64_t limit = view.Limit(start);
    uint64_t pos = start;
    for (int i = 0;; ++i) {
      // Where a walk stops for its start's size cap or its count of boxes
      // is not where a walk from a later start stops.
      if (i >= kMaxBoxes || pos + 8 > limit) {
        walk->Cut();
        break;
      }
      if (auto known = walk->Step(pos, 0)) {
        *met = pos;
        return *known;
      }
      uint8_t h[16];
      if (!view.Read(pos, h, 8)) {
        walk->Cut();
        break;
      }
      if (!IsTopLevel(h + 4)) break;
      const uint32_t size32 = uint32_t{h[0]} << 24 | h[1] << 16 | h[2] << 8 | h[3];
      uint64_t size = size32;
      if (size32 == 1) {
        if (!view.Be64(pos + 8, &size)) {
          walk->Cut();
          break;
        }
        if (size < 16) break;
      } else if (size32 < 8) {
        break;  // 0 (to the end) cannot be told from a truncated file
      }
      if (pos + size > limit) {
        walk->Cut();
        break;
      }
      if (std::memcmp(h + 4, "moov", 4) == 0) {
        own->moov = pos;
        own->moovSize = size;
      }
      pos += size;
    }
    own->end = pos;
    reaches->all.push_back(*own);
    return reaches->all.size() - 1;
  }

  // Owns the scan's reaches.
  const char reachesOwner_ = 0;

  // Whether every "stco"/"co64" entry in the movie box points inside
  // [start, end); there must be at least one table.
  static bool ChunksInside(DataView& view, uint64_t start, uint64_t moov, uint64_t size,
                           uint64_t end) {
    return Walk(view, start, moov + 8, moov + size, end, 0) > 0;
  }
  // Returns the number of tables found, or -1 when one points outside.
  static int Walk(DataView& view, uint64_t start, uint64_t from, uint64_t to, uint64_t end,
                  int depth) {
    static const char* const kContainers[] = {"trak", "mdia", "minf", "stbl", "edts", "dinf"};
    int tables = 0;
    for (uint64_t pos = from; pos + 8 <= to;) {
      uint32_t size = 0;
      uint8_t type[4];
      if (!view.Be32(pos, &size) || !view.Read(pos + 4, type, 4) || size < 8 ||
          pos + size > to)
        return -1;
      const bool co64 = std::memcmp(type, "co64", 4) == 0;
      if (co64 || std::memcmp(type, "stco", 4) == 0) {
        uint32_t count = 0;
        if (!view.Be32(pos + 12, &count) ||
            16 + uint64_t{count} * (co64 ? 8 : 4) > size)
          return -1;
        for (uint32_t i = 0; i < count; ++i) {
          uint64_t offset = 0;
          uint32_t o32 = 0;
          if (co64 ? !view.Be64(pos + 16 + uint64_t{i} * 8, &offset)
                   : !view.Be32(pos + 16 + uint64_t{i} * 4, &o32))
            return -1;
          if (!co64) offset = o32;
          if (offset >= end - start) return -1;
        }
        ++tables;
      } else if (depth < 8) {
        for (const char* c : kContainers) {
          if (std::memcmp(type, c, 4) != 0) continue;
          const int inner = Walk(view, start, pos + 8, pos + size, end, depth + 1);
          if (inner < 0) return -1;
          tables += inner;
        }
      }
      pos += size;
    }
    return tables;
  }
};

}  // namespace

std::unique_ptr<Recogniser> MakeIsoMediaRecogniser() {
  return std::make_unique<IsoMediaRecogniser>();
}

}  // namespace wendmoor
