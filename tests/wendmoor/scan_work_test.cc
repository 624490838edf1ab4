// How much the carver reads: formats whose end is searched for (ZIP, PDF,
// RTF), walks from many starts that meet (JPEG segments, PNG chunks, RAR
// blocks, GIF sub-blocks, MP3 frames, Ogg pages, MP4 boxes, RIFF chunks or
// Matroska elements or FLAC frames chained from sector to sector, also
// those walked to a stated size or sample count) and checksums over ranges that many starts name (7z)
// cost reads in proportion to the volume, not to the starts times the size
// cap; whole files among such starts are still found.
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <zlib.h>

#include "gtest/gtest.h"
#include "wendmoor/carver/carver.h"
#include "wendmoor/carver/checksums.h"
#include "wendmoor/carver/recogniser.h"

namespace wendmoor {
namespace {

using Bytes = std::vector<uint8_t>;

// Memory that counts the bytes read from it.
class CountingSource : public ByteSource {
 public:
  explicit CountingSource(Bytes bytes) : memory_(std::move(bytes)) {}
  uint64_t Size() const override { return memory_.Size(); }
  int64_t ReadAt(uint64_t offset, uint8_t* buffer, size_t length) override {
    const int64_t n = memory_.ReadAt(offset, buffer, length);
    if (n > 0) read_ += static_cast<uint64_t>(n);
    return n;
  }
  uint64_t read() const { return read_; }

