// RTF: text whose groups are matched brace by brace; the file ends with the
// brace that closes the outermost group (and the line end after it).
#include <cstring>

#include "wendmoor/carver/recogniser.h"

namespace wendmoor {
namespace {

class RtfRecogniser : public Recogniser {
 public:
  std::string_view FirstBytes() const override { return "{"; }

  bool Matches(const uint8_t* h, size_t n) const override {
    return n >= 6 && std::memcmp(h, "{\\rtf1", 6) == 0;
  }

  std::optional<Carved> Measure(DataView& view, uint64_t start) const override {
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
        if (c < 0x20 && c != '\r' && c != '\n' && c != '\t') return std::nullopt;
        if (escaped) {
          escaped = false;
          // \binN: N bytes of binary data follow.
          if (c == 'b' && n - i >= 4 && std::memcmp(data + i, "bin", 3) == 0) {
            uint64_t count = 0;
            size_t j = i + 3;
            while (j < n && data[j] >= '0' && data[j] <= '9' && count < kMaxFileSize)
              count = count * 10 + (data[j++] - '0');
            if (j < n && data[j] == ' ') ++j;
            if (j >= n) return std::nullopt;
            pos += j + count;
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

 private:
  static uint64_t LineEnd(DataView& view, uint64_t at, uint64_t limit) {
    uint8_t c = 0;
    if (at < limit && view.U8(at, &c) && c == '\r') ++at;
    if (at < limit && view.U8(at, &c) && c == '\n') ++at;
    return at;
  }
};

}  // namespace

std::unique_ptr<Recogniser> MakeRtfRecogniser() { return std::make_unique<RtfRecogniser>(); }

}  // namespace wendmoor
