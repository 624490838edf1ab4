// The carver and its recognisers on real files of every format (made by the
// fixture script with real tools, or byte by byte): whole, truncated,
// corrupted, and among random bytes.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "gtest/gtest.h"
#include "tests/support/run_program.h"
#include "wendmoor/carver/carver.h"

namespace wendmoor {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

struct Found {
  uint64_t offset;
  std::string extension;
  Bytes content;
};

std::vector<Found> Carve(const Bytes& volume, const uint32_t* stopFlag = nullptr) {
  MemorySource source(volume);
  std::vector<Found> found;
  Carver().Run(&source, stopFlag,
               [&](uint64_t offset, const std::string& ext, const uint8_t* data, size_t length) {
                 found.push_back({offset, ext, Bytes(data, data + length)});
               });
  return found;
}

Bytes Random(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  Bytes b(n);
  for (auto& v : b) v = static_cast<uint8_t>(gen());
  return b;
}

Bytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::string Describe(const std::vector<Found>& found) {
  std::ostringstream text;
  for (const auto& f : found)
    text << " [" << f.offset << " " << f.extension << " " << f.content.size() << "]";
  return text.str();
}

// One sample file and how to break it.
struct Sample {
  const char* file;
  const char* extension;
  // Where a changed byte breaks the structure: from the start when >= 0,
  // from the end when < 0.
  long corruptAt;
  // Whether the end is found from the file's own structure alone, so that a
  // cut followed by zeros is seen (not so for formats that state their size
  // up front and have no check over the data).
  bool selfDelimited;
};

const Sample kSamples[] = {
    {"sample.jpg", "jpg", -1, true},     {"sample.png", "png", -1, true},
    {"sample.gif", "gif", -1, true},     {"sample.bmp", "bmp", 28, false},
    {"sample.tif", "tif", 5, false},    {"sample.webp", "webp", 12, false},
    {"sample.mp3", "mp3", 288 * 10 + 1, true},   {"sample.wav", "wav", 4, false},
    {"sample.flac", "flac", -1, true},   {"sample.ogg", "ogg", -1, true},
    {"sample.pdf", "pdf", -4, true},     {"sample.doc", "doc", 0x1C, false},
    {"sample.xls", "xls", 0x1C, false},  {"sample.ppt", "ppt", 0x1C, false},
    {"sample.docx", "docx", -6, true},   {"sample.xlsx", "xlsx", -6, true},
    {"sample.pptx", "pptx", -6, true},   {"sample.odt", "odt", -6, true},
    {"sample.ods", "ods", -6, true},     {"sample.odp", "odp", -6, true},
    {"sample.zip", "zip", -6, true},     {"sample.rtf", "rtf", -3, true},
    {"sample.mp4", "mp4", -4, false},    {"sample.mov", "mov", -4, false},
    {"sample.m4a", "m4a", -4, false},    {"sample.avi", "avi", 4, false},
    {"sample.mkv", "mkv", 60, false},    {"sample.webm", "webm", 60, false},
    {"sample.flv", "flv", -1, true},     {"sample.rar", "rar", -1, true},
    {"sample5.rar", "rar", -1, true},    {"sample.7z", "7z", -1, true},
    {"sample.gz", "gz", -1, true},
};

class RecogniserTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new fs::path(fs::temp_directory_path() /
                        ("wendmoor_samples_" + std::to_string(getpid())));
    fs::create_directories(*dir_);
    const std::string script = std::string(TOLVANE_SOURCE_DIR) + "/tests/fixtures/make_deep_files.py";
    status_ = test_support::RunProgram({"python3", script, dir_->string()}, nullptr);
  }
  static void TearDownTestSuite() {
    fs::remove_all(*dir_);
    delete dir_;
  }
  void SetUp() override {
    if (status_ == 77) GTEST_SKIP() << "the tools that make the samples are missing";
    ASSERT_EQ(status_, 0);
  }
  static Bytes Load(const Sample& sample) { return ReadFile(*dir_ / sample.file); }

  // |body| at offset 4096 between random bytes (zeros up to the next sector
  // after it, as on a volume).
  static Bytes OnVolume(const Bytes& body, unsigned seed) {
    Bytes v = Random(4096, seed);
    v.insert(v.end(), body.begin(), body.end());
    v.resize((v.size() + 511) / 512 * 512, 0);
    Bytes after = Random(8192, seed + 1);
    v.insert(v.end(), after.begin(), after.end());
    return v;
  }

  static fs::path* dir_;
  static int status_;
};