 private:
  MemorySource memory_;
  uint64_t read_ = 0;
};

struct Found {
  uint64_t offset;
  std::string extension;
  std::string content;
};

// The files found in |source|; contents are read from |contents| when given
// (the reads of the scan alone are then counted).
std::vector<Found> Carve(CountingSource* source, ByteSource* contents = nullptr) {
  std::vector<Found> found;
  Carver().Run(source, nullptr,
               [&](uint64_t offset, const std::string& ext, const uint8_t* data, size_t length) {
                 found.push_back({offset, ext, std::string(data, data + length)});
               },
               contents);
  return found;
}

// A start of each format, then bytes that hold no end (a JPEG segment that
// runs on to the next sector's).
struct Start {
  const char* format;
  std::string head;
  char fill;
};

const Start kStarts[] = {
    {"zip", std::string("PK\3\4\x14\0\0\0\0\0", 10), '\0'},
    {"pdf", "%PDF-1.4\n", ' '},
    {"rtf", "{\\rtf1\\ansi ", 'a'},
    {"jpg", "\xFF\xD8\xFF\xE0\x01\xFE", '\0'},
    // A file-type box as long as the sector: the boxes run on to the end.
    {"mp4", std::string("\0\0\x02\0ftypisom\0\0\0\0", 16), '\0'},
    // An APP1 segment of 65,534 bytes, ending where the APP1 of the sector
    // 128 on begins: 128 chains, each through every 128th sector.
    {"jpg of 64 KiB segments", "\xFF\xD8\xFF\xE1\xFF\xFE", '\0'},
    // A stored block, not the last, of 507 bytes: the next one begins after
    // the next sector's header.
    {"gz", std::string("\x1F\x8B\x08\0\0\0\0\0\0\x03\0\xFB\x01\x04\xFE", 15), '\0'},
};

// |sectors| sectors, each beginning with |start|.
Bytes Starts(const Start& start, size_t sectors) {
  Bytes volume(sectors * kSectorSize, static_cast<uint8_t>(start.fill));
  for (size_t s = 0; s < sectors; ++s)
    std::memcpy(volume.data() + s * kSectorSize, start.head.data(), start.head.size());
  return volume;
}

// |sectors| sectors, each beginning with a 7z start header that names a
// next header running to the volume's end, whose CRC does not hold.
Bytes SevenZipStarts(size_t sectors) {
  Bytes volume(sectors * kSectorSize, 0x55);
  for (size_t s = 0; s < sectors; ++s) {
    uint8_t* h = volume.data() + s * kSectorSize;
    std::memcpy(h, "7z\xBC\xAF\x27\x1C\x00\x04", 8);
    const uint64_t size = volume.size() - s * kSectorSize - 32;
    for (int i = 0; i < 8; ++i) h[12 + i] = 0;
    for (int i = 0; i < 8; ++i) h[20 + i] = static_cast<uint8_t>(size >> (8 * i));
    for (int i = 0; i < 4; ++i) h[28 + i] = 0;
    const uint32_t crc = Crc32(0, h + 12, 20);
    for (int i = 0; i < 4; ++i) h[8 + i] = static_cast<uint8_t>(crc >> (8 * i));
  }
  return volume;
}

// |sectors| sectors, each beginning with a RAR 4 archive whose block after
// the main header holds 501 bytes of data: the walk from every start runs on
// through the same blocks of all the sectors after it.
Bytes RarStarts(size_t sectors) {
  Bytes volume(sectors * kSectorSize, 0);
  const uint8_t main[13] = {0, 0, 0x73, 0, 0, 13, 0, 0, 0, 0, 0, 0, 0};
  const uint8_t block[11] = {0, 0, 0x7A, 0x00, 0x80, 11, 0, 0xF5, 0x01, 0, 0};
  for (size_t s = 0; s < sectors; ++s) {
    uint8_t* h = volume.data() + s * kSectorSize;
    std::memcpy(h, "Rar!\x1A\x07\x00", 7);
    std::memcpy(h + 7, main, sizeof(main));
    std::memcpy(h + 20, block, sizeof(block));
    for (const size_t at : {7, 20}) {
      const size_t size = h[at + 5];
      const uint32_t crc = Crc32(0, h + at + 2, size - 2);
      h[at] = static_cast<uint8_t>(crc);
      h[at + 1] = static_cast<uint8_t>(crc >> 8);
    }
  }
  return volume;
}

uint32_t Crc(const Bytes& bytes) { return Crc32(0, bytes.data(), bytes.size()); }

// Sets the four bytes at |at| so that the CRC of |bytes| is |want|: the CRC
// is affine in them, so the 32 bits are solved for over GF(2).
void ForgeCrc(Bytes& bytes, size_t at, uint32_t want) {
  std::memset(bytes.data() + at, 0, 4);
  const uint32_t base = Crc(bytes);
  uint32_t column[32];
  for (int bit = 0; bit < 32; ++bit) {
    bytes[at + bit / 8] = static_cast<uint8_t>(1u << (bit % 8));
    column[bit] = Crc(bytes) ^ base;
    bytes[at + bit / 8] = 0;
  }
  // Rows of [columns | which bits]: eliminate to find the bits giving each
  // output bit, then combine those the target needs.
  uint64_t rows[32];
  for (int bit = 0; bit < 32; ++bit) rows[bit] = uint64_t{column[bit]} | uint64_t{1} << (32 + bit);
  for (int out = 0; out < 32; ++out) {
    int pivot = out;
    while (pivot < 32 && !((rows[pivot] >> out) & 1)) ++pivot;
    ASSERT_LT(pivot, 32);
    std::swap(rows[out], rows[pivot]);
    for (int r = 0; r < 32; ++r)
      if (r != out && ((rows[r] >> out) & 1)) rows[r] ^= rows[out];
  }
  uint32_t bits = 0;
  const uint32_t need = want ^ base;
  for (int out = 0; out < 32; ++out)
    if ((need >> out) & 1) bits ^= static_cast<uint32_t>(rows[out] >> 32);
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(bits >> (8 * i));
}

// |sectors| sectors, each beginning with a PNG whose chunk after the header
// ends just past the next sector's header (its CRC made to be that
// header's): the walk from every start runs on through the same chunks of
// all the sectors after it.
Bytes PngStarts(size_t sectors) {
  Bytes sector(kSectorSize, 0);
  std::memcpy(sector.data(), "\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR\0\0\0\x01\0\0\0\x01\x08\0\0\0\0",
              29);
  const uint32_t header = Crc(Bytes(sector.begin() + 12, sector.begin() + 29));
  for (int i = 0; i < 4; ++i) sector[29 + i] = static_cast<uint8_t>(header >> (24 - 8 * i));
  // The chunk at 33: 500 bytes of data up to the next sector's 29.
  std::memcpy(sector.data() + 33, "\0\0\x01\xF4tEXt", 8);
  Bytes chunk(sector.begin() + 37, sector.end());
  chunk.insert(chunk.end(), sector.begin(), sector.begin() + 29);
  ForgeCrc(chunk, 4, header);
  std::copy(chunk.begin() + 4, chunk.begin() + 8, sector.begin() + 41);
  Bytes volume;
  for (size_t s = 0; s < sectors; ++s) volume.insert(volume.end(), sector.begin(), sector.end());
  return volume;
}

// |sectors| sectors, each beginning with a GIF whose comment's sub-blocks
// run on to the next sector's first sub-block: the walk from every start
// runs on through the same sub-blocks of all the sectors after it.
Bytes GifStarts(size_t sectors) {
  Bytes sector(kSectorSize, 0);
  std::memcpy(sector.data(), "GIF89a\1\0\1\0\0\0\0\x21\xFE", 15);
  sector[15] = 255;
  sector[271] = 255;
  Bytes volume;
  for (size_t s = 0; s < sectors; ++s) volume.insert(volume.end(), sector.begin(), sector.end());
  return volume;
}

// |sectors| sectors, each beginning with an ID3v2 tag whose size takes it to
// a frame of one chain of MP3 frames (365 or 417 bytes, none of whose
// headers touches a tag) running past the volume's end: the walk from every
// start runs on through the same frames of all the sectors after it.
Bytes Mp3Chain(size_t sectors, bool stated);

Bytes Mp3Starts(size_t sectors) { return Mp3Chain(sectors, false); }

// The same, each tag followed by a frame whose Xing header states a length
// that ends at no frame (a byte short of the volume's end).
Bytes Mp3StatedStarts(size_t sectors) { return Mp3Chain(sectors, true); }

// |sectors| sectors, each beginning with a RIFF form whose chunk runs on to
// the next sector's chunk, and whose size ends it a byte short of the
// volume's end: the chunk walk from every start runs on through the same
// chunks of all the sectors after it.
Bytes RiffStarts(size_t sectors) {
  Bytes volume(sectors * kSectorSize, 0);
  for (size_t s = 0; s < sectors; ++s) {
    uint8_t* h = volume.data() + s * kSectorSize;
    const uint32_t size = static_cast<uint32_t>(volume.size() - s * kSectorSize - 9);
    std::memcpy(h, "RIFF\0\0\0\0WAVEdata\xF8\x01\0\0", 20);
    for (int i = 0; i < 4; ++i) h[4 + i] = static_cast<uint8_t>(size >> (8 * i));
  }
  return volume;
}

// |sectors| sectors, each beginning with a WebM whose segment's first child
// (a void element) runs on to the next sector's first child, and whose size
// ends it a byte short of the volume's end.
Bytes MatroskaStarts(size_t sectors) {
  Bytes volume(sectors * kSectorSize, 0);
  for (size_t s = 0; s < sectors; ++s) {
    uint8_t* h = volume.data() + s * kSectorSize;
    // Header (12 bytes), segment id and an 8-byte size, then a void element
    // of 3 + 509 bytes at 24.
    std::memcpy(h, "\x1A\x45\xDF\xA3\x87\x42\x82\x84webm\x18\x53\x80\x67", 16);
    const uint64_t size = volume.size() - s * kSectorSize - 24 - 1;
    h[16] = 0x01;
    for (int i = 0; i < 7; ++i) h[17 + i] = static_cast<uint8_t>(size >> (8 * (6 - i)));
    std::memcpy(h + 24, "\xEC\x41\xFD", 3);
  }
  return volume;
}

// |sectors| sectors, each beginning with a FLAC stream of more samples than
// the volume holds (or of no stated count), whose first frame (501 samples
// stored verbatim) runs on to the next sector's first frame: the frame walk
// from every start runs on through the same frames of all the sectors after
// it.
Bytes FlacChain(size_t sectors, bool stated) {
  Bytes sector(kSectorSize, 0);
  // 44.1 kHz, one channel, 8 bits, 2^35 samples or none stated.
  std::memcpy(sector.data(), "fLaC\x80\0\0\x22", 8);
  std::memcpy(sector.data() + 18, stated ? "\x0A\xC4\x40\x78" : "\x0A\xC4\x40\x70", 4);
  // The frame at 42: its header, one verbatim subframe, and its CRC-16
  // over the rest of the sector and the next one's first 40 bytes.
  uint8_t* frame = sector.data() + 42;
  std::memcpy(frame, "\xFF\xF8\x70\x02\x00\x01\xF4", 7);
  frame[7] = Crc8(0, frame, 7);
  frame[8] = 0x02;
  Bytes covered(sector.begin() + 42, sector.end());
  covered.insert(covered.end(), sector.begin(), sector.begin() + 40);
  const uint16_t crc = Crc16(0, covered.data(), covered.size());
  sector[40] = static_cast<uint8_t>(crc >> 8);
  sector[41] = static_cast<uint8_t>(crc);
  Bytes volume;
  for (size_t s = 0; s < sectors; ++s) volume.insert(volume.end(), sector.begin(), sector.end());
  return volume;
}

Bytes FlacStarts(size_t sectors) { return FlacChain(sectors, true); }
Bytes FlacUncountedStarts(size_t sectors) { return FlacChain(sectors, false); }

// |sectors| sectors, each beginning with an OLE2 header whose FAT sectors lie
// past the entries its FAT can hold.
Bytes Ole2FarStarts(size_t sectors) {
  Bytes volume(sectors * kSectorSize, 0);
  for (size_t s = 0; s < sectors; ++s) {
    uint8_t* h = volume.data() + s * kSectorSize;
    std::memcpy(h, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    const uint8_t fields[] = {0x3E, 0, 3, 0, 0xFE, 0xFF, 9, 0, 6, 0};  // at 0x18
    std::memcpy(h + 0x18, fields, sizeof(fields));
    h[0x2C] = 4;  // FAT sectors
    for (int i = 0; i < 4; ++i) {
      const uint32_t at = 600 + 800 * i;
      for (int b = 0; b < 4; ++b) h[0x4C + 4 * i + b] = static_cast<uint8_t>(at >> (8 * b));
    }
  }
  return volume;
}

// An OLE2 header on every other sector of the first quarter, whose 109 FAT
// sectors lie 64 KiB apart in the sectors between, every entry of which
// marks a FAT sector: each start reads its whole FAT before its directory
// fails.
Bytes Ole2TableStarts(size_t sectors) {
  Bytes volume(sectors * kSectorSize);
  for (size_t i = 0; i < volume.size(); i += 4) std::memcpy(volume.data() + i, "\xFD\xFF\xFF\xFF", 4);
  const Bytes header = Ole2FarStarts(1);
  for (size_t s = 0; s < sectors / 4; s += 2) {
    uint8_t* h = volume.data() + s * kSectorSize;
    std::memcpy(h, header.data(), kSectorSize);
    h[0x2C] = 109;
    h[0x30] = 1;  // the directory: the next header
    for (uint32_t i = 0; i < 109; ++i)
      for (int b = 0; b < 4; ++b) h[0x4C + 4 * i + b] = static_cast<uint8_t>((128 * i) >> (8 * b));
  }
  return volume;
}

// |sectors| sectors, each beginning with an RTF start whose binary data runs
// on over the next sector's start: every start but the first lies inside
// another's binary data, and each start's walk runs on to the volume's end.
Bytes RtfBinaryStarts(size_t sectors) {
  Bytes volume(sectors * kSectorSize, 0);
  for (size_t s = 0; s < sectors; ++s)
    std::memcpy(volume.data() + s * kSectorSize, "{\\rtf1\\bin500 ", 14);
  return volume;
}

// |sectors| sectors, each beginning with an RTF start and ending with a
// backslash, so that the walk from an earlier start reads the next start's
// brace as escaped.
Bytes RtfEscapedStarts(size_t sectors) {
  Bytes volume(sectors * kSectorSize, 'a');
  for (size_t s = 0; s < sectors; ++s) {
    std::memcpy(volume.data() + s * kSectorSize, "{\\rtf1\\ansi ", 12);
    volume[(s + 1) * kSectorSize - 1] = '\\';
  }
  return volume;
}

Bytes Mp3Chain(size_t sectors, bool stated) {
  Bytes volume(sectors * kSectorSize, 0);
  auto nearTag = [](size_t at) { return at % kSectorSize < 10 || at % kSectorSize >= 508; };
  std::vector<size_t> frames;
  for (size_t at = 10; at < volume.size();) {
    frames.push_back(at);
    const bool shorter = nearTag(at + 417);
    const uint8_t header[4] = {0xFF, 0xFB, static_cast<uint8_t>(shorter ? 0x80 : 0x90), 0};
    std::memcpy(volume.data() + at, header, 4);
    at += shorter ? 365 : 417;
  }
  auto frame = frames.begin();
  for (size_t s = 0; s < sectors; ++s) {
    uint8_t* tag = volume.data() + s * kSectorSize;
    while (*frame < s * kSectorSize + 10) ++frame;
    const size_t size = *frame - s * kSectorSize - 10;
    const uint8_t head[10] = {'I', 'D', '3', 3, 0, 0, static_cast<uint8_t>(size >> 21 & 0x7F),
                              static_cast<uint8_t>(size >> 14 & 0x7F),
                              static_cast<uint8_t>(size >> 7 & 0x7F),
                              static_cast<uint8_t>(size & 0x7F)};
    std::memcpy(tag, head, 10);
    if (stated) {
      uint8_t* xing = volume.data() + *frame + 36;
      const size_t bytes = volume.size() - *frame - 1;
      const uint8_t header[12] = {'X', 'i', 'n', 'g', 0, 0, 0, 2,
                                  static_cast<uint8_t>(bytes >> 24),
                                  static_cast<uint8_t>(bytes >> 16),
                                  static_cast<uint8_t>(bytes >> 8),
                                  static_cast<uint8_t>(bytes)};
      std::memcpy(xing, header, 12);
    }
  }
  return volume;
}

// |sectors| sectors, each beginning with an Ogg stream's opening page, then
// a page of that stream running on to just past the next sector's opening
// page: the walk from every start runs on through the same pages of all the
// sectors after it.
Bytes OggStarts(size_t sectors) {
  auto page = [](uint8_t flags, const Bytes& lacing) {
    Bytes p(27, 0);
    std::memcpy(p.data(), "OggS", 4);
    p[5] = flags;
    p[14] = 7;  // serial
    p[26] = static_cast<uint8_t>(lacing.size());
    p.insert(p.end(), lacing.begin(), lacing.end());
    for (uint8_t l : lacing) p.resize(p.size() + l, 0);
    return p;
  };
  auto seal = [](Bytes& p) {
    const uint32_t crc = OggCrc(0, p.data(), p.size());
    for (int i = 0; i < 4; ++i) p[22 + i] = static_cast<uint8_t>(crc >> (8 * i));
  };
  Bytes opening = page(0x02, {30});
  seal(opening);
  // 512 bytes: the rest of the sector and the next one's opening page.
  Bytes data = page(0x00, {255, 228});
  std::copy(opening.begin(), opening.end(), data.end() - opening.size());
  seal(data);
  Bytes sector(opening);
  sector.insert(sector.end(), data.begin(), data.end() - opening.size());
  Bytes volume;
  for (size_t s = 0; s < sectors; ++s) volume.insert(volume.end(), sector.begin(), sector.end());
  return volume;
}

TEST(ScanWorkTest, StartsWithoutAnEndCostReadsInProportionToTheVolume) {
  std::vector<std::pair<std::string, std::function<Bytes(size_t)>>> volumes;
  for (const Start& start : kStarts)
    volumes.push_back({start.format, [&start](size_t sectors) { return Starts(start, sectors); }});
  volumes.push_back({"rtf with escaped starts", RtfEscapedStarts});
  volumes.push_back({"rtf with starts inside binary data", RtfBinaryStarts});
  volumes.push_back({"ole2 with far FAT sectors", Ole2FarStarts});
  volumes.push_back({"7z", SevenZipStarts});
  volumes.push_back({"rar", RarStarts});
  volumes.push_back({"png", PngStarts});
  volumes.push_back({"gif", GifStarts});
  volumes.push_back({"mp3", Mp3Starts});
  volumes.push_back({"ogg", OggStarts});
  volumes.push_back({"mp3 of stated length", Mp3StatedStarts});
  volumes.push_back({"riff", RiffStarts});
  volumes.push_back({"matroska", MatroskaStarts});
  volumes.push_back({"flac", FlacStarts});
  for (const auto& [format, make] : volumes) {
    for (const size_t mib : {1, 2}) {
      SCOPED_TRACE(format + " " + std::to_string(mib) + " MiB");
      const size_t size = mib << 20;
      CountingSource source(make(size / kSectorSize));
      EXPECT_TRUE(Carve(&source).empty());
      // The scan reads the volume once; the search for ends once more, and
      // the reads around the candidates a little.
      EXPECT_LE(source.read(), 4 * size) << "bytes read: " << source.read();
    }
  }
}

// Chains that end in one file: FLAC frames of no stated sample count (the
// walk from every start ends where the last sector's frame runs past the
// volume, so the one before the last is the file), and OLE2 tables that
// hold together up to the directory (on a bigger volume, where the FAT's
// last sector fits). The contents of the files held while the scan decides
// are read apart: how many of them are read depends on the scan's speed.
TEST(ScanWorkTest, ChainedStartsWithFilesOrTablesCostReadsInProportionToTheVolume) {
  const struct {
    const char* format;
    std::function<Bytes(size_t)> make;
    size_t mib;
    bool oneFile;
  } volumes[] = {
      {"flac without a sample count", FlacUncountedStarts, 1, true},
      {"flac without a sample count", FlacUncountedStarts, 2, true},
      {"ole2 with tables to read", Ole2TableStarts, 8, false},
      {"ole2 with tables to read", Ole2TableStarts, 16, false},
  };
  for (const auto& v : volumes) {
    SCOPED_TRACE(std::string(v.format) + " " + std::to_string(v.mib) + " MiB");
    const size_t size = v.mib << 20, sectors = size / kSectorSize;
    const Bytes volume = v.make(sectors);
    CountingSource source(volume);
    MemorySource contents(volume);
    const auto found = Carve(&source, &contents);
    if (v.oneFile) {
      ASSERT_EQ(found.size(), 1u);
      EXPECT_EQ(found[0].offset, (sectors - 2) * kSectorSize);
      EXPECT_EQ(found[0].content.size(), kSectorSize + 42);
    } else {
      EXPECT_TRUE(found.empty());
    }
    EXPECT_LE(source.read(), 4 * size) << "bytes read: " << source.read();
  }
}

// Starts each inside the binary data before them whose walks jump far ahead
// to places of their own: the walks waiting there are held up to a bound.
TEST(ScanWorkTest, RtfWalksWaitingAfterBinaryDataAreBounded) {
  const size_t sectors = (8 << 20) / kSectorSize;
  Bytes volume(sectors * kSectorSize, 0);
  for (size_t s = 0; s < sectors; ++s)
    std::memcpy(volume.data() + s * kSectorSize, "{\\rtf1\\bin4000000 ", 18);
  CountingSource source(std::move(volume));
  DataView view(&source);
  const auto recogniser = MakeRtfRecogniser();
  size_t most = 0;
  for (size_t s = 0; s < sectors; ++s) {
    EXPECT_FALSE(recogniser->Measure(view, s * kSectorSize).has_value());
    most = std::max(most, RtfStartsHeld(view, recogniser.get()));
  }
  EXPECT_LE(most, 4100u);
}

// The RTF walk shared by the starts holds a run of sectors that each open a
// group, and what it found of them, as one: what it holds does not grow with
// the volume.
TEST(ScanWorkTest, TheRtfWalkHoldsRunsOfStartsAsOne) {
  const Start& rtf = kStarts[2];
  for (const size_t mib : {1, 4}) {
    SCOPED_TRACE(std::to_string(mib) + " MiB");
    const size_t sectors = (mib << 20) / kSectorSize;
    CountingSource source(Starts(rtf, sectors));
    DataView view(&source);
    const auto recogniser = MakeRtfRecogniser();
    size_t most = 0;
    for (size_t s = 0; s < sectors; ++s) {
      EXPECT_FALSE(recogniser->Measure(view, s * kSectorSize).has_value());
      most = std::max(most, RtfStartsHeld(view, recogniser.get()));
    }
    EXPECT_LE(most, 2u);
  }
}

void Put(std::string& s, size_t at, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
}

// A stored ZIP of one member.
std::string Zip() {
  const std::string name = "a.txt", data = "hello";
  std::string local(30, '\0');
  local.replace(0, 4, "PK\3\4");
  Put(local, 4, 20, 2);
  Put(local, 18, data.size(), 4);
  Put(local, 22, data.size(), 4);
  Put(local, 26, name.size(), 2);
  local += name + data;
  std::string central(46, '\0');
  central.replace(0, 4, "PK\1\2");
  Put(central, 4, 20, 2);
  Put(central, 6, 20, 2);
  Put(central, 20, data.size(), 4);
  Put(central, 24, data.size(), 4);
  Put(central, 28, name.size(), 2);
  central += name;
  std::string end(22, '\0');
  end.replace(0, 4, "PK\5\6");
  Put(end, 8, 1, 2);
  Put(end, 10, 1, 2);
  Put(end, 12, central.size(), 4);
  Put(end, 16, local.size(), 4);
  return local + central + end;
}

std::string Pdf() {
  std::string pdf = "%PDF-1.4\n1 0 obj\n<< /Type /Catalog >>\nendobj\n";
  const size_t xref = pdf.size();
  pdf += "xref\n0 2\n0000000000 65535 f \n0000000009 00000 n \ntrailer\n<< /Size 2 >>\n";
  return pdf + "startxref\n" + std::to_string(xref) + "\n%%EOF\n";
}

// A gzip file of text that repeats from far back, its deflate stream made at
// |level| and flushed (its blocks ended) every 5,000 bytes of input.
std::string Gzip(int level) {
  std::string text;
  uint32_t seed = 7;
  const char* words[] = {"carve ", "sector ", "stream ", "block ", "deflate ", "whole\n"};
  while (text.size() < 120000) {
    seed = seed * 1103515245 + 12345;
    text += words[(seed >> 16) % 6];
  }
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, 16 + 15, 8, Z_DEFAULT_STRATEGY), Z_OK);
  std::string out(deflateBound(&z, text.size()) + 1024, '\0');
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  for (size_t at = 0; at < text.size(); at += 5000) {
    const size_t n = std::min<size_t>(5000, text.size() - at);
    z.next_in = reinterpret_cast<Bytef*>(text.data() + at);
    z.avail_in = static_cast<uInt>(n);
    const bool last = at + n == text.size();
    EXPECT_EQ(deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH), last ? Z_STREAM_END : Z_OK);
  }
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

TEST(ScanWorkTest, AWholeFileAmongStartsWithoutAnEndIsFoundWhole) {
  const struct {
    const char* what;
    const Start& start;
    std::string file;
    // The sector before the file's: its start and its last byte.
    std::string previous;
    char before;
  } cases[] = {
      {"zip", kStarts[0], Zip(), "", '\0'},
      {"pdf", kStarts[1], Pdf(), "", ' '},
      {"rtf", kStarts[2], "{\\rtf1\\ansi {\\b whole} text}\r\n", "", 'a'},
      {"rtf after a backslash", kStarts[2], "{\\rtf1 {\\i a} b}\r\n", "{\\rtf1{{{", '\\'},
      // The start before closes with it: only the inner one is whole.
      {"rtf after a backslash, closed with the start before", kStarts[2], "{\\rtf1 y}",
       "{\\rtf1 x", '\\'},
      {"rtf inside binary data", kStarts[2], "{\\rtf1 c}\n", "{\\rtf1\\bin1000 ", 'a'},
      // The walks from the starts before step into its stream.
      {"gz of stored blocks", kStarts[6], Gzip(0), "", '\0'},
      {"gz that copies from before its blocks", kStarts[6], Gzip(6), "", '\0'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t sectors = 600, at = 300;
    Bytes volume = Starts(c.start, sectors);
    std::memcpy(volume.data() + (at - 1) * kSectorSize, c.previous.data(), c.previous.size());
    std::memcpy(volume.data() + at * kSectorSize, c.file.data(), c.file.size());
    volume[at * kSectorSize - 1] = static_cast<uint8_t>(c.before);
    CountingSource source(std::move(volume));
    const auto found = Carve(&source);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].offset, at * kSectorSize);
    EXPECT_EQ(found[0].extension, c.start.format);
    EXPECT_EQ(found[0].content, c.file);
  }
}

