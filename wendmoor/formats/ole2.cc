// OLE2 compound files: the FAT gives the last sector in use and so the
// file's end (tables are read a sector at a time, within a budget for the
// scan); the directory must be a valid tree root, every stream's size
// must agree with its chain of sectors (no sector in two chains), and the
// stream names tell Word, Excel and PowerPoint files apart.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "wendmoor/carver/recogniser.h"

namespace wendmoor {
namespace {

constexpr char kSignature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
constexpr uint32_t kFree = 0xFFFFFFFFu;
constexpr uint32_t kEndOfChain = 0xFFFFFFFEu;
constexpr uint32_t kMaxRegular = 0xFFFFFFFAu;

uint32_t Le32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// The table sectors (DIFAT, FAT, directory) that the starts of a scan may
// read: 4 MiB or a sixteenth of the largest file the volume holds, and half
// of the volume before each start. A file's tables take a hundredth of its
// bytes, or a few sectors, so only crafted headers meet the bound; they cost
// reads in proportion to the volume, not to the starts times the size cap.
struct TableBudget : ScanState {
  uint64_t spent = 0;
};

class Ole2Recogniser : public Recogniser {
 public:
  std::string_view FirstBytes() const override { return "\xD0"; }

  bool Matches(const uint8_t* h, size_t n) const override {
    return n >= 0x40 && std::memcmp(h, kSignature, 8) == 0 && Le16(h + 0x1C) == 0xFFFE &&
           ((Le16(h + 0x1A) == 3 && Le16(h + 0x1E) == 9) ||
            (Le16(h + 0x1A) == 4 && Le16(h + 0x1E) == 12)) &&
           Le16(h + 0x20) == 6;
  }

