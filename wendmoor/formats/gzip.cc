// GZIP: the header, the deflate stream inflated to its end, and the trailer's
// CRC-32 and length checked against what it inflated to.
//
// Walks from different starts that reach the same block boundary read the
// same blocks after it; what those blocks inflate to differs only where they
// copy from before the boundary. So the inflater starts afresh at the first
// boundary of each 4 KiB of the stream, and where nothing after such a
// boundary copies from before it, what follows it (where the stream ends and
// the CRC and length of what it inflates to, or that it ends in no stream)
// is kept for the scan: a later walk that steps on that boundary stops there
// and combines its own CRC and length with the kept ones. A copy reaches at
// most 32 KiB of output back, so a piece that copies from before it leaves
// what follows the boundaries further back than that to be kept.
#include <zlib.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "wendmoor/carver/recogniser.h"

namespace wendmoor {
namespace {

constexpr uint64_t kMaxNameLength = 4096;
constexpr uint64_t kBlock = 4096;
constexpr size_t kHistory = 32768;
constexpr size_t kOut = 1u << 16;

// What the stream from a block boundary on comes to: the end of the deflate
// stream (kNoEnd: none), and the CRC-32 and length of what it inflates to.
struct Outcome {
  static constexpr uint64_t kNoEnd = ~uint64_t{0};
  uint64_t end = kNoEnd;
  uint32_t crc = 0;
  uint64_t length = 0;
};

// The outcomes of the block boundaries (by bit) that nothing after copies
// from before, ahead of the scan.
class Boundaries : public ScanState {
 public:
  static constexpr size_t kMaxKept = size_t{1} << 20;
  void Forget(uint64_t start) { known_.erase(known_.begin(), known_.lower_bound(start * 8)); }
  const Outcome* Find(uint64_t bit) const {
    const auto it = known_.find(bit);
    return it == known_.end() ? nullptr : &it->second;
  }
  void Keep(uint64_t bit, const Outcome& outcome) {
    if (known_.size() < kMaxKept) known_.emplace(bit, outcome);
  }

 private:
  std::map<uint64_t, Outcome> known_;
};

// One walk of a deflate stream, in pieces that each begin at a block
// boundary; each piece is inflated without what came before unless it
// copies from there.
class Inflation {
 public:
  Inflation(DataView& view, Boundaries* known, uint64_t limit)
      : view_(view), known_(known), limit_(limit), out_(new uint8_t[kOut]) {}
  ~Inflation() {
    if (open_) inflateEnd(&z_);
  }

  // The stream at |from| inflated to its end: the end and what it came to.
  std::optional<Outcome> Run(uint64_t from) {
    if (inflateInit2(&z_, -15) != Z_OK) return std::nullopt;
    open_ = true;
    if (const Outcome* kept = known_->Find(from * 8)) return *kept;
    pieces_.push_back({from * 8, 0, 0, 0, 0});
    if (!Restart(false)) return Finish(Outcome{}, false);
    uint64_t block = from / kBlock;
    for (;;) {
      if (z_.avail_in == 0 && !Feed()) return Finish(Outcome{}, AtVolumeEnd());
      z_.next_out = out_.get();
      z_.avail_out = kOut;
      const int result = inflate(&z_, Z_BLOCK);
      // What it inflates to is work too: a few bytes may copy a long way.
      view_.Spend(kOut - z_.avail_out);
      Produced(kOut - z_.avail_out);
      if (result == Z_STREAM_END) return Finish(Outcome{In(), 0, 0}, true);
      if (result == Z_DATA_ERROR) {
        // A piece inflated on its own fails where it copies from before its
        // start, or where its bytes are no deflate stream. Read it again
        // with what came before: where it fails once more, it fails with any
        // history when that is a whole 32 KiB (no copy reaches further).
        if (pieces_.size() == 1) return Finish(Outcome{}, false);
        if (restarted_) return Finish(Outcome{}, before_.size() == kHistory);
        CopiesFromBefore();
        if (!Restart(true)) return Finish(Outcome{}, false);
        continue;
      }
      if (result != Z_OK && !(result == Z_BUF_ERROR && z_.avail_in == 0))
        return Finish(Outcome{}, false);
      const int bits = z_.data_type & 63;
      if (!(z_.data_type & 128) || (z_.data_type & 64) || bits >= 8) continue;
      const uint64_t bit = In() * 8 - static_cast<uint64_t>(bits);
      if (const Outcome* kept = known_->Find(bit)) return Finish(*kept, true);
      if (bit / 8 / kBlock == block) continue;
      block = bit / 8 / kBlock;
      const size_t keep = std::min(history_.size(), kHistory);
      before_.assign(history_.end() - static_cast<ptrdiff_t>(keep), history_.end());
      const Piece& last = pieces_.back();
      pieces_.push_back({bit, 0, 0, last.output + last.length, pieces_.size()});
      if (!Restart(false)) return Finish(Outcome{}, false);
    }
  }

 private:
  struct Piece {
    uint64_t bit;
    uint32_t crc;
    uint64_t length;
    // The walk's output before the piece.
    uint64_t output;
    // The first piece it may copy from (itself when it copies from none
    // before it).
    size_t reach;
  };

  // The last piece copies from before it: from at most the 32 KiB of output
  // before it, so from the piece that holds the first of them on.
  void CopiesFromBefore() {
    Piece& piece = pieces_.back();
    const uint64_t from = piece.output > kHistory ? piece.output - kHistory : 0;
    const auto holder = std::upper_bound(
        pieces_.begin(), pieces_.end(), from,
        [](uint64_t at, const Piece& p) { return at < p.output; });
    piece.reach = static_cast<size_t>(holder - pieces_.begin()) - 1;
  }