// Raw deflate of |text|: with |before| as the history it may copy from, and
// ending in a final block or else flushed to a byte boundary.
std::string Deflate(const std::string& text, const std::string& before, bool last) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
  if (!before.empty())
    deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(before.data()),
                         static_cast<uInt>(before.size()));
  std::string out(deflateBound(&z, text.size()) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH), last ? Z_STREAM_END : Z_OK);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// Two gzip starts whose streams meet at a block boundary, the blocks after it
// copying from before it: what the earlier start inflated there is not the
// later one's, so the later one, a whole file, is found.
TEST(ScanWorkTest, GzipStreamsThatMeetShareOnlyWhatCopiesNothingFromBefore) {
  std::string first, then;
  for (int i = 0; i < 60; ++i) {
    const std::string number = std::to_string(i * 7919 % 1000);
    first += "line " + number + " of the first part\n";
    then += "line " + number + " then\n";
  }
  const std::string head("\x1F\x8B\x08\0\0\0\0\0\0\x03", 10);
  std::string file = head + Deflate(first, "", false);
  const size_t meet = file.size();
  file += Deflate(then, first, true);
  const std::string whole = first + then;
  for (const uint32_t v : {Crc32(0, reinterpret_cast<const uint8_t*>(whole.data()), whole.size()),
                           static_cast<uint32_t>(whole.size())})
    for (int i = 0; i < 4; ++i) file += static_cast<char>(v >> (8 * i));
  // The earlier start, 4 KiB before: one stored block (more than the copies
  // reach back) up to where the file's blocks meet, in the next 4 KiB.
  const size_t at = 8 * kSectorSize, before = 0;
  ASSERT_LT(meet, 4096u);
  const size_t stored = at + meet - (before + 15);
  std::string earlier = head + std::string("\0", 1);
  for (const uint16_t v : {static_cast<uint16_t>(stored), static_cast<uint16_t>(~stored)})
    earlier += {static_cast<char>(v), static_cast<char>(v >> 8)};
  Bytes volume(32 * kSectorSize, 0);
  std::memcpy(volume.data() + before, earlier.data(), earlier.size());
  std::memcpy(volume.data() + at, file.data(), file.size());
  CountingSource source(std::move(volume));
  const auto found = Carve(&source);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].offset, at);
  EXPECT_EQ(found[0].content, file);
}

