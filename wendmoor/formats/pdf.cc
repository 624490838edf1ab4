// PDF: the end is the %%EOF whose startxref points at a cross-reference
// table or stream of this file (parsed, not only named) and after which no
// incremental update follows. One search for %%EOF serves every start of the
// scan; the startxref before each is read once.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <deque>
#include <optional>
#include <string>

#include "wendmoor/carver/forward_search.h"
#include "wendmoor/carver/recogniser.h"

namespace wendmoor {
namespace {

bool IsSpace(uint8_t c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t' || c == '\f'; }

// The search runs at least this far ahead of the last start.
constexpr uint64_t kSearchStride = 4u << 20;
// Ends kept ahead of the scan; past them a start finds no end.
constexpr size_t kMaxEnds = 1u << 20;
// The startxref keyword and its number lie this close before %%EOF.
constexpr uint64_t kTail = 64;

struct End {
  uint64_t eof;
  uint64_t xref;  // as the startxref before it names it
};

// The %%EOF places ahead that a startxref comes before.
struct PdfScan : ScanState {
  ForwardSearch eofs{"%%EOF"};
  uint64_t lastStart = 0;
  std::deque<End> ends;
};

class PdfRecogniser : public Recogniser {
 public:
  std::string_view FirstBytes() const override { return "%"; }

  bool Matches(const uint8_t* h, size_t n) const override {
    return n >= 8 && std::memcmp(h, "%PDF-", 5) == 0 && (h[5] == '1' || h[5] == '2') &&
           h[6] == '.' && std::isdigit(h[7]);
  }

  std::optional<Carved> Measure(DataView& view, uint64_t start) const override {
    PdfScan& scan = view.State<PdfScan>(this);
    if (start < scan.lastStart) scan = PdfScan();
    scan.lastStart = start;
    const uint64_t first = start + 8;
    while (!scan.ends.empty() && scan.ends.front().eof < first) scan.ends.pop_front();
    scan.eofs.SkipTo(first);
    const uint64_t limit = view.Limit(start);
    if (scan.eofs.reached() < limit) {
      const uint64_t to =
          std::min(view.size(), std::max(limit, scan.eofs.reached() + kSearchStride));
      while (scan.ends.size() < kMaxEnds) {
        const uint64_t eof = scan.eofs.Next(view, to);
        if (eof >= to) break;
        const uint64_t from = eof >= kTail ? eof - kTail : 0;
        if (auto xref = NamedXref(view, from, eof)) scan.ends.push_back({eof, *xref});
      }
    }
    for (const End& end : scan.ends) {
      if (end.eof + 5 > limit) break;
      // Near the start the startxref must lie after it.
      std::optional<uint64_t> xref = end.xref;
      if (end.eof < start + kTail) xref = NamedXref(view, start, end.eof);
      if (!xref || !IsXref(view, start, *xref, end.eof)) continue;
      uint64_t after = end.eof + 5;
      uint8_t c = 0;
      if (after < limit && view.U8(after, &c) && c == '\r') ++after;
      if (after < limit && view.U8(after, &c) && c == '\n') ++after;
      if (UpdateFollows(view, after, limit)) continue;
      return Carved{after - start, "pdf"};
    }
    return std::nullopt;
  }

 private:
  // The N of "startxref N" in [from, eof), or nothing.
  static std::optional<uint64_t> NamedXref(DataView& view, uint64_t from, uint64_t eof) {
    std::string tail(static_cast<size_t>(eof - from), '\0');
    if (!view.Read(from, tail.data(), tail.size())) return std::nullopt;
    const size_t at = tail.rfind("startxref");
    if (at == std::string::npos) return std::nullopt;
    size_t i = at + 9;
    while (i < tail.size() && IsSpace(static_cast<uint8_t>(tail[i]))) ++i;
    uint64_t offset = 0;
    size_t digits = 0;
    while (i < tail.size() && std::isdigit(static_cast<unsigned char>(tail[i])) && digits < 19) {
      offset = offset * 10 + static_cast<uint64_t>(tail[i++] - '0');
      ++digits;
    }
    if (digits == 0) return std::nullopt;
    return offset;
  }

  // Whether a cross-reference table or stream lies |offset| bytes from the
  // file's start, before |eof|.
  static bool IsXref(DataView& view, uint64_t start, uint64_t offset, uint64_t eof) {
    if (offset >= eof - start) return false;
    if (view.Equals(start + offset, "xref")) return IsXrefTable(view, start, start + offset, eof);
    return IsXrefStream(view, start + offset, eof);
  }

  // Reads an unsigned decimal number at |*at| (at most 10 digits).
  static bool Number(DataView& view, uint64_t* at, uint64_t limit, uint64_t* value) {
    *value = 0;
    int digits = 0;
    uint8_t c = 0;
    while (*at < limit && digits < 11 && view.U8(*at, &c) && std::isdigit(c)) {
      *value = *value * 10 + (c - '0');
      ++*at;
      ++digits;
    }
    return digits > 0 && digits <= 10;
  }

  static void SkipSpace(DataView& view, uint64_t* at, uint64_t limit) {
    uint8_t c = 0;
    for (int i = 0; i < 64 && *at < limit && view.U8(*at, &c) && IsSpace(c); ++i) ++*at;
  }

  // "xref", subsections of "first count" and 20-byte entries
  // ("oooooooooo ggggg n" and a two-byte end of line) whose offsets lie in
  // the file, then "trailer" and a dictionary.
  static bool IsXrefTable(DataView& view, uint64_t start, uint64_t at, uint64_t eof) {
    at += 4;
    bool any = false;
    for (;;) {
      SkipSpace(view, &at, eof);
      if (view.Equals(at, "trailer")) break;
      uint64_t first = 0, count = 0;
      if (!Number(view, &at, eof, &first) || !view.Equals(at, " ")) return false;
      while (at < eof && view.Equals(at, " ")) ++at;
      if (!Number(view, &at, eof, &count)) return false;
      SkipSpace(view, &at, eof);
      if (count > (eof - at) / 20) return false;
      for (uint64_t i = 0; i < count; ++i, at += 20) {
        uint8_t e[20];
        if (!view.Read(at, e, sizeof(e))) return false;
        for (int k : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15})
          if (!std::isdigit(e[k])) return false;
        if (e[10] != ' ' || e[16] != ' ' || (e[17] != 'n' && e[17] != 'f') || !IsSpace(e[18]) ||
            !IsSpace(e[19]))
          return false;
        uint64_t offset = 0;
        for (int k = 0; k < 10; ++k) offset = offset * 10 + (e[k] - '0');
        if (e[17] == 'n' && offset >= eof - start) return false;
      }
      any = true;
    }
    if (!any) return false;
    at += 7;
    SkipSpace(view, &at, eof);
    return view.Equals(at, "<<");
  }

  // "N G obj" whose dictionary names the type /XRef before its stream.
  static bool IsXrefStream(DataView& view, uint64_t at, uint64_t eof) {
    if (!IsObjectStart(view, at, eof)) return false;
    const uint64_t to = std::min(eof, at + 1024);
    const uint64_t stream = view.Find(at, to, "stream");
    if (stream >= to) return false;
    std::string dictionary(static_cast<size_t>(stream - at), '\0');
    if (!view.Read(at, dictionary.data(), dictionary.size())) return false;
    const size_t open = dictionary.find("<<");
    const size_t type = dictionary.find("/Type");
    if (open == std::string::npos || type == std::string::npos || type < open) return false;
    size_t i = type + 5;
    while (i < dictionary.size() && IsSpace(static_cast<uint8_t>(dictionary[i]))) ++i;
    return dictionary.compare(i, 5, "/XRef") == 0;
  }

  // "N G obj" at |at|.
  static bool IsObjectStart(DataView& view, uint64_t at, uint64_t limit) {
    uint8_t b[32];
    const size_t n = static_cast<size_t>(std::min<uint64_t>(sizeof(b), limit - at));
    if (n < 7 || !view.Read(at, b, n)) return false;
    size_t i = 0;
    for (int number = 0; number < 2; ++number) {
      const size_t first = i;
      while (i < n && std::isdigit(b[i])) ++i;
      if (i == first || i >= n || b[i] != ' ') return false;
      while (i < n && b[i] == ' ') ++i;
    }
    return n - i >= 3 && std::memcmp(b + i, "obj", 3) == 0;
  }

  // Whether an incremental update (objects or a table) starts after |at|.
  static bool UpdateFollows(DataView& view, uint64_t at, uint64_t limit) {
    uint8_t c = 0;
    for (int i = 0; i < 64 && at < limit && view.U8(at, &c) && IsSpace(c); ++i) ++at;
    if (at >= limit) return false;
    return view.Equals(at, "xref") || IsObjectStart(view, at, limit);
  }
};

}  // namespace

std::unique_ptr<Recogniser> MakePdfRecogniser() { return std::make_unique<PdfRecogniser>(); }

}  // namespace wendmoor
