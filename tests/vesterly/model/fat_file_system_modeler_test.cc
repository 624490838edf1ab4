#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/FatFileSystemModeler.h"
#include "model/SectorWindow.h"
#include "volume_image_test_support.h"

namespace {

constexpr uint32_t kSector = 512;  // one sector per cluster

// A FAT volume laid out by hand: one table, 512-byte clusters. Fewer than
// 4085 clusters make FAT12, fewer than 65525 FAT16, more FAT32 (with its
// root directory in cluster kRoot32).
class FatImage {
 public:
  // Its chain runs through kRoot32 .. kRoot32 + 5.
  static constexpr uint32_t kRoot32 = 200;

  explicit FatImage(uint32_t clusters, uint16_t label12Or16 = 0) : clusters_(clusters) {
    type_ = clusters < 4085 ? 12 : clusters < 65525 ? 16 : 32;
    reserved_ = type_ == 32 ? 32 : 1;
    const uint16_t rootEntries = type_ == 32 ? 0 : 512;
    fatSectors_ = ((clusters + 2) * 4 + kSector - 1) / kSector;
    rootStart_ = reserved_ + fatSectors_;
    dataStart_ = rootStart_ + rootEntries * 32 / kSector;
    const uint32_t total = dataStart_ + clusters;
    image.size = uint64_t{total} * kSector;
    image.Put(0x0B, 2, kSector);
    image.Put(0x0D, 1, 1);
    image.Put(0x0E, 2, reserved_);
    image.Put(0x10, 1, 1);
    image.Put(0x11, 2, rootEntries);
    if (type_ == 32) {
      image.Put(0x24, 4, fatSectors_);
      image.Put(0x2C, 4, kRoot32);
      for (uint32_t c = kRoot32; c < kRoot32 + 5; ++c) SetFat(c, c + 1);
      SetFat(kRoot32 + 5, 0x0FFFFFFF);
    } else {
      image.Put(0x16, 2, fatSectors_);
    }
    if (total < 0x10000)
      image.Put(0x13, 2, total);
    else
      image.Put(0x20, 4, total);
    // The type text says nothing: only the cluster count counts.
    if (label12Or16) image.PutBytes(0x36, {'F', 'A', 'T', '1', static_cast<uint8_t>(label12Or16), ' ', ' ', ' '});
  }

  uint64_t ClusterAt(uint32_t c) const { return (uint64_t{dataStart_} + c - 2) * kSector; }
  uint64_t RootAt() const { return type_ == 32 ? ClusterAt(kRoot32) : uint64_t{rootStart_} * kSector; }
  int type() const { return type_; }

  void SetFat(uint32_t n, uint32_t v) {
    const uint64_t fat = uint64_t{reserved_} * kSector;
    if (type_ == 32) {
      image.Put(fat + n * 4, 4, v);
    } else if (type_ == 16) {
      image.Put(fat + n * 2, 2, v);
    } else {
      const uint64_t at = fat + n * 3 / 2;
      image.Put(at + 1, 1, 0);  // make room
      uint16_t word = static_cast<uint16_t>(image.bytes[at] | (image.bytes[at + 1] << 8));
      word = (n & 1) ? static_cast<uint16_t>((word & 0x000F) | (v << 4))
                     : static_cast<uint16_t>((word & 0xF000) | (v & 0x0FFF));
      image.Put(at, 2, word);
    }
  }

  VolumeImage image;

 private:
  uint32_t clusters_;
  int type_;
  uint16_t reserved_;
  uint32_t fatSectors_;
  uint32_t rootStart_;
  uint32_t dataStart_;
};

uint8_t ShortNameChecksum(const std::string& name11) {
  uint8_t sum = 0;
  for (char c : name11) sum = static_cast<uint8_t>(((sum & 1) << 7) + (sum >> 1) + static_cast<uint8_t>(c));
  return sum;
}

// Writes directory entries one after the other.
class DirWriter {
 public:
  DirWriter(VolumeImage* image, uint64_t at) : image_(image), at_(at) {}