// A TIFF whose one IFD names the same array of a million strip offsets in
// each of its 64 entries: the arrays a walk reads are bounded.
TEST(ScanWorkTest, ATiffThatNamesOneLongArrayAgainAndAgainCostsReadsInProportionToIt) {
  const size_t count = 64, values = size_t{1} << 20, array = 64 << 10;
  Bytes volume(array + values * 4 + (3 << 20), 0);
  std::memcpy(volume.data(), "II*\0\x08\0\0\0", 8);
  volume[8] = static_cast<uint8_t>(count);
  volume[9] = static_cast<uint8_t>(count >> 8);
  for (size_t i = 0; i < count; ++i) {
    uint8_t* e = volume.data() + 10 + i * 12;
    const uint32_t entry[] = {273 | 4 << 16, static_cast<uint32_t>(values), array};
    for (int k = 0; k < 12; ++k) e[k] = static_cast<uint8_t>(entry[k / 4] >> (8 * (k % 4)));
  }
  CountingSource source(volume);
  EXPECT_TRUE(Carve(&source).empty());
  EXPECT_LE(source.read(), 4 * volume.size()) << "bytes read: " << source.read();
}

// Bits written from the lowest of each byte on, as deflate packs them.
class BitWriter {
 public:
  void Put(uint32_t value, int count) {
    for (int i = 0; i < count; ++i) Bit((value >> i) & 1);
  }
  // A Huffman code, its first bit the highest.
  void Code(uint32_t code, int count) {
    for (int i = count; i-- > 0;) Bit((code >> i) & 1);
  }
  const std::string& bytes() const { return bytes_; }

