// RTF: text whose groups are matched brace by brace; the file ends with the
// brace that closes the outermost group (and the line end after it).
//
// One walk of the braces serves every start of the scan: a start met by the
// walk at a sector boundary waits on the walk's stack for its closing brace,
// so the text after many starts is read once. The starts and what was found
// of them are held as runs, so a run of sectors that each open a group costs
// no more memory than one. A start the walk cannot take on (inside another's
// binary data) has a walk of its own, joined to the other where they meet.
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
// The most walks held at once (those waiting ahead after binary data).
constexpr size_t kMostWalks = 4096;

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
  int64_t depth;   // for a waiting start: its walk's depth before its brace
  uint64_t count = 1;
  uint64_t startStep = 0;
  int64_t depthStep = 0;
  uint64_t Start(uint64_t i) const { return start + i * startStep; }
  int64_t Depth(uint64_t i) const { return depth + static_cast<int64_t>(i) * depthStep; }
  uint64_t LastStart() const { return Start(count - 1); }
  int64_t LastDepth() const { return Depth(count - 1); }
  bool Holds(uint64_t s) const {
    if (s < start || s > LastStart()) return false;
    return count == 1 || (s - start) % startStep == 0;
  }
};

// Runs in the order of their starts (and depths), the later joined to the
// last when they go on with its steps.
class Runs {
 public:
  bool empty() const { return runs_.empty(); }
  size_t size() const { return runs_.size(); }
  const Run& front() const { return runs_.front(); }
  const Run& back() const { return runs_.back(); }
  const std::deque<Run>& all() const { return runs_; }

  void Append(uint64_t start, int64_t depth) {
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

 private:
  std::deque<Run> runs_;
};

// Starts decided not to be files, as runs kept in the order of their starts
// whatever the order they are added in.
class StartSet {
 public:
  size_t size() const { return runs_.size(); }

  void Add(uint64_t start) {
    auto next = runs_.upper_bound(start);
    if (next != runs_.begin()) {
      Run& last = std::prev(next)->second;
      if (last.Holds(start)) return;
      if (start > last.LastStart() && (last.count == 1 || start == last.Start(last.count))) {
        if (last.count == 1) last.startStep = start - last.start;
        ++last.count;
        return;
      }
    }
    runs_.emplace(start, Run{start, 0});
  }
  bool Holds(uint64_t start) const {
    auto next = runs_.upper_bound(start);
    return next != runs_.begin() && std::prev(next)->second.Holds(start);
  }
  // Forgets the starts before |start|.
  void Forget(uint64_t start) {
    while (!runs_.empty() && runs_.begin()->first < start) {
      Run first = runs_.begin()->second;
      runs_.erase(runs_.begin());
      if (first.LastStart() < start) continue;
      const uint64_t skip = (start - first.start + first.startStep - 1) / first.startStep;
      first.start += skip * first.startStep;
      first.count -= skip;
      runs_.emplace(first.start, first);
    }
  }

 private:
  std::map<uint64_t, Run> runs_;
};

// One walk of the braces and the starts waiting on it for their closing
// brace, by depth (and so by start).
struct Walk {
  uint64_t pos = 0;  // the next byte it reads
  int64_t depth = 0;
  bool escaped = false;
  Runs stack;
};

// The walks of one scan, by place and state. Walks that reach the same place
// in the same state read alike from there on and are joined.
struct RtfScan : ScanState {
  using Key = std::pair<uint64_t, bool>;
  uint64_t lastStart = 0;
  std::multimap<Key, Walk> walks;
  // The next sector boundary to look at for a start: those before it have
  // been looked at once every walk had reached them.
  uint64_t nextSector = 0;
  // The starts ahead of the scan found to be whole files, and their lengths;
  // and those found not to be.
  std::map<uint64_t, uint64_t> found;
  StartSet failed;
  // The bytes the walks have read.
  uint64_t read = 0;

  bool Decided(uint64_t start) const { return found.count(start) || failed.Holds(start); }
  void Fail(const Walk& walk) {
    for (const Run& run : walk.stack.all())
      for (uint64_t i = 0; i < run.count; ++i) failed.Add(run.Start(i));
  }
  void Spawn(uint64_t start) {
    Walk walk;
    walk.pos = start;
    walk.stack.Append(start, 0);
    walks.emplace(Key{start, false}, std::move(walk));
  }
  // Puts |walk| back among the walks, joined to one in the same state when
  // their starts stay in order of both place and depth.
  void Insert(Walk walk) {
    const Key key{walk.pos, walk.escaped};
    for (auto [it, end] = walks.equal_range(key); it != end; ++it)
      if (Join(&it->second, &walk)) return;
    walks.emplace(key, std::move(walk));
  }
  static bool Join(Walk* into, Walk* other) {
    if (other->stack.front().start < into->stack.front().start) std::swap(*into, *other);
    const int64_t shift = into->depth - other->depth;
    if (other->stack.front().start <= into->stack.back().LastStart() ||
        other->stack.front().depth + shift < into->stack.back().LastDepth())
      return false;
    for (Run run : other->stack.all()) {
      run.depth += shift;
      into->stack.Append(run);
    }
    return true;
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
    if (start % kSectorSize != 0 || !view.Equals(start, kMagic)) return Alone(view, start);
    // The walks under way go on to the start, which waits on one of them from
    // there or is walked from itself; then on until it is decided.
    while (!scan.Decided(start)) {
      if (!scan.walks.empty()) {
        Step(view, &scan);
      } else if (start >= scan.nextSector) {
        scan.Spawn(start);
        scan.nextSector = start + kSectorSize;
      } else {
        break;
      }
    }
    const auto it = scan.found.find(start);
    if (it == scan.found.end()) return std::nullopt;
    return Carved{it->second, "rtf"};
  }