  // An 8.3 entry; |name11| is the raw 11 bytes (0xE5 first for deleted).
  void Short(const std::string& name11, uint8_t attr, uint32_t start, uint32_t size) {
    std::vector<uint8_t> e(32, 0);
    std::copy(name11.begin(), name11.end(), e.begin());
    e[0x0B] = attr;
    e[0x14] = static_cast<uint8_t>(start >> 16);
    e[0x15] = static_cast<uint8_t>(start >> 24);
    e[0x1A] = static_cast<uint8_t>(start);
    e[0x1B] = static_cast<uint8_t>(start >> 8);
    for (int i = 0; i < 4; ++i) e[0x1C + i] = static_cast<uint8_t>(size >> (8 * i));
    // 2021-03-04 05:06:08
    e[0x0E] = e[0x16] = 0xC4;
    e[0x0F] = e[0x17] = 0x28;
    e[0x10] = e[0x18] = 0x64;
    e[0x11] = e[0x19] = 0x52;
    Add(e);
  }
  // Long-name pieces for |name|, last part first; |pieces| more than the
  // name needs repeat its last part. |checksums| may be given per piece.
  void Long(const std::u16string& name, uint8_t checksum, bool deleted, int pieces = 0,
            std::vector<uint8_t> checksums = {}) {
    std::u16string chars = name;
    if (chars.size() % 13) chars.push_back(0);
    while (chars.size() % 13) chars.push_back(0xFFFF);
    const int needed = static_cast<int>(chars.size() / 13);
    if (pieces < needed) pieces = needed;
    static const int kOffsets[13] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
    for (int k = pieces; k >= 1; --k) {
      std::vector<uint8_t> e(32, 0xFF);
      e[0] = deleted ? 0xE5 : static_cast<uint8_t>(k | (k == pieces ? 0x40 : 0));
      e[0x0B] = 0x0F;
      e[0x0C] = 0;
      e[0x0D] = checksums.empty() ? checksum : checksums[pieces - k];
      e[0x1A] = e[0x1B] = 0;
      const int part = std::min(k, needed) - 1;
      for (int i = 0; i < 13; ++i) {
        char16_t c = chars[part * 13 + i];
        e[kOffsets[i]] = static_cast<uint8_t>(c);
        e[kOffsets[i] + 1] = static_cast<uint8_t>(c >> 8);
      }
      Add(e);
    }
  }