 private:
  void Bit(uint32_t bit) {
    if (used_ % 8 == 0) bytes_.push_back('\0');
    bytes_.back() = static_cast<char>(bytes_.back() | bit << (used_ % 8));
    ++used_;
  }
  std::string bytes_;
  size_t used_ = 0;
};

// |sectors| sectors of gzip starts whose stored blocks chain from sector to
// sector, all streams meeting in the last sector at a final block that
// copies 258 bytes from 30,000 bytes back; the CRC after it does not hold.
Bytes GzipMeetingStarts(size_t sectors) {
  Bytes volume = Starts(kStarts[6], sectors);
  BitWriter block;
  block.Put(1, 1);           // the last block
  block.Put(1, 2);           // fixed codes
  block.Code(0xC5, 8);       // length 258
  block.Code(29, 5);         // distance 24,577 and 13 bits more
  block.Put(30000 - 24577, 13);
  block.Code(0, 7);          // end of block
  const std::string& bits = block.bytes();
  std::fill(volume.end() - kSectorSize + 10, volume.end(), 0);
  std::copy(bits.begin(), bits.end(), volume.end() - kSectorSize + 10);
  return volume;
}

// |sectors| sectors, each beginning with an FLV whose metadata tag takes in
// half the volume, its previous-tag size holding, with no "filesize".
Bytes FlvScriptStarts(size_t sectors) {
  Bytes volume(sectors * kSectorSize, 0);
  const uint32_t size = static_cast<uint32_t>(sectors / 2 * kSectorSize - 28);
  for (size_t s = 0; s < sectors; ++s) {
    uint8_t* h = volume.data() + s * kSectorSize;
    std::memcpy(h, "FLV\x01\x05\0\0\0\x09\0\0\0\0\x12", 14);
    for (int i = 0; i < 3; ++i) h[14 + i] = static_cast<uint8_t>(size >> (16 - 8 * i));
    for (int i = 0; i < 4; ++i) h[508 + i] = static_cast<uint8_t>((size + 11) >> (24 - 8 * i));
  }
  return volume;
}

