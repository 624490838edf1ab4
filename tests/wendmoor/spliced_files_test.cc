// Files written right after another or over its tail: each whole one is
// reported on its own and byte-exact, a cut one not at all.
#include <cstring>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "wendmoor/carver/carver.h"

namespace wendmoor {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

void PutBe32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

// MPEG-1 layer III, 128 kbit/s, 48 kHz, stereo, no padding.
constexpr uint32_t kFrame = 384;
const uint8_t kFrameHeader[4] = {0xFF, 0xFB, 0x94, 0x00};

// |count| frames. With |header| ("Xing" or "Info") the first one states the
// stream's byte count: |stated|, or the true one when 0.
Bytes Stream(uint32_t count, const char* header = nullptr, uint32_t stated = 0) {
  Bytes s(count * kFrame, 0x11);
  for (uint32_t i = 0; i < count; ++i) std::memcpy(&s[i * kFrame], kFrameHeader, 4);
  if (header) {
    std::memset(&s[4], 0, kFrame - 4);
    std::memcpy(&s[36], header, 4);  // after the side information
    PutBe32(s, 40, 3);               // frames and bytes given
    PutBe32(s, 44, count);
    PutBe32(s, 48, stated ? stated : count * kFrame);
  }
  return s;
}

// An ID3v2 tag of |length| bytes: a title, then padding.
Bytes Tag(size_t length) {
  Bytes t(length, 0);
  std::memcpy(t.data(), "ID3\x03\0\0", 6);
  const size_t size = length - 10;
  for (int i = 0; i < 4; ++i) t[6 + i] = static_cast<uint8_t>((size >> (21 - 7 * i)) & 0x7F);
  std::memcpy(&t[10], "TIT2\0\0\0\x06\0\0\0title", 17);
  return t;
}

// A cut GIF: header and a comment whose sub-blocks run to byte 512, where
// the next size byte was due.
Bytes CutGif() {
  Bytes g(512, 'c');
  std::memcpy(g.data(), "GIF89a\x01\0\x01\0\0\0\0\x21\xFE", 15);
  g[15] = 255;
  g[271] = 240;
  return g;
}

// A whole 1x1 GIF with a colour table of 256 entries. Read as sub-block
// sizes from its first byte ('G': 71), its colour table leads to its own
// image block: a GIF cut where a size byte was due walks on to its trailer.
Bytes WholeGif() {
  Bytes g(13 + 768);
  std::memcpy(g.data(), "GIF89a\x01\0\x01\0\x87\0\0", 13);
  for (size_t i = 13; i < g.size(); ++i) g[i] = static_cast<uint8_t>(i * 5);
  g[72] = 255;
  g[328] = 255;
  g[584] = 195;
  g[780] = 0;
  const char image[] = "\x2C\0\0\0\0\x01\0\x01\0\0\x02\x02\x44\x01\0\x3B";
  return g + Bytes(image, image + sizeof(image) - 1);
}

// A small whole JPEG: a frame, a scan with data, the end.
Bytes TinyJpeg() {
  const char jpeg[] =
      "\xFF\xD8\xFF\xC0\0\x0B\x08\0\x01\0\x01\x01\x01\x11\0"
      "\xFF\xDA\0\x08\x01\x01\0\0\x3F\0\x12\x34\xFF\0\x56\xFF\xD9";
  return Bytes(jpeg, jpeg + sizeof(jpeg) - 1);
}

void PutLe(Bytes& b, size_t at, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A 1x1 BMP whose pixels are |image| (a JPEG) from byte 512 on.
Bytes BmpOf(const Bytes& image) {
  Bytes b(512, 0);
  b[0] = 'B';
  b[1] = 'M';
  const uint32_t fields[][3] = {{2, static_cast<uint32_t>(512 + image.size()), 4},
                                {10, 512, 4},
                                {14, 40, 4},
                                {18, 1, 4},
                                {22, 1, 4},
                                {26, 1, 2},
                                {28, 24, 2},
                                {30, 4, 4}};
  for (const auto& f : fields) PutLe(b, f[0], f[1], static_cast<int>(f[2]));
  return b + image;
}

// A 1x1 TIFF whose one strip is |image|, from byte 512 on.
Bytes TiffOf(const Bytes& image) {
  Bytes t(512, 0);
  std::memcpy(t.data(), "II*\0\x08\0\0\0\x04\0", 10);
  const uint32_t entries[][4] = {{256, 3, 1, 1},
                                 {257, 3, 1, 1},
                                 {273, 4, 1, 512},
                                 {279, 4, 1, static_cast<uint32_t>(image.size())}};
  for (size_t i = 0; i < 4; ++i) {
    const size_t at = 10 + i * 12;
    PutLe(t, at, entries[i][0], 2);
    PutLe(t, at + 2, entries[i][1], 2);
    PutLe(t, at + 4, entries[i][2], 4);
    PutLe(t, at + 8, entries[i][3], 4);
  }
  return t + image;
}

struct Found {
  uint64_t offset;
  Bytes content;
  bool operator==(const Found& o) const { return offset == o.offset && content == o.content; }
};

void PrintTo(const Found& f, std::ostream* out) {
  *out << "[" << f.offset << " " << f.content.size() << "]";
}

TEST(SplicedFilesTest, EachWholeFileIsReportedOnItsOwn) {
  const Bytes zeros(kSectorSize, 0);
  const struct {
    const char* what;
    std::vector<Bytes> files;  // laid one right after the other
    std::vector<size_t> reported;
  } cases[] = {
      {"a cut GIF, then a whole one from the cut", {CutGif(), WholeGif()}, {1}},
      {"a tagged stream of whole sectors, then a stream that states its length",
       {Tag(512) + Stream(4), Stream(4, "Info")},
       {0, 1}},
      {"the same with a zero sector between",
       {Tag(512) + Stream(4), zeros, Stream(4, "Info")},
       {0, 2}},
      {"a stream that states its length, then another",
       {Stream(4, "Xing"), Stream(3, "Info")},
       {0, 1}},
      {"a stream that states its length, then one not at a sector start",
       {Stream(5, "Info"), Stream(3, "Info")},
       {0}},
      {"a stream that states its length, then frames of its kind",
       {Stream(4, "Info"), Stream(6)},
       {0}},
      {"a tag of one sector before a stream that states its length, then another",
       {Tag(512) + Stream(4, "Info"), Stream(4, "Xing")},
       {0, 1}},
      {"two tagged streams", {Tag(512) + Stream(4), Tag(1024) + Stream(8)}, {0, 1}},
      // Files whose last part is a whole file of their own.
      {"a BMP whose pixels are a JPEG", {BmpOf(TinyJpeg())}, {0}},
      {"a TIFF whose strip is a JPEG", {TiffOf(TinyJpeg())}, {0}},
      {"a stream that states more bytes than it has", {Stream(4, "Info", 5 * kFrame)}, {}},
      {"a stream that states a length inside a frame", {Stream(4, "Info", 3 * kFrame + 100)}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes volume;
    std::vector<Found> expected;
    for (size_t i = 0; i < c.files.size(); ++i) {
      for (size_t r : c.reported)
        if (r == i) expected.push_back({volume.size(), c.files[i]});
      volume = volume + c.files[i];
    }
    volume.resize(volume.size() + 4 * kSectorSize, 0);
    MemorySource source(volume);
    std::vector<Found> found;
    Carver().Run(&source, nullptr,
                 [&](uint64_t offset, const std::string&, const uint8_t* data, size_t length) {
                   found.push_back({offset, Bytes(data, data + length)});
                 });
    EXPECT_EQ(found, expected);
  }
}

}  // namespace
}  // namespace wendmoor