fs::path* RecogniserTest::dir_ = nullptr;
int RecogniserTest::status_ = -1;

TEST_F(RecogniserTest, RecoversTheWholeFile) {
  for (const Sample& sample : kSamples) {
    SCOPED_TRACE(sample.file);
    const Bytes file = Load(sample);
    ASSERT_FALSE(file.empty());
    const auto found = Carve(OnVolume(file, 1));
    ASSERT_EQ(found.size(), 1u) << Describe(found);
    EXPECT_EQ(found[0].offset, 4096u);
    EXPECT_EQ(found[0].extension, sample.extension);
    EXPECT_EQ(found[0].content.size(), file.size());
    EXPECT_TRUE(found[0].content == file);
  }
}

TEST_F(RecogniserTest, TruncatedFileIsNotReported) {
  for (const Sample& sample : kSamples) {
    const Bytes file = Load(sample);
    ASSERT_GT(file.size(), 8u) << sample.file;
    for (size_t cut : {file.size() / 3, file.size() * 2 / 3, file.size() - 3}) {
      SCOPED_TRACE(std::string(sample.file) + " cut at " + std::to_string(cut));
      Bytes volume = Random(4096, 2);
      volume.insert(volume.end(), file.begin(), file.begin() + static_cast<long>(cut));
      EXPECT_TRUE(Carve(volume).empty()) << Describe(Carve(volume));
      if (sample.selfDelimited && cut < file.size() - 3) {
        // Zeros after the cut: only the original itself may come out (when
        // the bytes cut off were zeros).
        volume.resize(volume.size() + 16384, 0);
        for (const Found& f : Carve(volume))
          EXPECT_TRUE(f.content == file) << "followed by zeros:" << Describe(Carve(volume));
      }
    }
  }
}

TEST_F(RecogniserTest, CorruptedFileIsNotReported) {
  for (const Sample& sample : kSamples) {
    SCOPED_TRACE(sample.file);
    Bytes broken = Load(sample);
    const long at = sample.corruptAt;
    const size_t index =
        at >= 0 ? static_cast<size_t>(at) : broken.size() - static_cast<size_t>(-at);
    ASSERT_LT(index, broken.size());
    broken[index] ^= 0x5A;
    const auto found = Carve(OnVolume(broken, 3));
    EXPECT_TRUE(found.empty()) << Describe(found);
  }
}

TEST_F(RecogniserTest, HeaderFollowedByRandomBytesIsNotReported) {
  for (const Sample& sample : kSamples) {
    // Formats whose header states the size and that have no check over
    // their data cannot tell random data from theirs.
    if (!sample.selfDelimited) continue;
    SCOPED_TRACE(sample.file);
    const Bytes file = Load(sample);
    Bytes volume(file.begin(), file.begin() + std::min<long>(64, static_cast<long>(file.size())));
    Bytes noise = Random(1 << 20, 4);
    volume.insert(volume.end(), noise.begin(), noise.end());
    const auto found = Carve(volume);
    EXPECT_TRUE(found.empty()) << Describe(found);
  }
}

TEST_F(RecogniserTest, WebpCutAndPaddedWithZerosIsNotReported) {
  const Sample* webp = nullptr;
  for (const Sample& sample : kSamples)
    if (std::string(sample.extension) == "webp") webp = &sample;
  ASSERT_TRUE(webp);
  const Bytes file = Load(*webp);
  ASSERT_GT(file.size(), 400u);
  for (size_t cut : {size_t{245}, file.size() / 2, file.size() - 20}) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    Bytes body(file.begin(), file.begin() + static_cast<long>(cut));
    body.resize(file.size(), 0);
    const auto found = Carve(OnVolume(body, 5));
    EXPECT_TRUE(found.empty()) << Describe(found);
  }
}

