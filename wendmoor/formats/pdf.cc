// PDF: the end is the %%EOF whose startxref points at a cross-reference
// section of this file and after which no incremental update follows.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "wendmoor/carver/recogniser.h"

namespace wendmoor {
namespace {

bool IsSpace(uint8_t c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t' || c == '\f'; }

class PdfRecogniser : public Recogniser {
 public:
  std::string_view FirstBytes() const override { return "%"; }

  bool Matches(const uint8_t* h, size_t n) const override {
    return n >= 8 && std::memcmp(h, "%PDF-", 5) == 0 && (h[5] == '1' || h[5] == '2') &&
           h[6] == '.' && std::isdigit(h[7]);
  }

  std::optional<Carved> Measure(DataView& view, uint64_t start) const override {
    const uint64_t limit = view.Limit(start);
    uint64_t pos = start + 8;
    for (;;) {
      const uint64_t eof = view.Find(pos, limit, "%%EOF");
      if (eof >= limit) return std::nullopt;
      uint64_t after = eof + 5;
      uint8_t c = 0;
      if (after < limit && view.U8(after, &c) && c == '\r') ++after;
      if (after < limit && view.U8(after, &c) && c == '\n') ++after;
      pos = after;
      if (!PointsAtXref(view, start, eof)) continue;
      if (UpdateFollows(view, after, limit)) continue;
      return Carved{after - start, "pdf"};
    }
  }

 private:
  // Whether "startxref N" just before |eof| names a cross-reference table or
  // stream at N bytes from the file's start.
  static bool PointsAtXref(DataView& view, uint64_t start, uint64_t eof) {
    const uint64_t from = std::max(start, eof >= 64 ? eof - 64 : 0);
    std::string tail(static_cast<size_t>(eof - from), '\0');
    if (!view.Read(from, tail.data(), tail.size())) return false;
    const size_t at = tail.rfind("startxref");
    if (at == std::string::npos) return false;
    size_t i = at + 9;
    while (i < tail.size() && IsSpace(static_cast<uint8_t>(tail[i]))) ++i;
    uint64_t offset = 0;
    size_t digits = 0;
    while (i < tail.size() && std::isdigit(static_cast<unsigned char>(tail[i])) && digits < 19) {
      offset = offset * 10 + static_cast<uint64_t>(tail[i++] - '0');
      ++digits;
    }
    if (digits == 0 || offset >= eof - start) return false;
    if (view.Equals(start + offset, "xref")) return true;
    return IsObjectStart(view, start + offset, eof);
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
