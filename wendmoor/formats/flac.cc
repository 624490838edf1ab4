// FLAC: the metadata blocks, then every frame decoded far enough to find
// its end (subframes and their residuals), each checked by its CRC-8 header
// and CRC-16 footer, until the stream's sample count is reached.
#include <algorithm>
#include <cstring>

#include "wendmoor/carver/checksums.h"
#include "wendmoor/carver/recogniser.h"
#include "wendmoor/carver/walk_memo.h"

namespace wendmoor {
namespace {

// Bounds the work on a long run of tiny or empty blocks that never sets the last-block flag.
constexpr int kMaxMetadataBlocks = 1024;

// Reads bits, most significant first, from the view.
class BitReader {
 public:
  BitReader(DataView& view, uint64_t pos, uint64_t limit)
      : view_(view), next_(pos), limit_(limit) {}

  bool Bits(int n, uint32_t* out) {  // n <= 32
    // Without this case the shift below would be by 64, which is undefined.
    if (n == 0) {
      *out = 0;
      return true;
    }
    if (!Fill(n)) return false;
    *out = static_cast<uint32_t>(cache_ >> (64 - n));
    Drop(n);
    return true;
  }
  bool Skip(uint64_t n) {
    // Long skips empty the cache and then move by whole bytes. With 5 bits cached, skipping 1000
    // leaves 995: 124 bytes are jumped and the last 3 bits go through the loop below.
    if (n > static_cast<uint64_t>(count_) + 64) {
      // Whole bytes are passed over unread (the frame's CRC reads them).
      n -= static_cast<uint64_t>(count_);
      Drop(count_);
      const uint64_t bytes = n / 8;
      if (bytes > limit_ - next_) return false;
      next_ += bytes;
      // Still inside the bytes last peeked, so the pointer just moves on; otherwise avail_ becomes
      // 0 and the next Fill peeks at the new place.
      if (bytes < avail_) {
        data_ += bytes;
        avail_ -= static_cast<size_t>(bytes);
      } else {
        avail_ = 0;
      }
      n %= 8;
    }
    while (n > 0) {
      const int step = static_cast<int>(std::min<uint64_t>(n, 32));
      uint32_t unused;
      if (!Bits(step, &unused)) return false;
      n -= step;
    }
    return true;
  }
  // Counts zero bits up to the next one bit, which is consumed too.
  bool Unary(uint32_t* zeros) {
    uint32_t count = 0;
    for (;;) {
      if (!Fill(1)) return false;
      // The mask keeps only the loaded bits. Fill(1) ensures count_ is at least 1, so the shift
      // stays below 64. For bits 0001 the count is 3 and four bits are dropped.
      const uint64_t visible = cache_ & (~uint64_t{0} << (64 - count_));
      if (visible) {
        const int lead = __builtin_clzll(visible);
        count += static_cast<uint32_t>(lead);
        Drop(lead + 1);
        *zeros = count;
        return true;
      }
      count += static_cast<uint32_t>(count_);
      Drop(count_);
      // Ends a run of zeros that no sensible residual would have, such as a blank area of the
      // volume.
      if (count > (1u << 20)) return false;
    }
  }
  // Bytes are loaded whole, so the remainder is what is left of the byte being read.
  void AlignToByte() { Drop(count_ % 8); }
  // Byte offset of the next unread bit (byte aligned).
  uint64_t Position() const { return next_ - static_cast<uint64_t>(count_ / 8); }

 private:
  bool Fill(int n) {
    while (count_ < n) {
      // Another byte fits only while at most 56 bits are held; beyond that the shift below would
      // be negative.
      if (count_ > 56) return false;
      if (avail_ == 0) {
        if (next_ >= limit_) return false;
        avail_ = view_.Peek(next_, static_cast<size_t>(limit_ - next_), &data_);
        if (avail_ == 0) return false;
      }
      cache_ |= uint64_t{*data_++} << (56 - count_);
      --avail_;
      ++next_;
      count_ += 8;
    }
    return true;
  }
  void Drop(int n) {
    cache_ = n >= 64 ? 0 : cache_ << n;
    count_ -= n;
  }