  uint64_t In() const { return chunkStart_ + static_cast<uint64_t>(z_.next_in - chunk_); }
  bool AtVolumeEnd() const { return In() >= view_.size() && limit_ == view_.size(); }

  bool Feed() {
    const uint64_t at = In();
    if (at >= limit_) return false;
    const uint8_t* data = nullptr;
    const size_t want = static_cast<size_t>(std::min<uint64_t>(limit_ - at, 1u << 20));
    const size_t n = view_.Peek(at, want, &data);
    if (n == 0) return false;
    chunkStart_ = at;
    chunk_ = data;
    z_.next_in = const_cast<Bytef*>(data);
    z_.avail_in = static_cast<uInt>(n);
    return true;
  }

  void Produced(size_t n) {
    if (n == 0) return;
    Piece& piece = pieces_.back();
    piece.crc = static_cast<uint32_t>(crc32(piece.crc, out_.get(), static_cast<uInt>(n)));
    piece.length += n;
    history_.insert(history_.end(), out_.get(), out_.get() + n);
    if (history_.size() > 2 * kHistory)
      history_.erase(history_.begin(), history_.end() - static_cast<ptrdiff_t>(kHistory));
  }

  // Inflates the last piece from its start, with what came before it when
  // |withHistory|.
  bool Restart(bool withHistory) {
    Piece& piece = pieces_.back();
    piece.crc = 0;
    piece.length = 0;
    restarted_ = withHistory;
    if (inflateReset(&z_) != Z_OK) return false;
    if (withHistory) {
      history_ = before_;
      if (!before_.empty() &&
          inflateSetDictionary(&z_, before_.data(), static_cast<uInt>(before_.size())) != Z_OK)
        return false;
    }
    uint64_t at = piece.bit / 8;
    if (const int used = static_cast<int>(piece.bit % 8)) {
      uint8_t b = 0;
      if (!view_.U8(at, &b) || inflatePrime(&z_, 8 - used, b >> used) != Z_OK) return false;
      ++at;
    }
    chunkStart_ = at;
    chunk_ = nullptr;
    z_.next_in = nullptr;
    z_.avail_in = 0;
    return true;
  }

  // The walk ends with |tail| after its pieces; the outcome from each piece
  // on that no copy reaches back before is kept when |holds| (it came from
  // the bytes alone, not the size cap or a stop).
  std::optional<Outcome> Finish(Outcome tail, bool holds) {
    holds = holds && !view_.Stopped();
    // The first piece that a piece from here on copies from.
    size_t reach = pieces_.size();
    for (size_t i = pieces_.size(); i-- > 0;) {
      if (tail.end != Outcome::kNoEnd) {
        tail.crc = static_cast<uint32_t>(
            crc32_combine(pieces_[i].crc, tail.crc, static_cast<z_off_t>(tail.length)));
        tail.length += pieces_[i].length;
      }
      reach = std::min(reach, pieces_[i].reach);
      if (holds && reach >= i) known_->Keep(pieces_[i].bit, tail);
    }
    if (tail.end == Outcome::kNoEnd) return std::nullopt;
    return tail;
  }

  DataView& view_;
  Boundaries* known_;
  uint64_t limit_;
  z_stream z_{};
  bool open_ = false;
  std::unique_ptr<uint8_t[]> out_;
  uint64_t chunkStart_ = 0;
  const uint8_t* chunk_ = nullptr;
  std::vector<Piece> pieces_;
  // Whether the last piece was inflated with what came before it.
  bool restarted_ = false;
  // The last output, and the last 32 KiB before the last piece.
  std::vector<uint8_t> history_;
  std::vector<uint8_t> before_;
};

class GzipRecogniser : public Recogniser {
 public:
  std::string_view FirstBytes() const override { return "\x1F"; }

  bool Matches(const uint8_t* h, size_t n) const override {
    return n >= 10 && h[0] == 0x1F && h[1] == 0x8B && h[2] == 8 && (h[3] & 0xE0) == 0;
  }

  std::optional<Carved> Measure(DataView& view, uint64_t start) const override {
    const uint64_t limit = view.Limit(start);
    uint8_t flags = 0;
    if (!view.U8(start + 3, &flags)) return std::nullopt;
    uint64_t pos = start + 10;
    if (flags & 4) {
      uint16_t extra = 0;
      if (!view.Le16(pos, &extra)) return std::nullopt;
      pos += 2 + extra;
    }
    for (uint8_t bit : {8, 16}) {
      if (!(flags & bit)) continue;
      const uint64_t zero = view.Find(pos, std::min(limit, pos + kMaxNameLength),
                                      std::string_view("\0", 1));
      if (zero >= std::min(limit, pos + kMaxNameLength)) return std::nullopt;
      pos = zero + 1;
    }
    if (flags & 2) pos += 2;
    if (pos >= limit) return std::nullopt;

    Boundaries& known = view.State<Boundaries>(this);
    known.Forget(start);
    const auto stream = Inflation(view, &known, limit).Run(pos);
    if (!stream) return std::nullopt;
    const uint64_t end = stream->end;
    uint32_t storedCrc = 0, storedSize = 0;
    if (end > limit || limit - end < 8 || !view.Le32(end, &storedCrc) ||
        !view.Le32(end + 4, &storedSize) || storedCrc != stream->crc ||
        storedSize != static_cast<uint32_t>(stream->length))
      return std::nullopt;
    return Carved{end + 8 - start, "gz"};
  }
};

}  // namespace

std::unique_ptr<Recogniser> MakeGzipRecogniser() { return std::make_unique<GzipRecogniser>(); }

}  // namespace wendmoor
