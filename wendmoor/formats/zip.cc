// ZIP and the formats built on it (Office Open XML, OpenDocument): the end
// of central directory record whose directory lies where it says, relative
// to this archive's start; the members' names tell the formats apart. An end
// record names the one start its directory fits, so the scan files each end
// record under that start as a single search passes it.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "wendmoor/carver/forward_search.h"
#include "wendmoor/carver/recogniser.h"

namespace wendmoor {
namespace {

constexpr uint32_t kMaxMembers = 1u << 20;
// End records kept for one start; more are not real archives.
constexpr size_t kMaxEndsPerStart = 4;
// The search runs at least this far ahead of the last start.
constexpr uint64_t kSearchStride = 4u << 20;

struct Archive {
  uint64_t end = 0;
  uint64_t directory = 0;  // absolute offset of the central directory
  uint64_t directoryEnd = 0;
  uint64_t entries = 0;
};

// The end records of the volume met so far, by the start they fit.
struct ZipScan : ScanState {
  ForwardSearch ends{"PK\5\6"};
  uint64_t lastStart = 0;
  std::map<uint64_t, std::vector<uint64_t>> byStart;
};

class ZipRecogniser : public Recogniser {
 public:
  std::string_view FirstBytes() const override { return "P"; }

  bool Matches(const uint8_t* h, size_t n) const override {
    return n >= 30 && std::memcmp(h, "PK\3\4", 4) == 0 && h[5] <= 0x3F;
  }

  std::optional<Carved> Measure(DataView& view, uint64_t start) const override {
    ZipScan& scan = view.State<ZipScan>(this);
    if (start < scan.lastStart) scan = ZipScan();
    scan.lastStart = start;
    scan.byStart.erase(scan.byStart.begin(), scan.byStart.lower_bound(start));
    // End records before the start fit earlier starts only.
    scan.ends.SkipTo(start);
    const uint64_t limit = view.Limit(start);
    if (scan.ends.reached() < limit) {
      const uint64_t to =
          std::min(view.size(), std::max(limit, scan.ends.reached() + kSearchStride));
      for (uint64_t eocd; (eocd = scan.ends.Next(view, to)) < to;) File(view, eocd, &scan);
    }
    const auto found = scan.byStart.find(start);
    if (found == scan.byStart.end()) return std::nullopt;
    for (const uint64_t eocd : found->second) {
      if (eocd < start + 30 || eocd >= limit) continue;
      Archive archive;
      if (!EndRecord(view, start, eocd, limit, &archive)) continue;
      std::vector<std::string> names;
      uint64_t mimetypeData = 0;
      if (!Directory(view, start, archive, &names, &mimetypeData)) continue;
      return Carved{archive.end - start, Extension(view, names, mimetypeData)};
    }
    return std::nullopt;
  }

 private:
  // Files the end record at |eocd| under the start its directory fits: the
  // directory's size and offset count back from the record (ZIP64: from the
  // ZIP64 end record just before its locator).
  static void File(DataView& view, uint64_t eocd, ZipScan* scan) {
    uint8_t r[22];
    if (!view.Read(eocd, r, 22)) return;
    auto le16 = [&](int at) { return uint32_t{r[at]} | uint32_t{r[at + 1]} << 8; };
    auto le32 = [&](int at) { return le16(at) | le16(at + 2) << 16; };
    const uint64_t size = le32(12);
    const uint64_t offset = le32(16);
    uint64_t start = 0;
    if (le16(10) == 0xFFFF || size == 0xFFFFFFFFu || offset == 0xFFFFFFFFu) {
      uint64_t record = 0;
      if (eocd < 76 || !view.Equals(eocd - 20, "PK\6\7") || !view.Le64(eocd - 12, &record) ||
          !view.Equals(eocd - 76, "PK\6\6") || record > eocd - 76)
        return;
      start = eocd - 76 - record;
    } else {
      if (size + offset > eocd) return;
      start = eocd - size - offset;
    }
    if (start % kSectorSize != 0 || start < scan->lastStart) return;
    std::vector<uint64_t>& ends = scan->byStart[start];
    if (ends.size() < kMaxEndsPerStart) ends.push_back(eocd);
  }