  DataView& view_;
  uint64_t next_;
  uint64_t limit_;
  const uint8_t* data_ = nullptr;
  size_t avail_ = 0;
  // The count_ unread bits sit at the top, the next one highest, with zeros below them. Fill and
  // Drop keep this, and next_ is the offset just after the last byte loaded.
  uint64_t cache_ = 0;
  int count_ = 0;
};

// Taken from the stream's first metadata block. A totalSamples of 0 means the length is not
// stated, and bitsPerSample serves frames that don't give their own.
struct StreamInfo {
  uint32_t sampleRate = 0;
  uint32_t bitsPerSample = 0;
  uint64_t totalSamples = 0;
};

bool SkipResidual(BitReader& bits, uint32_t blockSize, uint32_t order) {
  uint32_t method = 0, partitionOrder = 0;
  if (!bits.Bits(2, &method) || method > 1 || !bits.Bits(4, &partitionOrder)) return false;
  const int paramBits = method == 0 ? 4 : 5;
  const uint32_t escape = method == 0 ? 15 : 31;
  const uint32_t partitions = 1u << partitionOrder;
  if (blockSize % partitions != 0) return false;
  const uint32_t perPartition = blockSize / partitions;
  if (perPartition < order) return false;
  for (uint32_t p = 0; p < partitions; ++p) {
    // The first partition is short by the warm-up samples, which the subframe stores before the
    // residual. With 4096 samples, partition order 3 and predictor order 2 there are 8 partitions
    // of 512, and the first holds 510.
    const uint32_t samples = p == 0 ? perPartition - order : perPartition;
    uint32_t param = 0;
    if (!bits.Bits(paramBits, &param)) return false;
    if (param == escape) {
      uint32_t raw = 0;
      // An escaped partition stores its samples plainly at raw bits each; a width of 0 takes no
      // bits at all.
      if (!bits.Bits(5, &raw) || !bits.Skip(uint64_t{samples} * raw)) return false;
      continue;
    }
    for (uint32_t i = 0; i < samples; ++i) {
      uint32_t zeros = 0;
      // Each residual is a unary quotient followed by param low bits. Only its length matters
      // here, so the value is not put together.
      if (!bits.Unary(&zeros) || !bits.Skip(param)) return false;
    }
  }
  return true;
}

bool SkipSubframe(BitReader& bits, uint32_t blockSize, uint32_t bps) {
  uint32_t pad = 0, type = 0, wastedFlag = 0;
  if (!bits.Bits(1, &pad) || pad != 0 || !bits.Bits(6, &type) || !bits.Bits(1, &wastedFlag))
    return false;
  if (wastedFlag) {
    uint32_t k = 0;
    // The unary count is one less than the number of wasted bits, and at least one bit per sample
    // must remain.
    if (!bits.Unary(&k) || k + 1 >= bps) return false;
    bps -= k + 1;
  }
  // A constant subframe stores a single sample for the whole block, a verbatim one (type 1) all of
  // them.
  if (type == 0) return bits.Skip(bps);
  if (type == 1) return bits.Skip(uint64_t{blockSize} * bps);
  if (type >= 8 && type <= 12) {
    const uint32_t order = type - 8;
    return bits.Skip(uint64_t{order} * bps) && SkipResidual(bits, blockSize, order);
  }
  if (type >= 32) {
    // Types 32 to 63 are linear predictors of order 1 to 32. Warm-up samples come first, then
    // precision, shift and coefficients, then the residual.
    const uint32_t order = type - 31;
    uint32_t precision = 0, shift = 0;
    if (!bits.Skip(uint64_t{order} * bps) || !bits.Bits(4, &precision) || precision == 15 ||
        !bits.Bits(5, &shift))
      return false;
    return bits.Skip(uint64_t{order} * (precision + 1)) && SkipResidual(bits, blockSize, order);
  }
  return false;
}

// Parses the frame at |pos|; its end and block size, or false.
bool Frame(DataView& view, uint64_t pos, uint64_t limit, const StreamInfo& info, uint64_t* end,
           uint32_t* blockSizeOut) {
  uint8_t h[16];
  // Six bytes are enough to learn how long the header is; the whole header is read again below.
  // The outputs are written only on success, so a broken frame adds no samples to a walk.
  if (pos + 6 > limit || !view.Read(pos, h, 6)) return false;
  if (h[0] != 0xFF || (h[1] & 0xFE) != 0xF8) return false;
  const uint32_t sizeCode = h[2] >> 4, rateCode = h[2] & 15;
  const uint32_t channelCode = h[3] >> 4, sampleCode = (h[3] >> 1) & 7;
  if (sizeCode == 0 || rateCode == 15 || channelCode > 10 || sampleCode == 3 || (h[3] & 1))
    return false;
  // The coded frame or sample number: one to seven bytes.
  size_t at = 4;
  int extra = 0;
  if (!(h[4] & 0x80)) extra = 0;
  else if ((h[4] & 0xE0) == 0xC0) extra = 1;
  else if ((h[4] & 0xF0) == 0xE0) extra = 2;
  else if ((h[4] & 0xF8) == 0xF0) extra = 3;
  else if ((h[4] & 0xFC) == 0xF8) extra = 4;
  else if ((h[4] & 0xFE) == 0xFC) extra = 5;
  else if (h[4] == 0xFE) extra = 6;
  else return false;
  at += 1 + extra;
  const size_t sizeBytes = sizeCode == 6 ? 1 : sizeCode == 7 ? 2 : 0;
  const size_t rateBytes = rateCode == 12 ? 1 : (rateCode == 13 || rateCode == 14) ? 2 : 0;
  const size_t headerLength = at + sizeBytes + rateBytes + 1;
  // The longest header is 4 fixed bytes, 7 for the number, 2 for the block size, 2 for the rate
  // and 1 for the CRC: 16, the size of h.
  if (headerLength > 16 || pos + headerLength > limit || !view.Read(pos, h, headerLength))
    return false;
  for (int i = 0; i < extra; ++i)
    if ((h[5 + i] & 0xC0) != 0x80) return false;
  uint32_t blockSize;
  // Code 3 gives 576 << 1 = 1152 samples and code 12 gives 256 << 4 = 4096; codes 6 and 7 read the
  // size less one from the header's end.
  if (sizeCode == 1) blockSize = 192;
  else if (sizeCode <= 5) blockSize = 576u << (sizeCode - 2);
  else if (sizeCode == 6) blockSize = h[at] + 1u;
  else if (sizeCode == 7) blockSize = (uint32_t{h[at]} << 8 | h[at + 1]) + 1u;
  else blockSize = 256u << (sizeCode - 8);
  // Chance sync patterns mostly fail here, before any subframe is decoded.
  if (Crc8(0, h, headerLength - 1) != h[headerLength - 1]) return false;

  static const uint32_t kSampleBits[8] = {0, 8, 12, 0, 16, 20, 24, 32};
  const uint32_t bps = sampleCode == 0 ? info.bitsPerSample : kSampleBits[sampleCode];
  if (bps < 4 || bps > 32) return false;
  const uint32_t channels = channelCode <= 7 ? channelCode + 1 : 2;

  BitReader bits(view, pos + headerLength, limit);
  for (uint32_t c = 0; c < channels; ++c) {
    // A side channel holds the difference of two channels and so needs one bit more per sample. It
    // comes first for code 9 and second for codes 8 and 10.
    const bool side = (channelCode == 8 && c == 1) || (channelCode == 9 && c == 0) ||
                      (channelCode == 10 && c == 1);
    if (!SkipSubframe(bits, blockSize, bps + (side ? 1 : 0))) return false;
  }
  bits.AlignToByte();
  uint32_t stored = 0;
  // Taken after the alignment and before the footer is read, so it is the offset of the CRC
  // itself.
  const uint64_t crcAt = bits.Position();
  if (!bits.Bits(16, &stored)) return false;
  uint16_t crc = 0;
  // Goes over the frame again from its first byte, header included, since the bit reader jumps
  // over long stretches unread. Peek may give fewer bytes than asked, hence the loop.
  for (uint64_t at = pos; at < crcAt;) {
    const uint8_t* data = nullptr;
    const size_t n = view.Peek(at, static_cast<size_t>(crcAt - at), &data);
    if (n == 0) return false;
    crc = Crc16(crc, data, n);
    at += n;
  }
  if (crc != stored) return false;
  *end = crcAt + 2;
  *blockSizeOut = blockSize;
  return true;
}

class FlacRecogniser : public Recogniser {
 public:
  std::string_view FirstBytes() const override { return "f"; }

