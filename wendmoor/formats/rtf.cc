// RTF: text whose groups are matched brace by brace; the file ends with the
// brace that closes the outermost group (and the line end after it).
//
// One walk of the braces serves every start of the scan: a start met by the
// walk at a sector boundary waits on the walk's stack for its closing brace,
// so the text after many starts is read once. A start the walk cannot take
// on (escaped, or inside another's binary data) is walked on its own.
#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <map>
#include <optional>

#include "wendmoor/carver/recogniser.h"

namespace wendmoor {
namespace {

constexpr char kMagic[] = "{\\rtf1";

bool IsBadControl(uint8_t c) { return c < 0x20 && c != '\r' && c != '\n' && c != '\t'; }

// The bytes that end plain text: braces, backslash and bad controls.
const std::array<bool, 256> kSpecial = [] {
  std::array<bool, 256> table{};
  for (int c = 0; c < 256; ++c)
    table[c] = IsBadControl(static_cast<uint8_t>(c)) || c == '\\' || c == '{' || c == '}';
  return table;
}();

// The first byte at or after |i| that is not plain text, or |n|: eight bytes
// at a time while none of them can be one.
size_t PlainText(const uint8_t* data, size_t i, size_t n) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHighs = 0x8080808080808080ull;
  auto anyZero = [](uint64_t v) { return (v - kOnes) & ~v & kHighs; };
  while (i < n) {
    for (; i + 8 <= n; i += 8) {
      uint64_t x;
      std::memcpy(&x, data + i, 8);
      const uint64_t below = (x - 0x20 * kOnes) & ~x & kHighs;  // a byte below 0x20
      if (below | anyZero(x ^ ('{' * kOnes)) | anyZero(x ^ ('}' * kOnes)) |
          anyZero(x ^ ('\\' * kOnes)))
        break;
    }
    // The word that may hold one (line ends look alike), byte by byte.
    for (const size_t stop = std::min(n, i + 8); i < stop; ++i)
      if (kSpecial[data[i]]) return i;
  }
  return n;
}

uint64_t LineEnd(DataView& view, uint64_t at, uint64_t limit) {
  uint8_t c = 0;
  if (at < limit && view.U8(at, &c) && c == '\r') ++at;
  if (at < limit && view.U8(at, &c) && c == '\n') ++at;
  return at;
}

// After "\" at |at| - 1 with "bin" at |at|: the place after its count (and
// the space that may end it), and the count of binary bytes that follow.
bool BinaryData(DataView& view, uint64_t at, uint64_t* after, uint64_t* count) {
  if (!view.Equals(at, "bin")) return false;
  uint64_t j = at + 3;
  *count = 0;
  uint8_t c = 0;
  while (*count < kMaxFileSize && view.U8(j, &c) && c >= '0' && c <= '9') {
    *count = *count * 10 + (c - '0');
    ++j;
  }
  if (view.U8(j, &c) && c == ' ') ++j;
  *after = j;
  return true;
}

// The walk shared by the starts of one scan.
struct RtfScan : ScanState {
  struct Waiting {
    uint64_t start;
    uint64_t depth;  // the walk's depth before its opening brace
    uint64_t limit;
  };
  uint64_t lastStart = 0;
  // Whether a walk is under way: |pos| is the next byte it reads.
  bool walking = false;
  uint64_t pos = 0;
  uint64_t depth = 0;
  bool escaped = false;
  // The next sector boundary the walk looks at for a start.
  uint64_t nextSector = 0;
  // Starts waiting for their closing brace, by depth (and so by start).
  std::deque<Waiting> stack;
  // The lengths found (nothing: not a whole file), by start.
  std::map<uint64_t, std::optional<uint64_t>> found;

  bool Waits(uint64_t start) const {
    const auto it = std::lower_bound(stack.begin(), stack.end(), start,
                                     [](const Waiting& w, uint64_t s) { return w.start < s; });
    return it != stack.end() && it->start == start;
  }
  void FailAll() {
    for (const Waiting& w : stack) found[w.start] = std::nullopt;
    stack.clear();
    walking = false;
  }
};

class RtfRecogniser : public Recogniser {
 public:
  std::string_view FirstBytes() const override { return "{"; }

  bool Matches(const uint8_t* h, size_t n) const override {
    return n >= 6 && std::memcmp(h, kMagic, 6) == 0;
  }