// An FLV of one metadata tag that states its file size.
std::string Flv() {
  std::string data = std::string("\x02\x00\x0AonMetaData\x08\0\0\0\x01", 18) +
                     std::string("\x00\x08" "filesize\x00", 11);
  const uint32_t size = static_cast<uint32_t>(data.size() + 8 + 3);
  const double total = 13 + 11 + size + 4;
  uint64_t bits;
  std::memcpy(&bits, &total, 8);
  for (int i = 0; i < 8; ++i) data += static_cast<char>(bits >> (56 - 8 * i));
  data += std::string("\0\0\x09", 3);
  std::string flv = std::string("FLV\x01\x05\0\0\0\x09\0\0\0\0\x12", 14);
  for (int i = 0; i < 3; ++i) flv += static_cast<char>(size >> (16 - 8 * i));
  flv += std::string(7, '\0') + data;
  for (int i = 0; i < 4; ++i) flv += static_cast<char>((size + 11) >> (24 - 8 * i));
  return flv;
}

// Crafted starts whose walks all run far, with a whole file among them: the
// file is found whole, and the starts cost reads in proportion to the volume.
TEST(ScanWorkTest, CraftedStartsWithAWholeFileAmongThemCostReadsInProportionToTheVolume) {
  const struct {
    const char* what;
    std::function<Bytes(size_t)> make;
    std::string file;
    const char* extension;
  } cases[] = {
      {"gz meeting before a block that copies back", GzipMeetingStarts, Gzip(6), "gz"},
      {"flv of long metadata tags", FlvScriptStarts, Flv(), "flv"},
  };
  for (const auto& c : cases) {
    for (const size_t mib : {1, 2}) {
      SCOPED_TRACE(std::string(c.what) + " " + std::to_string(mib) + " MiB");
      const size_t size = mib << 20, at = size / kSectorSize / 2 + 5;
      Bytes volume = c.make(size / kSectorSize);
      // The contents of the files found are read apart: how many of them
      // are read depends on the scan's speed.
      CountingSource bare(volume);
      MemorySource bareContents(volume);
      Carve(&bare, &bareContents);
      EXPECT_LE(bare.read(), 4 * size) << "bytes read: " << bare.read();
      std::copy(c.file.begin(), c.file.end(), volume.begin() + at * kSectorSize);
      CountingSource source(volume);
      MemorySource contents(volume);
      const auto found = Carve(&source, &contents);
      EXPECT_LE(source.read(), 4 * size) << "bytes read: " << source.read();
      const auto file = std::find_if(found.begin(), found.end(),
                                     [&](const Found& f) { return f.offset == at * kSectorSize; });
      ASSERT_NE(file, found.end());
      EXPECT_EQ(file->extension, c.extension);
      EXPECT_EQ(file->content, c.file);
    }
  }
}