  // The first block must be stream info (type 0, with the last-block flag masked off) of exactly
  // 34 bytes; 4 + 4 + 34 makes the 42 needed.
  bool Matches(const uint8_t* h, size_t n) const override {
    return n >= 42 && std::memcmp(h, "fLaC", 4) == 0 && (h[4] & 0x7F) == 0 && h[5] == 0 &&
           h[6] == 0 && h[7] == 34;
  }

  std::optional<Carved> Measure(DataView& view, uint64_t start) const override {
    const uint64_t limit = view.Limit(start);
    uint8_t si[34];
    if (!view.Read(start + 8, si, 34)) return std::nullopt;
    StreamInfo info;
    // The rate has 20 bits, the channel count 3, the sample size 5 and the total 36. Bytes 0A C4
    // 42 F0 give 0x0AC44 = 44100 Hz and 15 + 1 = 16 bits.
    info.sampleRate = uint32_t{si[10]} << 12 | si[11] << 4 | si[12] >> 4;
    info.bitsPerSample = (((si[12] & 1) << 4) | (si[13] >> 4)) + 1u;
    info.totalSamples = uint64_t{si[13] & 15u} << 32 | uint32_t{si[14]} << 24 |
                        uint32_t{si[15]} << 16 | si[16] << 8 | si[17];
    if (info.sampleRate == 0) return std::nullopt;

    uint64_t pos = start + 4;
    // Starts again at the stream info block, so that one loop passes over every block up to the
    // one flagged last.
    for (int i = 0;; ++i) {
      uint8_t block[4];
      if (i >= kMaxMetadataBlocks || !view.Read(pos, block, 4) || (block[0] & 0x7F) == 127)
        return std::nullopt;
      pos += 4 + (uint64_t{block[1]} << 16 | block[2] << 8 | block[3]);
      if (pos > limit) return std::nullopt;
      if (block[0] & 0x80) break;
    }
    // Walks from streams whose frames meet share what they read.
    const auto frames = [&view, &info](uint64_t at, uint64_t* next, uint8_t*,
                                       uint32_t* blockSize) {
      // Bounded by the volume and not by this start's cap, so a frame parses the same whichever
      // stream reaches it. The block size is the step's weight, which makes a walk's weight its
      // sample count.
      return Frame(view, at, view.size(), info, next, blockSize);
    };
    // Frames may take their sample size from the stream info, so streams of different sizes must
    // not share chains.
    const uint8_t state = static_cast<uint8_t>(info.bitsPerSample);
    if (info.totalSamples) {
      // A stream that states its length must have all its samples, each
      // frame within the size cap.
      const WalkMemo::Reached reached =
          WalkMemo::Reach(view, this, start, pos, state, limit + 1, frames, info.totalSamples);
      // A place can also be set because the walk passed the cap or left the volume, so the sample
      // count is tested on its own. A total of 10000 is met by frames of 4096, 4096 and 1808.
      if (!reached.place || *reached.place > limit || reached.weight < info.totalSamples)
        return std::nullopt;
      return Carved{*reached.place - start, "flac"};
    }
    // Otherwise it ends with the last frame that ends within the size cap.
    const WalkMemo::Reached reached = WalkMemo::Reach(view, this, start, pos, state, limit + 1, frames);
    // If the next place lies past the cap or the walk broke, last is where the final good frame
    // ended.
    const uint64_t end = reached.place && *reached.place <= limit ? *reached.place : reached.last;
    // Not one whole frame followed the metadata.
    if (end <= pos) return std::nullopt;
    return Carved{end - start, "flac"};
  }
};

}  // namespace

std::unique_ptr<Recogniser> MakeFlacRecogniser() { return std::make_unique<FlacRecogniser>(); }

}  // namespace wendmoor