  std::optional<Carved> Measure(DataView& view, uint64_t start) const override {
    RtfScan& scan = view.State<RtfScan>(this);
    if (start < scan.lastStart) scan = RtfScan();
    scan.lastStart = start;
    scan.found.erase(scan.found.begin(), scan.found.lower_bound(start));
    if (!view.Equals(start, kMagic)) return Alone(view, start);
    // The walk under way goes on to the start, which waits on it from there.
    while (scan.walking && scan.pos <= start && !scan.found.count(start)) Step(view, &scan);
    if (!scan.found.count(start) && !scan.Waits(start)) {
      if (scan.walking) return Alone(view, start);
      scan.walking = true;
      scan.pos = start;
      scan.depth = 0;
      scan.escaped = false;
      scan.nextSector = start;
    }
    while (scan.walking && !scan.found.count(start)) Step(view, &scan);
    const auto it = scan.found.find(start);
    if (it == scan.found.end() || !it->second) return std::nullopt;
    return Carved{*it->second, "rtf"};
  }

 private:
  // Walks on to the next sector boundary or event.
  static void Step(DataView& view, RtfScan* scan) {
    if (!scan->stack.empty() && scan->stack.front().limit <= scan->pos) {
      // Starts whose size cap the walk has reached.
      while (!scan->stack.empty() && scan->stack.front().limit <= scan->pos) {
        scan->found[scan->stack.front().start] = std::nullopt;
        scan->stack.pop_front();
      }
      if (scan->stack.empty()) scan->walking = false;
      return;
    }
    if (scan->pos >= scan->nextSector) {
      // A start at this boundary waits on the walk when the walk reads its
      // brace as a brace.
      const uint64_t sector = (scan->pos + kSectorSize - 1) / kSectorSize * kSectorSize;
      if (sector == scan->pos && !scan->escaped && view.Equals(scan->pos, kMagic) &&
          !scan->found.count(scan->pos))
        scan->stack.push_back({scan->pos, scan->depth, view.Limit(scan->pos)});
      scan->nextSector = sector == scan->pos ? sector + kSectorSize : sector;
      if (scan->stack.empty()) {
        scan->walking = false;
        return;
      }
    }
    uint64_t until = std::min(scan->nextSector, scan->stack.front().limit);
    const uint8_t* data = nullptr;
    const size_t n = view.Peek(scan->pos, static_cast<size_t>(until - scan->pos), &data);
    if (n == 0) {
      scan->FailAll();
      return;
    }
    for (size_t i = 0; i < n; ++i) {
      if (!scan->escaped) {
        // Plain text goes by in a tight loop.
        i = PlainText(data, i, n);
        if (i == n) break;
      }
      const uint8_t c = data[i];
      if (IsBadControl(c)) {
        scan->FailAll();
        return;
      }
      if (scan->escaped) {
        scan->escaped = false;
        uint64_t after = 0, count = 0;
        if (c == 'b' && BinaryData(view, scan->pos + i, &after, &count)) {
          // \binN: N bytes of binary data follow.
          scan->pos = after + count;
          return;
        }
        continue;
      }
      if (c == '\\') {
        scan->escaped = true;
      } else if (c == '{') {
        ++scan->depth;
      } else if (c == '}') {
        if (scan->depth == 0) {  // not reached while a start waits
          scan->FailAll();
          return;
        }
        --scan->depth;
        if (scan->stack.back().depth == scan->depth) {
          const RtfScan::Waiting w = scan->stack.back();
          scan->stack.pop_back();
          scan->found[w.start] = LineEnd(view, scan->pos + i + 1, w.limit) - w.start;
          scan->pos += i + 1;
          if (scan->stack.empty()) scan->walking = false;
          return;
        }
      }
    }
    scan->pos += n;
  }

  // The walk of one start on its own.
  static std::optional<Carved> Alone(DataView& view, uint64_t start) {
    const uint64_t limit = view.Limit(start);
    uint64_t depth = 0;
    uint64_t pos = start;
    bool escaped = false;
    while (pos < limit) {
      const uint8_t* data = nullptr;
      const size_t n = view.Peek(pos, static_cast<size_t>(limit - pos), &data);
      if (n == 0) return std::nullopt;
      for (size_t i = 0; i < n; ++i) {
        const uint8_t c = data[i];
        if (IsBadControl(c)) return std::nullopt;
        if (escaped) {
          escaped = false;
          uint64_t after = 0, count = 0;
          if (c == 'b' && BinaryData(view, pos + i, &after, &count)) {
            pos = after + count;
            goto next_piece;
          }
          continue;
        }
        if (c == '\\') {
          escaped = true;
        } else if (c == '{') {
          ++depth;
        } else if (c == '}') {
          if (depth == 0) return std::nullopt;
          if (--depth == 0) return Carved{LineEnd(view, pos + i + 1, limit) - start, "rtf"};
        }
      }
      pos += n;
    next_piece:;
    }
    return std::nullopt;
  }
};

}  // namespace

std::unique_ptr<Recogniser> MakeRtfRecogniser() { return std::make_unique<RtfRecogniser>(); }

}  // namespace wendmoor