// |sectors| sectors, each beginning with a TIFF whose strip and tile offsets
// and byte counts are four arrays of |values| numbers at the next sector.
Bytes TiffArrayStarts(size_t sectors, uint32_t values) {
  Bytes volume(sectors * kSectorSize, 0);
  const uint32_t entries[][3] = {{256 | 3 << 16, 1, 1}, {257 | 3 << 16, 1, 1},
                                 {273 | 4 << 16, values, 512}, {279 | 4 << 16, values, 512},
                                 {324 | 4 << 16, values, 512}, {325 | 4 << 16, values, 512}};
  for (size_t s = 0; s < sectors; ++s) {
    uint8_t* h = volume.data() + s * kSectorSize;
    std::memcpy(h, "II*\0\x08\0\0\0\x06\0", 10);
    for (size_t e = 0; e < 6; ++e)
      for (int k = 0; k < 12; ++k)
        h[10 + e * 12 + k] = static_cast<uint8_t>(entries[e][k / 4] >> (8 * (k % 4)));
  }
  return volume;
}

// A 2x2 TIFF of one strip.
std::string Tiff() {
  std::string tiff("II*\0\x08\0\0\0\x04\0", 10);
  const uint32_t entries[][3] = {
      {256 | 3 << 16, 1, 2}, {257 | 3 << 16, 1, 2}, {273 | 4 << 16, 1, 62}, {279 | 4 << 16, 1, 12}};
  for (const auto& e : entries)
    for (int k = 0; k < 12; ++k) tiff += static_cast<char>(e[k / 4] >> (8 * (k % 4)));
  tiff += std::string(4, '\0');
  for (int i = 0; i < 12; ++i) tiff += static_cast<char>(0x40 + i);
  return tiff;
}