  std::optional<Carved> Measure(DataView& view, uint64_t start) const override {
    uint8_t h[512];
    if (!view.Read(start, h, sizeof(h))) return std::nullopt;
    const uint16_t shift = Le16(h + 0x1E);
    if (shift != 9 && shift != 12) return std::nullopt;
    const uint32_t sectorSize = 1u << shift;
    const uint64_t available = view.Limit(start) - start;
    const uint64_t maxSectors = available / sectorSize;
    const uint32_t fatSectors = Le32(h + 0x2C);
    const uint32_t firstDir = Le32(h + 0x30);
    uint32_t difat = Le32(h + 0x44);
    const uint32_t difatSectors = Le32(h + 0x48);
    if (fatSectors == 0 || fatSectors > maxSectors || difatSectors > maxSectors)
      return std::nullopt;
    auto sectorAt = [&](uint32_t s) { return start + (uint64_t{s} + 1) * sectorSize; };
    const uint32_t perSector = sectorSize / 4;
    const uint64_t fatEntries = uint64_t{fatSectors} * perSector;
    // The FAT's sectors lie below its last entry in use.
    const uint64_t fatBound = std::min<uint64_t>(maxSectors, fatEntries);
    const uint64_t difatNeeded =
        fatSectors > 109 ? (fatSectors - 109 + perSector - 2) / (perSector - 1) : 0;
    TableBudget& budget = view.State<TableBudget>(this);
    const uint64_t allowed =
        std::max<uint64_t>(4u << 20, std::min(view.size(), kMaxFileSize) / 16) + start / 2;
    auto affords = [&](uint64_t sectors) { return budget.spent + sectors * sectorSize <= allowed; };
    std::vector<uint8_t> sector(sectorSize);
    auto read = [&](uint32_t s) { return view.ReadAside(sectorAt(s), sector.data(), sectorSize); };

    // The FAT's sectors: 109 in the header, the rest in the DIFAT chain.
    std::vector<uint32_t> fatList;
    for (uint32_t i = 0; i < 109 && fatList.size() < fatSectors; ++i) {
      fatList.push_back(Le32(h + 0x4C + i * 4));
      if (fatList.back() >= fatBound) return std::nullopt;
    }
    // What the DIFAT and the FAT take must fit before their memory is
    // taken; each sector is paid for once it is read, so a header that fails
    // at its first sector costs that sector alone.
    if (difatNeeded > difatSectors || !affords(difatNeeded + fatSectors)) return std::nullopt;
    auto readPaid = [&](uint32_t s) {
      budget.spent += sectorSize;
      return read(s);
    };
    for (uint32_t d = 0; d < difatSectors && fatList.size() < fatSectors; ++d) {
      if (difat > kMaxRegular || difat >= maxSectors || !readPaid(difat)) return std::nullopt;
      for (uint32_t i = 0; i + 1 < perSector && fatList.size() < fatSectors; ++i) {
        fatList.push_back(Le32(sector.data() + i * 4));
        if (fatList.back() >= fatBound) return std::nullopt;
      }
      difat = Le32(sector.data() + sectorSize - 4);
    }
    if (fatList.size() != fatSectors) return std::nullopt;

    // Read from its end, the FAT gives the last sector in use first; each
    // of its sectors must be marked as the FAT's own. Every entry is written
    // before it is read, so the memory is taken untouched.
    std::vector<uint32_t> marks(fatList);
    std::sort(marks.rbegin(), marks.rend());
    size_t nextMark = 0;
    std::unique_ptr<uint32_t[]> fat(new uint32_t[fatEntries]);
    uint64_t used = 0;
    for (uint32_t i = fatSectors; i-- > 0;) {
      if (!readPaid(fatList[i])) return std::nullopt;
      const uint64_t first = uint64_t{i} * perSector;
      for (uint32_t j = 0; j < perSector; ++j) fat[first + j] = Le32(sector.data() + j * 4);
      for (uint32_t j = perSector; used == 0 && j-- > 0;) {
        if (fat[first + j] == kFree) continue;
        used = first + j + 1;
        if (used + 1 > maxSectors || marks.front() >= used) return std::nullopt;
      }
      for (; nextMark < marks.size() && marks[nextMark] >= first; ++nextMark)
        if (fat[marks[nextMark]] != 0xFFFFFFFDu) return std::nullopt;
    }
    if (used == 0) return std::nullopt;

    // Each sector in at most one chain: the FAT's own, the directory's, the
    // mini FAT's and the streams'.
    std::vector<bool> taken(used, false);
    for (uint32_t f : fatList) taken[f] = true;
    // Walks the chain at |first| marking its sectors; its length, or -1.
    auto chain = [&](uint32_t first) -> int64_t {
      int64_t length = 0;
      for (uint32_t c = first; c != kEndOfChain; c = fat[c]) {
        if (c >= used || taken[c]) return -1;
        taken[c] = true;
        ++length;
      }
      return length;
    };

    // The directory: the root entry first, then the names of the streams.
    std::vector<std::string> names;
    struct Stream {
      uint32_t first;
      uint64_t size;
    };
    std::vector<Stream> streams;
    uint64_t miniStreamSize = 0;
    uint32_t miniStreamFirst = kEndOfChain;
    uint32_t s = firstDir;
    for (uint64_t steps = 0; s != kEndOfChain; ++steps) {
      if (s >= used || steps >= used || taken[s] || !affords(1)) return std::nullopt;
      budget.spent += sectorSize;
      if (!read(s)) return std::nullopt;
      taken[s] = true;
      for (uint32_t e = 0; e < sectorSize / 128; ++e) {
        const uint8_t* entry = sector.data() + e * 128;
        const uint16_t nameBytes = Le16(entry + 0x40);
        const uint8_t type = entry[0x42];
        if (type > 5 || nameBytes > 64 || (nameBytes & 1)) return std::nullopt;
        std::string name;
        for (uint16_t i = 0; i + 2 < nameBytes; i += 2)
          name.push_back(entry[i + 1] == 0 ? static_cast<char>(entry[i]) : '?');
        if (names.empty() && (type != 5 || name != "Root Entry")) return std::nullopt;
        if (type != 0) names.push_back(name);
        // Version 3 files keep only the size's low half.
        const uint64_t size = shift == 9 ? Le32(entry + 0x78)
                                         : Le32(entry + 0x78) | uint64_t{Le32(entry + 0x7C)} << 32;
        if (type == 5) {
          miniStreamFirst = Le32(entry + 0x74);
          miniStreamSize = size;
        } else if (type == 2) {
          streams.push_back({Le32(entry + 0x74), size});
        }
      }
      s = fat[s];
    }
    if (names.empty()) return std::nullopt;

    auto sectorsFor = [&](uint64_t size) { return (size + sectorSize - 1) / sectorSize; };
    if (miniStreamSize > 0 &&
        chain(miniStreamFirst) != static_cast<int64_t>(sectorsFor(miniStreamSize)))
      return std::nullopt;
    const uint32_t miniFatFirst = Le32(h + 0x3C);
    const uint32_t miniFatSectors = Le32(h + 0x40);
    if (miniFatSectors > 0 && chain(miniFatFirst) != int64_t{miniFatSectors}) return std::nullopt;
    const uint32_t cutoff = Le32(h + 0x38);
    for (const Stream& stream : streams) {
      if (stream.size == 0) continue;
      if (stream.size < cutoff) {
        // Held in the mini stream, in 64-byte pieces.
        if (uint64_t{stream.first} * 64 + stream.size > miniStreamSize) return std::nullopt;
        continue;
      }
      if (chain(stream.first) != static_cast<int64_t>(sectorsFor(stream.size)))
        return std::nullopt;
    }
    return Carved{(used + 1) * sectorSize, Extension(names)};
  }

 private:
  static std::string Extension(const std::vector<std::string>& names) {
    auto has = [&](const char* n) { return std::find(names.begin(), names.end(), n) != names.end(); };
    if (has("WordDocument")) return "doc";
    if (has("Workbook") || has("Book")) return "xls";
    if (has("PowerPoint Document")) return "ppt";
    return "ole";
  }
};

}  // namespace

std::unique_ptr<Recogniser> MakeOle2Recogniser() { return std::make_unique<Ole2Recogniser>(); }

}  // namespace wendmoor