 private:
  void Add(const std::vector<uint8_t>& e) {
    image_->PutBytes(at_, e);
    at_ += 32;
  }
  VolumeImage* image_;
  uint64_t at_;
};

class FatModelerTest : public VolumeImageTest {
 protected:
  FatFileSystemModeler* OpenFat(const FatImage& fat) {
    reader_ = Open(fat.image, kFileSystemFat);
    return static_cast<FatFileSystemModeler*>(reader_.get());
  }
  std::unique_ptr<AbstractFileSystemModeler> reader_;
};

TEST_F(FatModelerTest, TypeFollowsTheClusterCount) {
  struct Case {
    uint32_t clusters;
    uint16_t label;  // fifth character of the type text, 0 for none
    int type;
  } cases[] = {
      {1000, 0, 12}, {4084, '6', 12}, {4085, 0, 16}, {5000, '2', 16},
      {65524, 0, 16}, {65525, 0, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clusters);
    FatImage fat(c.clusters, c.label);
    FatFileSystemModeler* reader = OpenFat(fat);
    ASSERT_NE(nullptr, reader);
    EXPECT_EQ(c.type, reader->fatType());
    EXPECT_EQ(c.clusters, reader->total_clusters());
  }
}

TEST_F(FatModelerTest, ImpossibleBootSectorsFailTheOpen) {
  struct Case {
    const char* what;
    uint64_t at;
    int width;
    uint64_t value;
  } cases[] = {
      {"no sectors per cluster", 0x0D, 1, 0},   {"three sectors per cluster", 0x0D, 1, 3},
      {"sector size 0", 0x0B, 2, 0},            {"sector size 300", 0x0B, 2, 300},
      {"no reserved sector", 0x0E, 2, 0},       {"no table", 0x10, 1, 0},
      {"table size 0", 0x16, 2, 0},             {"volume smaller than its tables", 0x13, 2, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FatImage fat(1000);
    fat.image.Put(c.at, c.width, c.value);
    EXPECT_EQ(nullptr, OpenFat(fat));
  }
  FatImage sound(1000);
  EXPECT_NE(nullptr, OpenFat(sound));
}

TEST_F(FatModelerTest, NextClusterReadsEachTableWidth) {
  struct Case {
    uint32_t clusters;
    uint32_t n;
    uint32_t value;
    uint32_t next;  // 0: the chain ends
  } cases[] = {
      {1000, 4, 5, 5},
      {1000, 5, 700, 700},
      {1000, 341, 999, 999},  // straddles the table's first sector end
      {1000, 342, 3, 3},
      {1000, 6, 0, 0},
      {1000, 6, 1, 0},
      {1000, 6, 0xFF7, 0},
      {1000, 6, 0xFF8, 0},
      {1000, 6, 0xFFF, 0},
      {1000, 6, 1002, 0},  // past the last cluster
      {5000, 7, 4000, 4000},
      {5000, 7, 0xFFF7, 0},
      {5000, 7, 0xFFFF, 0},
      {5000, 7, 5002, 0},
      {70000, 9, 0xF0000011, 0x11},  // the top four bits are not part of the entry
      {70000, 9, 69999, 69999},
      {70000, 9, 0x0FFFFFF7, 0},
      {70000, 9, 0x1FFFFFF8, 0},
      {70000, 9, 0x0FFFFFFF, 0},
      {70000, 9, 70002, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.clusters << " clusters, entry " << c.n << " = " << c.value);
    FatImage fat(c.clusters);
    fat.SetFat(c.n, c.value);
    if (c.n == 341) fat.SetFat(342, 0x3BC);  // the neighbour shares a byte
    FatFileSystemModeler* reader = OpenFat(fat);
    ASSERT_NE(nullptr, reader);
    if (c.n == 341) EXPECT_EQ(0x3BCu, reader->NextCluster(342));  // the window starts past it
    EXPECT_EQ(c.next, reader->NextCluster(c.n));
    EXPECT_EQ(0u, reader->NextCluster(0));
    EXPECT_EQ(0u, reader->NextCluster(c.clusters + 2));
  }
}

TEST_F(FatModelerTest, WindowReadsAnEntryThatStraddlesItsEnd) {
  FatImage fat(1000);
  std::vector<uint8_t> table = Pattern(4 * kSector, 3);
  fat.image.PutBytes(kSector, table);  // the table starts at sector 1
  FatFileSystemModeler* reader = OpenFat(fat);
  ASSERT_NE(nullptr, reader);
  SectorWindow window;
  window.Reset(1, 4, 2);
  uint8_t two[2];
  ASSERT_TRUE(window.Read(reader, 0, 2, two));  // the window holds sectors 0 and 1
  EXPECT_EQ(table[0], two[0]);
  ASSERT_TRUE(window.Read(reader, 2 * kSector - 1, 2, two));
  EXPECT_EQ(table[2 * kSector - 1], two[0]);
  EXPECT_EQ(table[2 * kSector], two[1]);
  ASSERT_TRUE(window.Read(reader, 4 * kSector - 2, 2, two));
  EXPECT_EQ(table[4 * kSector - 1], two[1]);
  EXPECT_FALSE(window.Read(reader, 4 * kSector - 1, 2, two));  // past the region
}

// What a deleted file, a deleted folder and a live folder leave, on each type.
TEST_F(FatModelerTest, ScanReportsFoldersAndDeletedFilesWithTheirContent) {
  for (uint32_t clusters : {1000u, 5000u, 70000u}) {
    FatImage fat(clusters);
    SCOPED_TRACE(fat.type());
    VolumeImage& img = fat.image;
    DirWriter root(&img, fat.RootAt());
    std::map<std::string, std::vector<uint8_t>> expected;  // path -> content
    auto data = [&](const std::string& path, uint32_t start, uint32_t size) {
      std::vector<uint8_t> bytes = Pattern(size, static_cast<uint8_t>(start));
      img.PutBytes(fat.ClusterAt(start), bytes);
      if (!path.empty()) expected[path] = bytes;
    };
    root.Short("VOLUME     ", 0x08, 0, 0);
    // Cluster 2 holds the first file's start.
    root.Short("\xE5" "EST    TXT", 0x20, 2, 1300);
    data("~EST.TXT", 2, 1300);
    const std::string longShort = "\xE5" "ONGNA~1TXT";
    root.Long(u"Long Name Document.txt", ShortNameChecksum("LONGNA~1TXT"), true);
    root.Short(longShort, 0x20, 5, 512);
    data("Long Name Document.txt", 5, 512);
    root.Long(u"Pieces of two names", 0, true, 0, {0x11, 0x22});
    root.Short("\xE5" "ISMATCHBIN", 0x20, 6, 10);
    data("~ISMATCH.BIN", 6, 10);
    // 21 pieces do not fit a name: the short one stands.
    root.Long(u"Twenty one pieces", 0x33, true, 21);
    root.Short("\xE5" "OOLONG DAT", 0x20, 7, 10);
    data("~OOLONG.DAT", 7, 10);
    // 20 pieces hold a name of 255 characters.
    const std::u16string longest(255, u'x');
    root.Long(longest, 0x44, true);
    root.Short("\xE5" "XXXXX~1   ", 0x20, 15, 3);
    data(std::string(255, 'x'), 15, 3);
    root.Short("LIVE    TXT", 0x20, 8, 10);
    data("", 8, 10);
    root.Short("\xE5" "MPTY   TXT", 0x20, 0, 0);
    expected["~MPTY.TXT"] = {};
    root.Short("\xE5" "NCLUST TXT", 0x20, 1, 10);
    root.Short("\xE5" "ASTEND TXT", 0x20, clusters + 2, 10);
    // FAT32 takes the start's high half from 0x14; the others do not.
    root.Short("\xE5" "IGH    BIN", 0x20, 0x10000 | 13, 600);
    data("~IGH.BIN", fat.type() == 32 ? (0x10000 | 13) : 13, 600);
    // A live folder over two clusters of a chain.
    root.Short("DIR        ", 0x10, 20, 0);
    expected["DIR"] = {};
    fat.SetFat(20, 21);
    fat.SetFat(21, 0x0FFFFFFF);
    DirWriter dir(&img, fat.ClusterAt(20));
    dir.Short(".          ", 0x10, 20, 0);
    dir.Short("..         ", 0x10, 0, 0);
    dir.Short("\xE5" "NNER   TXT", 0x20, 9, 100);
    data("DIR/~NNER.TXT", 9, 100);
    dir.Short("KEEP    TXT", 0x20, 16, 10);
    DirWriter second(&img, fat.ClusterAt(21));
    second.Short("\xE5" "ECOND  TXT", 0x20, 11, 5);
    data("DIR/~ECOND.TXT", 11, 5);
    // A deleted folder: what it holds counts as deleted.
    root.Short("\xE5" "ONE       ", 0x10, 22, 0);
    expected["~ONE"] = {};
    DirWriter gone(&img, fat.ClusterAt(22));
    gone.Short(".          ", 0x10, 22, 0);
    gone.Short("LEFT    TXT", 0x20, 12, 20);
    data("~ONE/LEFT.TXT", 12, 20);
    // On FAT32 the root's chain goes on through an entry with its top bits set.
    if (fat.type() == 32) fat.SetFat(FatImage::kRoot32, 0xF0000000 | (FatImage::kRoot32 + 1));

    FatFileSystemModeler* reader = OpenFat(fat);
    ASSERT_NE(nullptr, reader);
    auto found = Scan(reader);
    ExpectFiles(found, expected);
    ASSERT_TRUE(found.count("~ONE/LEFT.TXT"));
    EXPECT_EQ(u"~ONE", found["~ONE/LEFT.TXT"]->parentName);
    EXPECT_EQ(132593079680000000u, found["~EST.TXT"]->lastWriteTime);  // 2021-03-04 05:06:08
  }
}

TEST_F(FatModelerTest, WalksEndOnLoopsDepthAndStop) {
  FatImage fat(1000);
  VolumeImage& img = fat.image;
  DirWriter root(&img, fat.RootAt());
  // A folder that holds itself, and one whose chain comes back on itself.
  root.Short("LOOP       ", 0x10, 40, 0);
  fat.SetFat(40, 0xFFF);
  DirWriter(&img, fat.ClusterAt(40)).Short("BACK       ", 0x10, 40, 0);
  root.Short("RING       ", 0x10, 41, 0);
  fat.SetFat(41, 42);
  fat.SetFat(42, 41);
  DirWriter(&img, fat.ClusterAt(41)).Short("\xE5" "1      TXT", 0x20, 0, 0);
  DirWriter(&img, fat.ClusterAt(42)).Short("\xE5" "2      TXT", 0x20, 0, 0);
  // Folders nested deeper than any walk goes.
  root.Short("D          ", 0x10, 100, 0);
  for (uint32_t c = 100; c < 400; ++c) {
    fat.SetFat(c, 0xFFF);
    DirWriter(&img, fat.ClusterAt(c)).Short("D          ", 0x10, c + 1, 0);
  }

  FatFileSystemModeler* reader = OpenFat(fat);
  ASSERT_NE(nullptr, reader);
  auto found = Scan(reader);
  EXPECT_TRUE(found.count("LOOP/BACK"));
  EXPECT_TRUE(found.count("RING/~1.TXT"));
  EXPECT_TRUE(found.count("RING/~2.TXT"));
  size_t nested = 0;
  for (const auto& [path, info] : found)
    if (path[0] == 'D') ++nested;
  EXPECT_EQ(static_cast<size_t>(FatFileSystemModeler::kMaxWalkDepth), nested);

  reader = OpenFat(fat);
  ASSERT_NE(nullptr, reader);
  EXPECT_TRUE(Scan(reader, 1).empty());
}

}  // namespace