  // Reads the end record at |eocd| (and its ZIP64 form when it has one).
  static bool EndRecord(DataView& view, uint64_t start, uint64_t eocd, uint64_t limit,
                        Archive* out) {
    uint8_t r[22];
    if (!view.Read(eocd, r, 22)) return false;
    auto le16 = [&](int at) { return uint32_t{r[at]} | uint32_t{r[at + 1]} << 8; };
    auto le32 = [&](int at) { return le16(at) | le16(at + 2) << 16; };
    if (le16(4) != 0 || le16(6) != 0 || le16(8) != le16(10)) return false;  // one disk
    uint64_t entries = le16(10);
    uint64_t size = le32(12);
    uint64_t offset = le32(16);
    out->end = eocd + 22 + le16(20);
    if (out->end > limit) return false;
    uint64_t directoryEnd = eocd;
    if (entries == 0xFFFF || size == 0xFFFFFFFFu || offset == 0xFFFFFFFFu) {
      // ZIP64: the locator just before points at the ZIP64 end record.
      uint64_t record = 0, entries64 = 0, size64 = 0, offset64 = 0;
      if (eocd < start + 20 || !view.Equals(eocd - 20, "PK\6\7") ||
          !view.Le64(eocd - 20 + 8, &record) || record >= eocd - start ||
          !view.Equals(start + record, "PK\6\6") ||
          !view.Le64(start + record + 32, &entries64) || !view.Le64(start + record + 40, &size64) ||
          !view.Le64(start + record + 48, &offset64))
        return false;
      entries = entries64;
      size = size64;
      offset = offset64;
      directoryEnd = start + record;
    }
    if (entries > kMaxMembers || offset > directoryEnd - start ||
        size != directoryEnd - start - offset)
      return false;
    out->directory = start + offset;
    out->directoryEnd = directoryEnd;
    out->entries = entries;
    return true;
  }

  // Walks the central directory; every member's local header must be there.
  static bool Directory(DataView& view, uint64_t start, const Archive& archive,
                        std::vector<std::string>* names, uint64_t* mimetypeData) {
    uint64_t pos = archive.directory;
    for (uint64_t i = 0; i < archive.entries; ++i) {
      uint8_t c[46];
      if (pos + 46 > archive.directoryEnd || !view.Read(pos, c, 46) ||
          std::memcmp(c, "PK\1\2", 4) != 0)
        return false;
      auto le16 = [&](int at) { return uint32_t{c[at]} | uint32_t{c[at + 1]} << 8; };
      const uint32_t nameLength = le16(28);
      const uint32_t extraLength = le16(30);
      const uint32_t commentLength = le16(32);
      const uint64_t local = le16(42) | uint64_t{le16(44)} << 16;
      std::string name(nameLength, '\0');
      // The entries lie within the directory.
      if (pos + 46 + nameLength > archive.directoryEnd ||
          !view.Read(pos + 46, name.data(), nameLength))
        return false;
      if (local != 0xFFFFFFFFu) {
        if (local >= archive.directory - start || !view.Equals(start + local, "PK\3\4"))
          return false;
        if (name == "mimetype") {
          uint16_t localName = 0, localExtra = 0;
          if (!view.Le16(start + local + 26, &localName) ||
              !view.Le16(start + local + 28, &localExtra))
            return false;
          *mimetypeData = start + local + 30 + localName + localExtra;
        }
      }
      names->push_back(std::move(name));
      pos += 46 + uint64_t{nameLength} + extraLength + commentLength;
    }
    return true;
  }

  static std::string Extension(DataView& view, const std::vector<std::string>& names,
                               uint64_t mimetypeData) {
    auto has = [&](const char* n) { return std::find(names.begin(), names.end(), n) != names.end(); };
    if (mimetypeData) {
      char text[64] = {};
      const std::string_view prefix = "application/vnd.oasis.opendocument.";
      if (view.Read(mimetypeData, text, prefix.size() + 12)) {
        std::string_view t(text, sizeof(text));
        if (t.substr(0, prefix.size()) == prefix) {
          t.remove_prefix(prefix.size());
          if (t.substr(0, 12) == "presentation") return "odp";
          if (t.substr(0, 11) == "spreadsheet") return "ods";
          if (t.substr(0, 4) == "text") return "odt";
        }
      }
    }
    if (has("[Content_Types].xml")) {
      if (has("word/document.xml")) return "docx";
      if (has("xl/workbook.xml")) return "xlsx";
      if (has("ppt/presentation.xml")) return "pptx";
    }
    return "zip";
  }
};

}  // namespace

std::unique_ptr<Recogniser> MakeZipRecogniser() { return std::make_unique<ZipRecogniser>(); }

}  // namespace wendmoor