// A FLAC stream that does not state its sample count (as written while
// streaming) ends with its last whole frame, whatever follows.
TEST_F(RecogniserTest, FlacWithoutASampleCountEndsWithItsLastFrame) {
  Bytes flac = ReadFile(*dir_ / "sample.flac");
  ASSERT_GT(flac.size(), 42u);
  // STREAMINFO's 36-bit sample count: the low half of byte 21 and bytes 22-25.
  flac[21] &= 0xF0;
  std::fill(flac.begin() + 22, flac.begin() + 26, 0);
  for (const unsigned seed : {9u, 10u}) {
    const auto found = Carve(OnVolume(flac, seed));
    ASSERT_EQ(found.size(), 1u) << Describe(found);
    EXPECT_EQ(found[0].offset, 4096u);
    EXPECT_TRUE(found[0].content == flac);
  }
}

TEST_F(RecogniserTest, Ole2StreamSizesMustAgreeWithTheirChains) {
  Bytes xls = ReadFile(*dir_ / "sample.xls");
  // The sample: FAT in sector 0, directory in sector 1, the Workbook stream
  // (entry 1, 5000 bytes) in sectors 2 to 11.
  ASSERT_EQ(xls.size(), 13u * 512);
  constexpr size_t kWorkbook = 512 * 2 + 128;
  constexpr size_t kFat = 512;
  auto put32 = [](Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  const struct {
    const char* what;
    size_t at;
    uint32_t value;
  } cases[] = {
      {"size beyond the chain", kWorkbook + 0x78, 9000},
      {"size short of the chain", kWorkbook + 0x78, 4200},
      {"stream in the directory's sector", kWorkbook + 0x74, 1},
      {"chain looping back", kFat + 11 * 4, 2},
  };
  ASSERT_EQ(Carve(OnVolume(xls, 6)).size(), 1u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes broken = xls;
    put32(broken, c.at, c.value);
    const auto found = Carve(OnVolume(broken, 6));
    EXPECT_TRUE(found.empty()) << Describe(found);
  }
}

// OLE2 headers that fail at their first table sector, before a real .doc:
// one whose FAT is as large as the scan's table budget allows (4 MiB on a
// volume this small, and half the bytes before the start), or a header in
// each sector listing up to 109 FAT sectors (of zeros, which end past the
// volume), as many as that budget takes. They pay for what they read, so
// the .doc still affords its tables.
TEST_F(RecogniserTest, Ole2HeadersThatFailEarlyLeaveTheTableBudgetToALaterFile) {
  const Bytes doc = ReadFile(*dir_ / "sample.doc");
  ASSERT_GT(doc.size(), 1024u);
  auto put32 = [](uint8_t* b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  auto header = [&](uint8_t* h, uint32_t fatSectors, uint32_t difatSectors, uint32_t firstFat) {
    std::memcpy(h, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    const uint8_t fields[] = {0x3E, 0, 3, 0, 0xFE, 0xFF, 9, 0, 6, 0};
    std::memcpy(h + 0x18, fields, sizeof(fields));
    put32(h, 0x2C, fatSectors);
    put32(h, 0x44, 0xFFFFFFFEu);  // no DIFAT sector where one is needed
    put32(h, 0x48, difatSectors);
    for (uint32_t i = 0; i < 109 && i < fatSectors; ++i) put32(h, 0x4C + 4 * i, firstFat + i);
  };
  const size_t volumeSize = 5 << 20;
  for (const size_t gap : {1, 2}) {
    // 8,128 FAT sectors and the 64 DIFAT sectors they need: the 4 MiB a
    // volume this small allows.
    Bytes one(volumeSize, 0);
    header(one.data(), 8128, 64, 0);
    // FAT sectors of zeros: their last sector's entries are all in use.
    Bytes many(volumeSize, 0);
    size_t headers = 0;
    for (uint64_t budget = 4 << 20;; ++headers) {
      // Stops where what is left at the .doc is less than its two sectors.
      if (budget + (headers + gap - 1) * 256 < 1024) break;
      const uint64_t left = budget + headers * 256;
      const uint32_t fat = static_cast<uint32_t>(std::min<uint64_t>(109, left / 512));
      header(many.data() + headers * 512, fat, 0, 400);
      budget -= fat * 512;
    }
    for (auto [what, volume, at] : {std::tuple{"one header", &one, gap},
                                    std::tuple{"a header in each sector", &many, headers + gap - 1}}) {
      SCOPED_TRACE(std::string(what) + ", the .doc " + std::to_string(gap) + " sectors after");
      std::copy(doc.begin(), doc.end(), volume->begin() + static_cast<long>(at * 512));
      const auto found = Carve(*volume);
      ASSERT_EQ(found.size(), 1u) << Describe(found);
      EXPECT_EQ(found[0].offset, at * 512);
      EXPECT_EQ(found[0].extension, "doc");
      EXPECT_TRUE(found[0].content == doc);
    }
  }
}

// A whole 2x2 BMP of 24 bits.
Bytes TinyBmp() {
  Bytes b(54 + 16, 0);
  const uint32_t fields[][2] = {{2, 70}, {10, 54}, {14, 40}, {18, 2}, {22, 2}, {34, 16}};
  for (const auto& f : fields)
    for (int i = 0; i < 4; ++i) b[f[0] + i] = static_cast<uint8_t>(f[1] >> (8 * i));
  b[0] = 'B';
  b[1] = 'M';
  b[26] = 1;
  b[28] = 24;
  for (size_t i = 54; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i * 7);
  return b;
}

// A whole 1x1 GIF.
Bytes TinyGif() {
  const char gif[] =
      "GIF89a\x01\x00\x01\x00\x00\x00\x00\x2C\0\0\0\0\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3B";
  return Bytes(gif, gif + sizeof(gif) - 1);
}

TEST_F(RecogniserTest, AWholeFileAfterACutOneIsFoundAndTheCutOneIsNot) {
  const struct {
    const char* cut;
    const char* whole;  // a sample, or "tiny.bmp" / "tiny.gif"
  } cases[] = {
      {"sample.bmp", "sample.bmp"}, {"sample.wav", "sample.wav"}, {"sample.xls", "sample.xls"},
      {"sample.doc", "sample.doc"}, {"sample.bmp", "tiny.bmp"},   {"sample.wav", "tiny.gif"},
  };
  for (const auto& c : cases) {
    const Bytes first = ReadFile(*dir_ / c.cut);
    const Bytes second = std::string(c.whole) == "tiny.bmp"   ? TinyBmp()
                         : std::string(c.whole) == "tiny.gif" ? TinyGif()
                                                              : ReadFile(*dir_ / c.whole);
    ASSERT_GT(first.size(), 2048u);
    for (size_t cut : {first.size() / 2, first.size() - 1024}) {
      SCOPED_TRACE(std::string(c.cut) + " cut at " + std::to_string(cut) + ", then " + c.whole);
      Bytes body(first.begin(), first.begin() + static_cast<long>(cut));
      body.resize((body.size() + 511) / 512 * 512, 0);
      const uint64_t secondAt = 4096 + body.size();
      body.insert(body.end(), second.begin(), second.end());
      const auto found = Carve(OnVolume(body, 7));
      ASSERT_EQ(found.size(), 1u) << Describe(found);
      EXPECT_EQ(found[0].offset, secondAt);
      EXPECT_TRUE(found[0].content == second) << Describe(found);
    }
  }
}

TEST_F(RecogniserTest, AFileInsideAWholeOneIsPartOfIt) {
  // A GIF at the start of the Workbook stream (sector 2 of the file).
  Bytes xls = ReadFile(*dir_ / "sample.xls");
  const Bytes gif = TinyGif();
  ASSERT_GT(xls.size(), 3 * 512 + gif.size());
  std::copy(gif.begin(), gif.end(), xls.begin() + 3 * 512);
  const auto found = Carve(OnVolume(xls, 8));
  ASSERT_EQ(found.size(), 1u) << Describe(found);
  EXPECT_EQ(found[0].extension, "xls");
  EXPECT_TRUE(found[0].content == xls);
}

TEST(CarverTest, RandomBytesYieldNothing) {
  for (unsigned seed : {11u, 12u, 13u}) {
    const auto found = Carve(Random(16u << 20, seed));
    EXPECT_TRUE(found.empty()) << Describe(found);
  }
}

TEST(CarverTest, StopFlagEndsTheScanBeforeTheFirstBlock) {
  const uint32_t stop = 1;
  Bytes volume(1 << 20, 0);
  const char kGif[] = "GIF89a\x01\x00\x01\x00\x00\x00\x00\x2C\0\0\0\0\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3B";
  std::memcpy(volume.data(), kGif, sizeof(kGif) - 1);
  EXPECT_EQ(Carve(volume).size(), 1u);
  EXPECT_TRUE(Carve(volume, &stop).empty());
}

// An FLV of |media| audio tags whose metadata states its size.
Bytes Flv(int media, unsigned seed) {
  const auto tag = [](uint8_t kind, const Bytes& payload) {
    const uint32_t n = static_cast<uint32_t>(payload.size());
    Bytes t = {kind, static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 8),
               static_cast<uint8_t>(n), 0, 0, 0, 0, 0, 0, 0};
    t.insert(t.end(), payload.begin(), payload.end());
    const uint32_t previous = 11 + n;
    for (int shift : {24, 16, 8, 0}) t.push_back(static_cast<uint8_t>(previous >> shift));
    return t;
  };
  Bytes tags;
  for (int i = 0; i < media; ++i) {
    const Bytes t = tag(8, Random(200 + 37 * i, seed + i));
    tags.insert(tags.end(), t.begin(), t.end());
  }
  // onMetaData: an array of one entry, "filesize", a number.
  const std::string head("\x02\x00\x0A" "onMetaData" "\x08\x00\x00\x00\x01"
                         "\x00\x08" "filesize" "\x00", 29);
  const size_t metaSize = head.size() + 8 + 3;
  const double size = 13.0 + 11 + metaSize + 4 + static_cast<double>(tags.size());
  uint64_t bits = 0;
  std::memcpy(&bits, &size, sizeof(bits));
  Bytes meta(head.begin(), head.end());
  for (int shift = 56; shift >= 0; shift -= 8) meta.push_back(static_cast<uint8_t>(bits >> shift));
  meta.insert(meta.end(), {0x00, 0x00, 0x09});
  Bytes flv = {'F', 'L', 'V', 1, 5, 0, 0, 0, 9, 0, 0, 0, 0};
  const Bytes m = tag(18, meta);
  flv.insert(flv.end(), m.begin(), m.end());
  flv.insert(flv.end(), tags.begin(), tags.end());
  return flv;
}

TEST(CarverTest, EachFlvIsMeasuredByItsOwnStatedSize) {
  // Two files of different sizes: the size the first states is not the
  // second's.
  const Bytes first = Flv(3, 40), second = Flv(5, 50);
  ASSERT_NE(first.size(), second.size());
  Bytes volume = Random(4096, 1);
  for (const Bytes* file : {&first, &second}) {
    volume.insert(volume.end(), file->begin(), file->end());
    volume.resize((volume.size() + 511) / 512 * 512 + 4096, 0);
  }
  const auto found = Carve(volume);
  ASSERT_EQ(found.size(), 2u) << Describe(found);
  EXPECT_TRUE(found[0].content == first);
  EXPECT_TRUE(found[1].content == second);
}

TEST(CarverTest, JpegNeedsAFrameAndAScanWithData) {
  const std::string soi = "\xFF\xD8", eoi = "\xFF\xD9";
  const std::string frame = std::string("\xFF\xC0\x00\x0B\x08\x00\x01\x00\x01\x01\x01\x11\x00", 13);
  const std::string scan = std::string("\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00", 10);
  const std::string data = "\x12\x34\xFF\x00\x56";
  const struct {
    const char* what;
    std::string file;
    bool found;
  } cases[] = {
      {"frame, scan and data", soi + frame + scan + data + eoi, true},
      {"frame and end only", soi + frame + eoi, false},
      {"scan without data", soi + frame + scan + eoi, false},
      {"scan without frame", soi + scan + data + eoi, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes volume(c.file.begin(), c.file.end());
    volume.resize(64 * 1024, 0);
    const auto found = Carve(volume);
    ASSERT_EQ(found.size(), c.found ? 1u : 0u) << Describe(found);
    if (c.found) {
      EXPECT_EQ(found[0].content.size(), c.file.size());
    }
  }
}

// A small PDF of three objects whose cross-reference section is |xref|,
// made by |makeXref| from the objects' offsets and its own offset.
std::string MakePdf(
    const std::function<std::string(const std::vector<size_t>&, size_t)>& makeXref) {
  std::string pdf = "%PDF-1.5\n";
  std::vector<size_t> offsets;
  const char* bodies[] = {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>",
                          "<< /Producer (test) >>"};
  for (size_t i = 0; i < 3; ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + bodies[i] + "\nendobj\n";
  }
  const size_t at = pdf.size();
  pdf += makeXref(offsets, at);
  pdf += "startxref\n" + std::to_string(at) + "\n%%EOF\n";
  return pdf;
}

std::string XrefTable(const std::vector<size_t>& offsets, size_t) {
  std::string table = "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
  char entry[32];
  for (size_t o : offsets) {
    std::snprintf(entry, sizeof(entry), "%010zu 00000 n \n", o);
    table += entry;
  }
  return table + "trailer\n<< /Size 4 /Root 1 0 R >>\n";
}

TEST(CarverTest, PdfCountsOnlyWithAParsedCrossReference) {
  const Bytes noise = Random(3000, 21);
  const struct {
    const char* what;
    std::string file;
    bool found;
  } cases[] = {
      {"table", MakePdf(XrefTable), true},
      {"stream", MakePdf([](const std::vector<size_t>&, size_t) {
         const std::string data(20, '\x01');
         return "4 0 obj\n<< /Type /XRef /Size 5 /W [1 2 1] /Root 1 0 R /Length 20 >>\nstream\n" +
                data + "\nendstream\nendobj\n";
       }), true},
      {"the word xref among random bytes", MakePdf([&](const std::vector<size_t>&, size_t) {
         return "xref" + std::string(noise.begin(), noise.end()) + "\n";
       }), false},
      {"an entry past the end", MakePdf([](const std::vector<size_t>& offsets, size_t at) {
         std::vector<size_t> wrong = offsets;
         wrong[1] = at + 100000;
         return XrefTable(wrong, at);
       }), false},
      {"an entry cut short", MakePdf([](const std::vector<size_t>& offsets, size_t at) {
         std::string table = XrefTable(offsets, at);
         table.erase(table.find(" n \n"), 1);
         return table;
       }), false},
      {"no trailer", MakePdf([](const std::vector<size_t>& offsets, size_t at) {
         std::string table = XrefTable(offsets, at);
         return table.substr(0, table.find("trailer"));
       }), false},
      {"an object that is no xref stream", MakePdf([](const std::vector<size_t>&, size_t) {
         return std::string("4 0 obj\n<< /Type /Page >>\nstream\nxx\nendstream\nendobj\n");
       }), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes volume(c.file.begin(), c.file.end());
    volume.resize(64 * 1024, 0);
    const auto found = Carve(volume);
    ASSERT_EQ(found.size(), c.found ? 1u : 0u) << Describe(found);
    if (c.found) {
      EXPECT_EQ(found[0].content.size(), c.file.size());
    }
  }
}

TEST(CarverTest, NamesAreTheSectorAndTheExtension) {
  EXPECT_EQ(CarvedFileName(0, "jpg"), "f0.jpg");
  EXPECT_EQ(CarvedFileName(512 * 123456ull, "pdf"), "f123456.pdf");
}

}  // namespace
}  // namespace wendmoor