// TIFF starts that each name long arrays: the walks read a little of them
// from every start and the rest within a budget for the scan, and a whole
// file among them is found.
TEST(ScanWorkTest, TiffStartsWithLongArraysCostReadsInProportionToTheVolume) {
  for (const uint32_t values : {uint32_t{1} << 16, uint32_t{1} << 20}) {
    SCOPED_TRACE(std::to_string(values) + " values");
    const size_t size = values == (1u << 16) ? 2 << 20 : 8 << 20;
    const size_t sectors = size / kSectorSize, at = sectors / 2 + 3;
    Bytes volume = TiffArrayStarts(sectors, values);
    const std::string file = Tiff();
    std::copy(file.begin(), file.end(), volume.begin() + at * kSectorSize);
    MemorySource source(volume);
    DataView view(&source);
    const auto tiff = MakeTiffRecogniser();
    for (size_t s = 0; s < sectors; ++s) {
      const auto found = tiff->Measure(view, s * kSectorSize);
      if (s == at) {
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(found->length, file.size());
      }
    }
    // 2 KiB from each start, the budget of 16 MiB and the volume.
    EXPECT_LE(TiffArrayBytesRead(view, tiff.get()), 2048 * sectors + (16 << 20) + size);
  }
}

// Starts each inside the binary data of the one before, whose walks meet
// where the data ends, and starts that each open a group: walks that meet
// in the same state are joined, so the bytes walked grow with the volume.
TEST(ScanWorkTest, RtfWalksThatMeetAreJoined) {
  const std::pair<const char*, std::function<Bytes(size_t)>> volumes[] = {
      {"starts inside binary data", RtfBinaryStarts},
      {"starts opening groups", [](size_t sectors) { return Starts(kStarts[2], sectors); }},
  };
  for (const auto& [what, make] : volumes) {
    SCOPED_TRACE(what);
    const size_t size = 1 << 20, sectors = size / kSectorSize;
    MemorySource source(make(sectors));
    DataView view(&source);
    const auto rtf = MakeRtfRecogniser();
    for (size_t s = 0; s < sectors; ++s)
      EXPECT_FALSE(rtf->Measure(view, s * kSectorSize).has_value());
    EXPECT_LE(RtfBytesWalked(view, rtf.get()), 2 * size);
  }
}

// A start whose boxes meet those of an earlier start after that one's movie
// box has no movie box of its own: only the earlier start is a file.
TEST(ScanWorkTest, AWalkThatMeetsAnotherAfterItsMovieBoxHasNone) {
  auto box = [](const char* type, size_t size) {
    Bytes b(size, 0);
    for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(size >> (24 - 8 * i));
    std::memcpy(b.data() + 4, type, 4);
    return b;
  };
  Bytes moov = box("moov", kSectorSize);
  const Bytes stco = box("stco", 20);
  std::copy(stco.begin(), stco.end(), moov.begin() + 8);
  moov[8 + 15] = 1;  // one chunk, at offset 0
  const Bytes free = box("free", kSectorSize - 28);
  std::copy(free.begin(), free.end(), moov.begin() + 28);
  Bytes ftyp = box("ftyp", kSectorSize);
  std::memcpy(ftyp.data() + 8, "isom", 4);
  Bytes volume = ftyp;
  volume.insert(volume.end(), moov.begin(), moov.end());
  volume.insert(volume.end(), ftyp.begin(), ftyp.end());
  const size_t sectors = 40;
  const Bytes rest = box("free", kSectorSize);
  while (volume.size() < sectors * kSectorSize) volume.insert(volume.end(), rest.begin(), rest.end());
  CountingSource source(volume);
  const auto found = Carve(&source);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].offset, 0u);
  EXPECT_EQ(found[0].extension, "mp4");
  EXPECT_EQ(found[0].content.size(), volume.size());
}

}  // namespace
}  // namespace wendmoor
