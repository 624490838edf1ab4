// RTF: text whose groups are matched brace by brace; the file ends with the
// brace that closes the outermost group (and the line end after it).
//
// One walk of the braces serves every start of the scan: a start met by the
// walk at a sector boundary waits on the walk's stack for its closing brace,
// so the text after many starts is read once. The starts and what was found
// of them are held as runs, so a run of sectors that each open a group costs
// no more memory than one. A start the walk cannot take on (inside another's
// binary data) is walked on its own.
#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <iterator>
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

// Starts a fixed distance apart whose depths grow by a fixed step: the
// starts of a run of sectors that each open a group are held in one.
struct Run {
  uint64_t start;  // the first
  uint64_t depth;  // for a waiting start: the walk's depth before its brace
  uint64_t count = 1;
  uint64_t startStep = 0;
  uint64_t depthStep = 0;
  uint64_t Start(uint64_t i) const { return start + i * startStep; }
  uint64_t Depth(uint64_t i) const { return depth + i * depthStep; }
  uint64_t LastStart() const { return Start(count - 1); }
  uint64_t LastDepth() const { return Depth(count - 1); }
  bool Holds(uint64_t s) const {
    if (s < start || s > LastStart()) return false;
    return count == 1 || (s - start) % startStep == 0;
  }
};

// Runs in the order of their starts, the later joined to the last when
// they go on with its steps.
class Runs {
 public:
  bool empty() const { return runs_.empty(); }
  size_t size() const { return runs_.size(); }
  const Run& front() const { return runs_.front(); }
  const Run& back() const { return runs_.back(); }
  const std::deque<Run>& all() const { return runs_; }

  void Append(uint64_t start, uint64_t depth) {
    if (!runs_.empty()) {
      Run& last = runs_.back();
      if (last.count == 1 && start > last.start && depth >= last.depth) {
        last.startStep = start - last.start;
        last.depthStep = depth - last.depth;
        last.count = 2;
        return;
      }
      if (last.count > 1 && start == last.Start(last.count) && depth == last.Depth(last.count)) {
        ++last.count;
        return;
      }
    }
    runs_.push_back({start, depth});
  }
  void Append(const Run& run) {
    if (run.count > 1 && !runs_.empty()) {
      Run& last = runs_.back();
      if (last.count > 1 && last.startStep == run.startStep && last.depthStep == run.depthStep &&
          last.Start(last.count) == run.start && last.Depth(last.count) == run.depth) {
        last.count += run.count;
        return;
      }
    }
    if (run.count == 1) Append(run.start, run.depth);
    else runs_.push_back(run);
  }
  void PopBack() {
    if (--runs_.back().count == 0) runs_.pop_back();
  }
  void PopFront() {
    Run& first = runs_.front();
    first.start += first.startStep;
    first.depth += first.depthStep;
    if (--first.count == 0) runs_.pop_front();
  }
  // Forgets the starts before |start|.
  void Forget(uint64_t start) {
    while (!runs_.empty() && runs_.front().start < start) {
      const Run& first = runs_.front();
      if (first.LastStart() < start) {
        runs_.pop_front();
        continue;
      }
      PopFront();
    }
  }
  bool Holds(uint64_t start) const {
    auto it = std::upper_bound(runs_.begin(), runs_.end(), start,
                               [](uint64_t s, const Run& r) { return s < r.start; });
    return it != runs_.begin() && std::prev(it)->Holds(start);
  }
  void clear() { runs_.clear(); }

 private:
  std::deque<Run> runs_;
};

// The walk shared by the starts of one scan.
struct RtfScan : ScanState {
  uint64_t lastStart = 0;
  // Whether a walk is under way: |pos| is the next byte it reads.
  bool walking = false;
  uint64_t pos = 0;
  uint64_t depth = 0;
  bool escaped = false;
  // The next sector boundary the walk looks at for a start.
  uint64_t nextSector = 0;
  // Starts waiting for their closing brace, by depth (and so by start).
  Runs stack;
  // The starts ahead of the scan found to be whole files, and their lengths;
  // and those found not to be.
  std::map<uint64_t, uint64_t> found;
  Runs failed;

  bool Decided(uint64_t start) const { return found.count(start) || failed.Holds(start); }
  void FailAll() {
    for (Run run : stack.all()) {
      run.depth = run.depthStep = 0;
      failed.Append(run);
    }
    stack.clear();
    walking = false;
  }
  // Forgets what was found before |start|.
  void Forget(uint64_t start) {
    found.erase(found.begin(), found.lower_bound(start));
    failed.Forget(start);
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
    scan.Forget(start);
    if (!view.Equals(start, kMagic)) return Alone(view, start);
    // The walk under way goes on to the start, which waits on it from there.
    while (scan.walking && scan.pos <= start && !scan.Decided(start)) Step(view, &scan);
    if (!scan.Decided(start) && !scan.stack.Holds(start)) {
      if (scan.walking) return Alone(view, start);
      scan.walking = true;
      scan.pos = start;
      scan.depth = 0;
      scan.escaped = false;
      scan.nextSector = start;
    }
    while (scan.walking && !scan.Decided(start)) Step(view, &scan);
    const auto it = scan.found.find(start);
    if (it == scan.found.end()) return std::nullopt;
    return Carved{it->second, "rtf"};
  }

 private:
  // Walks on to the next sector boundary or event.
  static void Step(DataView& view, RtfScan* scan) {
    if (!scan->stack.empty() && view.Limit(scan->stack.front().start) <= scan->pos) {
      // Starts whose size cap the walk has reached.
      while (!scan->stack.empty() && view.Limit(scan->stack.front().start) <= scan->pos) {
        scan->failed.Append(scan->stack.front().start, 0);
        scan->stack.PopFront();
      }
      if (scan->stack.empty()) scan->walking = false;
      return;
    }
    if (scan->pos >= scan->nextSector) {
      // A start at this boundary waits on the walk. Its brace read as
      // escaped, the walk goes on from there as the start's own would, a
      // group deeper: the start ends where the walk's depth falls below
      // what it is now.
      const uint64_t sector = (scan->pos + kSectorSize - 1) / kSectorSize * kSectorSize;
      if (sector == scan->pos && view.Equals(scan->pos, kMagic) && !scan->Decided(scan->pos) &&
          (!scan->escaped || scan->depth > 0))
        scan->stack.Append(scan->pos, scan->escaped ? scan->depth - 1 : scan->depth);
      scan->nextSector = sector == scan->pos ? sector + kSectorSize : sector;
      if (scan->stack.empty()) {
        scan->walking = false;
        return;
      }
    }
    uint64_t until = std::min(scan->nextSector, view.Limit(scan->stack.front().start));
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
        if (scan->stack.back().LastDepth() == scan->depth) {
          const uint64_t end = scan->pos + i + 1;
          while (!scan->stack.empty() && scan->stack.back().LastDepth() == scan->depth) {
            const uint64_t s = scan->stack.back().LastStart();
            scan->found[s] = LineEnd(view, end, view.Limit(s)) - s;
            scan->stack.PopBack();
          }
          scan->pos = end;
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

size_t RtfStartsHeld(DataView& view, const Recogniser* rtf) {
  const RtfScan& scan = view.State<RtfScan>(rtf);
  return scan.stack.size() + scan.failed.size() + scan.found.size();
}

}  // namespace wendmoor