 private:
  // Takes the walk furthest behind on to the next sector boundary, the next
  // walk's place or an event.
  static void Step(DataView& view, RtfScan* scan) {
    auto first = scan->walks.begin();
    Walk& lead = first->second;
    if (scan->nextSector <= lead.pos) {
      // Every walk has reached the boundary. A start there waits on a walk
      // that stands on it: its brace read as escaped, the walk goes on from
      // there as the start's own would, a group deeper, so the start ends
      // where the walk's depth falls below what it is now. A start no walk
      // stands on (inside binary data) is walked from itself, on its own
      // once many walks wait ahead.
      const uint64_t sector = scan->nextSector;
      scan->nextSector += kSectorSize;
      if (view.Equals(sector, kMagic) && !scan->Decided(sector)) {
        if (sector == lead.pos) {
          lead.stack.Append(sector, lead.escaped ? lead.depth - 1 : lead.depth);
        } else if (scan->walks.size() < kMostWalks) {
          scan->Spawn(sector);
        } else if (const auto carved = Alone(view, sector)) {
          scan->found[sector] = carved->length;
        } else {
          scan->failed.Add(sector);
        }
      }
      return;
    }
    Walk walk = std::move(first->second);
    scan->walks.erase(first);
    uint64_t until = std::min(scan->nextSector, view.Limit(walk.stack.front().start));
    const auto next = scan->walks.upper_bound({walk.pos, true});
    if (next != scan->walks.end()) until = std::min(until, next->first.first);
    if (!Advance(view, scan, &walk, until)) return;
    // Starts whose size cap the walk has reached.
    while (!walk.stack.empty() && view.Limit(walk.stack.front().start) <= walk.pos) {
      scan->failed.Add(walk.stack.front().start);
      walk.stack.PopFront();
    }
    if (!walk.stack.empty()) scan->Insert(std::move(walk));
  }

  // Reads |walk| on to |until| or an event; false when it has ended.
  static bool Advance(DataView& view, RtfScan* scan, Walk* walk, uint64_t until) {
    const uint8_t* data = nullptr;
    const size_t n = view.Peek(walk->pos, static_cast<size_t>(until - walk->pos), &data);
    if (n == 0) {
      scan->Fail(*walk);
      return false;
    }
    scan->read += n;
    for (size_t i = 0; i < n; ++i) {
      if (!walk->escaped) {
        // Plain text goes by in a tight loop.
        i = PlainText(data, i, n);
        if (i == n) break;
      }
      const uint8_t c = data[i];
      if (IsBadControl(c)) {
        scan->Fail(*walk);
        return false;
      }
      if (walk->escaped) {
        walk->escaped = false;
        uint64_t after = 0, count = 0;
        if (c == 'b' && BinaryData(view, walk->pos + i, &after, &count)) {
          // \binN: N bytes of binary data follow.
          walk->pos = after + count;
          return true;
        }
        continue;
      }
      if (c == '\\') {
        walk->escaped = true;
      } else if (c == '{') {
        ++walk->depth;
      } else if (c == '}') {
        // Every start waiting is still inside its group: none waits deeper
        // than the walk is after this brace.
        --walk->depth;
        if (walk->stack.back().LastDepth() == walk->depth) {
          const uint64_t end = walk->pos + i + 1;
          while (!walk->stack.empty() && walk->stack.back().LastDepth() == walk->depth) {
            const uint64_t s = walk->stack.back().LastStart();
            scan->found[s] = LineEnd(view, end, view.Limit(s)) - s;
            walk->stack.PopBack();
          }
          walk->pos = end;
          return !walk->stack.empty();
        }
      }
    }
    walk->pos += n;
    return true;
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
  size_t held = scan.failed.size() + scan.found.size();
  for (const auto& [key, walk] : scan.walks) held += walk.stack.size();
  return held;
}

uint64_t RtfBytesWalked(DataView& view, const Recogniser* rtf) {
  return view.State<RtfScan>(rtf).read;
}

}  // namespace wendmoor
