#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "base/synchronization/waitable_event.h"

#include "model/FatFileSystemModeler.h"
#include "model/SectorWindow.h"
#include "platform/storage/device_io.h"
#include "volume_image_test_support.h"

namespace {

constexpr uint32_t kSector = 512;  // one sector per cluster

// A FAT volume laid out by hand: one table, 512-byte clusters. Fewer than
// 4085 clusters make FAT12, fewer than 65525 FAT16, more (or |fat32|) FAT32
// (with its root directory in cluster kRoot32).
class FatImage {
 public:
  // Its chain runs through kRoot32 .. kRoot32 + 5.
  static constexpr uint32_t kRoot32 = 200;

  explicit FatImage(uint32_t clusters, uint16_t label12Or16 = 0, bool fat32 = false)
      : clusters_(clusters) {
    type_ = fat32 ? 32 : clusters < 4085 ? 12 : clusters < 65525 ? 16 : 32;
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
  // Where the table ends and where the fixed root (FAT12, FAT16) begins.
  uint64_t TableEnd() const { return uint64_t{rootStart_} * kSector; }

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

// The checksum for |name11| with |first| as its first byte.
uint8_t ChecksumWithFirst(uint8_t first, std::string name11) {
  name11[0] = static_cast<char>(first);
  return ShortNameChecksum(name11);
}

// Writes directory entries one after the other.
class DirWriter {
 public:
  DirWriter(VolumeImage* image, uint64_t at) : image_(image), at_(at) {}

  // An 8.3 entry; |name11| is the raw 11 bytes (0xE5 first for deleted).
  // |caseBits| is byte 0x0C: 0x08 base, 0x10 extension in lower case.
  void Short(const std::string& name11, uint8_t attr, uint32_t start, uint32_t size,
             uint8_t caseBits = 0) {
    std::vector<uint8_t> e(32, 0);
    std::copy(name11.begin(), name11.end(), e.begin());
    e[0x0B] = attr;
    e[0x0C] = caseBits;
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
  uint64_t at() const { return at_; }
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

class GrownFolders;

using CountingFatReader = CountingReader<FatFileSystemModeler>;

class FatModelerTest : public VolumeImageTest {
 protected:
  FatFileSystemModeler* OpenFat(const FatImage& fat) {
    reader_ = Open(fat.image, kFileSystemFat);
    return static_cast<FatFileSystemModeler*>(reader_.get());
  }
  // A reader of |fat| that counts its cluster reads, or null.
  CountingFatReader* OpenCounting(const FatImage& fat) {
    return VolumeImageTest::OpenCounting<FatFileSystemModeler>(fat.image, kFileSystemFat, &reader_);
  }
  // Writes |grown| into |fat| and scans it: the files found, path to
  // content.
  std::map<std::string, std::vector<uint8_t>> ScanFiles(const FatImage& fat, GrownFolders* grown);
  std::unique_ptr<AbstractFileSystemModeler> reader_;
};

// FAT32 is the layout without a 16-bit table size, whatever its cluster
// count; the count tells FAT12 from FAT16. A small FAT32 volume's root is
// read from its cluster.
TEST_F(FatModelerTest, TypeFollowsTheLayoutAndTheClusterCount) {
  struct Case {
    uint32_t clusters;
    uint16_t label;  // fifth character of the type text, 0 for none
    bool fat32;      // the FAT32 layout
    int type;
  } cases[] = {
      {1000, 0, false, 12},  {4084, '6', false, 12}, {4085, 0, false, 16},
      {5000, '2', false, 16}, {65524, 0, false, 16}, {65525, 0, false, 32},
      {16348, '6', true, 32}, {1000, 0, true, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.clusters << (c.fat32 ? " FAT32 layout" : ""));
    FatImage fat(c.clusters, c.label, c.fat32);
    DirWriter root(&fat.image, fat.RootAt());
    root.Short("\xE5" "ONE    TXT", 0x20, 3, 5);
    FatFileSystemModeler* reader = OpenFat(fat);
    ASSERT_NE(nullptr, reader);
    EXPECT_EQ(c.type, reader->fatType());
    EXPECT_EQ(c.clusters, reader->total_clusters());
    EXPECT_EQ(1u, Scan(reader).count("~ONE.TXT"));
  }
  // The FAT32 layout has no fixed root.
  FatImage withRoot(1000, 0, true);
  withRoot.image.Put(0x11, 2, 512);
  EXPECT_EQ(nullptr, OpenFat(withRoot));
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
    if (c.n == 341) {
      EXPECT_EQ(0x3BCu, reader->NextCluster(342));  // the window starts past it
    }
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
    root.Long(longest, ChecksumWithFirst('X', "XXXXXX~1   "), true);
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
    gone.Short("..         ", 0x10, 0, 0);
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

// Scans with |reader| (closing it) and returns what Scan returned; |found|
// gets the reported paths.
int64_t ScanCounting(AbstractFileSystemModeler* reader, PartitionerInfo* volume,
                     std::set<std::string>* found, std::atomic<uint32_t>* stop = nullptr,
                     base::WaitableEvent* pause = nullptr) {
  std::atomic<uint32_t> noStop{0};
  const int64_t result = reader->Scan(
      volume, stop ? stop : &noStop, pause,
      [found](RecoverFileInfo& info) {
        std::unique_ptr<RecoverFileInfo> owned(&info);
        std::string path = base::UTF16ToUTF8(info.fileFullPath + info.fileName);
        for (char& c : path)
          if (c == '\\') c = '/';
        if (found) found->insert(path);
      },
      nullptr);
  reader->Close();
  return result;
}

// A deleted folder goes on through the free clusters after its first one,
// skipping those in use, as long as they hold directory entries; past a
// cluster of other data it goes on at the next cluster of deleted entries;
// it ends at its end marker.
TEST_F(FatModelerTest, DeletedFolderGoesOnThroughTheFreeClustersAfterIt) {
  FatImage fat(5000);
  VolumeImage& img = fat.image;
  DirWriter root(&img, fat.RootAt());
  std::map<std::string, std::vector<uint8_t>> expected;
  root.Short("\xE5" "HOTOS     ", 0x10, 30, 0);
  expected["~HOTOS"] = {};
  root.Short("LIVE    BIN", 0x20, 32, 512);
  fat.SetFat(32, 0xFFFF);
  img.PutBytes(fat.ClusterAt(32), Pattern(512, 9));
  DirWriter photos(&img, fat.ClusterAt(30));
  photos.Short(".          ", 0x10, 30, 0);
  photos.Short("..         ", 0x10, 0, 0);
  auto name11 = [](const char* prefix, int i) {
    char buffer[12];
    snprintf(buffer, sizeof buffer, "\xE5%s%02d    JPG", prefix, i);
    return std::string(buffer);
  };
  for (int i = 0; i < 13; ++i) {
    photos.Short(name11("P", i), 0x20, 0, 0);
    expected["~HOTOS/~P" + std::to_string(100 + i).substr(1) + ".JPG"] = {};
  }
  // A long name whose pieces straddle the first cluster's end.
  const std::string shortName = "\xE5" "ASTPH~1JPG";
  photos.Long(u"Last photo of the first cluster.jpg", ChecksumWithFirst('L', shortName), true);
  expected["~HOTOS/Last photo of the first cluster.jpg"] = {};
  ASSERT_EQ(fat.ClusterAt(31) + 2 * 32, photos.at());
  photos.Short(shortName, 0x20, 0, 0);
  for (int i = 0; i < 13; ++i) {
    photos.Short(name11("Q", i), 0x20, 0, 0);
    expected["~HOTOS/~Q" + std::to_string(100 + i).substr(1) + ".JPG"] = {};
  }
  // Cluster 32 is the live file's; the folder goes on at 33 and ends there.
  DirWriter third(&img, fat.ClusterAt(33));
  third.Short(name11("R", 0), 0x20, 0, 0);
  expected["~HOTOS/~R00.JPG"] = {};
  DirWriter(&img, fat.ClusterAt(34)).Short(name11("S", 0), 0x20, 0, 0);

  // Another one runs into a free cluster of other data: its next cluster is
  // the next one of deleted entries after it.
  root.Short("\xE5" "THER      ", 0x10, 40, 0);
  expected["~THER"] = {};
  DirWriter other(&img, fat.ClusterAt(40));
  other.Short(".          ", 0x10, 40, 0);
  other.Short("..         ", 0x10, 0, 0);
  for (int i = 0; i < 14; ++i) {
    other.Short(name11("A", i), 0x20, 0, 0);
    expected["~THER/~A" + std::to_string(100 + i).substr(1) + ".JPG"] = {};
  }
  // That data is the file the cluster names first.
  img.PutBytes(fat.ClusterAt(41), Pattern(512, 1));
  DirWriter(&img, fat.ClusterAt(42)).Short(name11("B", 0), 0x20, 41, 512);
  expected["~THER/~B00.JPG"] = Pattern(512, 1);

  FatFileSystemModeler* reader = OpenFat(fat);
  ASSERT_NE(nullptr, reader);
  ExpectFiles(Scan(reader), expected);
}

// A deleted folder that fills its first cluster does not walk on into a
// deleted sibling folder that begins at its next free cluster.
TEST_F(FatModelerTest, DeletedFolderDoesNotWalkOnIntoAnotherFolder) {
  FatImage fat(5000);
  VolumeImage& img = fat.image;
  std::map<std::string, std::vector<uint8_t>> expected;
  DirWriter(&img, fat.RootAt()).Short("\xE5" "ARENT     ", 0x10, 60, 0);
  expected["~ARENT"] = {};
  DirWriter parent(&img, fat.ClusterAt(60));
  parent.Short(".          ", 0x10, 60, 0);
  parent.Short("..         ", 0x10, 0, 0);
  parent.Short("\xE5" "A         ", 0x10, 61, 0);
  parent.Short("\xE5" "B         ", 0x10, 62, 0);
  expected["~ARENT/~A"] = {};
  expected["~ARENT/~B"] = {};
  DirWriter a(&img, fat.ClusterAt(61));
  a.Short(".          ", 0x10, 61, 0);
  a.Short("..         ", 0x10, 60, 0);
  for (int i = 0; i < 14; ++i) {
    char name11[12];
    snprintf(name11, sizeof name11, "\xE5" "A%02d    TXT", i);
    a.Short(name11, 0x20, 0, 0);
    expected["~ARENT/~A/~A" + std::to_string(100 + i).substr(1) + ".TXT"] = {};
  }
  ASSERT_EQ(fat.ClusterAt(62), a.at());  // A's first cluster is full
  DirWriter b(&img, fat.ClusterAt(62));
  b.Short(".          ", 0x10, 62, 0);
  b.Short("..         ", 0x10, 60, 0);
  b.Short("\xE5" "INB    TXT", 0x20, 0, 0);
  expected["~ARENT/~B/~INB.TXT"] = {};

  FatFileSystemModeler* reader = OpenFat(fat);
  ASSERT_NE(nullptr, reader);
  ExpectFiles(Scan(reader), expected);
}

// A deleted folder whose first cluster is in use again is reported but not
// walked, and never keeps a live folder on that cluster from being walked.
TEST_F(FatModelerTest, DeletedFolderOnAReusedClusterIsNotWalked) {
  FatImage fat(5000);
  VolumeImage& img = fat.image;
  DirWriter root(&img, fat.RootAt());
  root.Short("\xE5" "OLD       ", 0x10, 50, 0);
  root.Short("DOCS       ", 0x10, 50, 0);
  fat.SetFat(50, 51);
  fat.SetFat(51, 0xFFFF);
  DirWriter docs(&img, fat.ClusterAt(50));
  docs.Short(".          ", 0x10, 50, 0);
  docs.Short("..         ", 0x10, 0, 0);
  docs.Short("\xE5" "ONE    TXT", 0x20, 0, 0);
  docs.Short("KEEP    TXT", 0x20, 0, 0);
  DirWriter(&img, fat.ClusterAt(51)).Short("\xE5" "TWO    TXT", 0x20, 0, 0);

  FatFileSystemModeler* reader = OpenFat(fat);
  ASSERT_NE(nullptr, reader);
  ExpectFiles(Scan(reader), {{"~OLD", {}}, {"DOCS", {}}, {"DOCS/~ONE.TXT", {}},
                             {"DOCS/~TWO.TXT", {}}});
}

// A deleted file's clusters are its first one and the free ones after it;
// when they do not cover its size, it is reported without content.
TEST_F(FatModelerTest, DeletedFileTakesTheFreeClustersAfterItsStart) {
  constexpr uint32_t kClusters = 5000;
  constexpr uint32_t kLast = kClusters + 1;
  struct Case {
    const char* what;
    uint32_t start;
    uint32_t size;
    std::vector<uint32_t> inUse;
    std::vector<uint32_t> clusters;  // where the content lies; none: not stored
    // Start clusters other entries name, deleted or live; a live one's
    // cluster left free in the table (a table that lies).
    std::vector<uint32_t> deletedStarts = {};
    std::vector<uint32_t> liveStarts = {};
  } cases[] = {
      {"around a live cluster", 60, 1000, {61}, {60, 62}},
      // The run would go on into another deleted file's first cluster: the
      // bytes there are that file's as far as anything tells.
      {"into another deleted file's start", 60, 1300, {61}, {}, {62}},
      {"up to another deleted file's start", 60, 1000, {61}, {60, 62}, {63}},
      {"into a live file's start the table says is free", 60, 1000, {}, {}, {}, {61}},
      {"from a live file's start the table says is free", 60, 600, {}, {}, {}, {60}},
      {"around a run of live clusters", 60, 1300, {61, 62, 63, 65}, {60, 64, 66}},
      {"first cluster in use again", 60, 600, {60}, {}},
      {"cut by the volume's end", kLast, 1025, {}, {}},
      {"one cluster short at the volume's end", kLast - 1, 1025, {}, {}},
      {"the free clusters run out", kLast - 1, 1025, {kLast}, {}},
      {"larger than the volume", 60, 0xFFFFFF00u, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FatImage fat(kClusters);
    for (uint32_t n = 60; n <= 66; ++n) fat.image.PutBytes(fat.ClusterAt(n), Pattern(512, n));
    fat.image.PutBytes(fat.ClusterAt(kLast), Pattern(512, 1));
    for (uint32_t n : c.inUse) fat.SetFat(n, 0xFFFF);
    DirWriter root(&fat.image, fat.RootAt());
    root.Short("\xE5" "ILE    BIN", 0x20, c.start, c.size);
    for (uint32_t n : c.deletedStarts) root.Short("\xE5" "THER   BIN", 0x20, n, 512);
    for (uint32_t n : c.liveStarts) root.Short("LIVE    BIN", 0x20, n, 512);
    CountingFatReader* reader = OpenCounting(fat);
    ASSERT_NE(nullptr, reader);
    auto found = Scan(reader);
    ASSERT_EQ(1u, found.count("~ILE.BIN"));
    const RecoverFileInfo& info = *found["~ILE.BIN"];
    EXPECT_EQ(static_cast<int64_t>(c.size), info.dataSize);
    if (c.clusters.empty()) {
      EXPECT_EQ(RecoverFileInfo::kNoFileIndex, info.fileIndex);
      // Refused before any of its bytes is read (the fixed root is no
      // cluster; another deleted file is read for its own).
      EXPECT_EQ(c.deletedStarts.size(), reader->clustersRead);
      continue;
    }
    std::vector<uint8_t> content;
    for (uint32_t n : c.clusters) {
      std::vector<uint8_t> bytes = Pattern(512, static_cast<uint8_t>(n));
      content.insert(content.end(), bytes.begin(), bytes.end());
    }
    content.resize(c.size);
    EXPECT_TRUE(ContentOf(info) == content);
  }
}

// Deleted files of one scan that meet the same live clusters, from before
// and after them, each skip them; one that starts inside them, or would run
// on into another's first cluster, is not stored.
TEST_F(FatModelerTest, DeletedFilesOfOneScanSkipTheSameLiveClusters) {
  FatImage fat(5000);
  for (uint32_t n = 56; n <= 90; ++n) fat.image.PutBytes(fat.ClusterAt(n), Pattern(512, n));
  for (uint32_t n = 61; n <= 70; ++n) fat.SetFat(n, n == 70 ? 0xFFFF : n + 1);
  fat.SetFat(73, 0xFFFF);
  struct Case {
    const char* name11;
    uint32_t start;
    std::vector<uint32_t> clusters;
  } cases[] = {
      {"\xE5" "       AAA", 60, {60, 71}},       {"\xE5" "       BBB", 65, {}},
      // DDD would run on into AAA's first cluster: not its bytes.
      {"\xE5" "       CCC", 80, {80, 81}},       {"\xE5" "       DDD", 59, {}},
      {"\xE5" "       EEE", 56, {56, 57, 58}},
  };
  DirWriter root(&fat.image, fat.RootAt());
  std::map<std::string, std::vector<uint8_t>> expected;
  std::set<std::string> notStored;
  for (const Case& c : cases) {
    const std::string name = std::string("~.") + (c.name11 + 8);
    if (c.clusters.empty()) {
      root.Short(c.name11, 0x20, c.start, 1000);
      notStored.insert(name);
      continue;
    }
    std::vector<uint8_t> content;
    for (uint32_t n : c.clusters) {
      std::vector<uint8_t> bytes = Pattern(512, static_cast<uint8_t>(n));
      content.insert(content.end(), bytes.begin(), bytes.end());
    }
    content.resize(content.size() - 11);
    root.Short(c.name11, 0x20, c.start, static_cast<uint32_t>(content.size()));
    expected[name] = content;
  }
  FatFileSystemModeler* reader = OpenFat(fat);
  ASSERT_NE(nullptr, reader);
  auto found = Scan(reader);
  for (const std::string& name : notStored) {
    SCOPED_TRACE(name);
    ASSERT_EQ(1u, found.count(name));
    EXPECT_EQ(1000, found[name]->dataSize);
    EXPECT_EQ(RecoverFileInfo::kNoFileIndex, found[name]->fileIndex);
    found.erase(name);
  }
  ExpectFiles(found, expected);
}

// A volume whose table or root cannot be read fails: its open, or its scan.
TEST_F(FatModelerTest, UnreadableVolumesFail) {
  struct Case {
    const char* what;
    uint32_t clusters;
    int cut;  // 0: at 1 KiB, 1: mid-table, 2: mid-root, 3: before the root cluster
    bool opens;
  } cases[] = {
      {"cut at 1 KiB", 5000, 0, false},    {"cut mid-table", 5000, 1, false},
      {"FAT12 cut mid-table", 1000, 1, false}, {"cut mid-root", 5000, 2, true},
      {"FAT32 cut before its root", 70000, 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FatImage fat(c.clusters);
    DirWriter(&fat.image, fat.RootAt()).Short("\xE5" "ILE    BIN", 0x20, 0, 0);
    const uint64_t cut = c.cut == 0   ? 1024
                         : c.cut == 1 ? fat.TableEnd() - 3 * kSector
                         : c.cut == 2 ? fat.TableEnd() + 8 * kSector
                                      : fat.RootAt();
    fat.image.bytes.resize(std::min<uint64_t>(fat.image.bytes.size(), cut));
    fat.image.size = cut;
    FatFileSystemModeler* reader = OpenFat(fat);
    if (!c.opens) {
      EXPECT_EQ(nullptr, reader);
      continue;
    }
    ASSERT_NE(nullptr, reader);
    std::set<std::string> found;
    EXPECT_EQ(AbstractFileSystemModeler::kScanFailed, ScanCounting(reader, &volume_, &found));
  }
  // The same volume whole scans normally.
  FatImage whole(5000);
  DirWriter(&whole.image, whole.RootAt()).Short("\xE5" "ILE    BIN", 0x20, 0, 0);
  std::set<std::string> found;
  EXPECT_EQ(1, ScanCounting(OpenFat(whole), &volume_, &found));
  EXPECT_EQ(std::set<std::string>{"~ILE.BIN"}, found);
}

// A long name names only the short entry whose checksum it keeps; a deleted
// entry's first byte is lost, so the one its long name gives must do. A
// long name "." or ".." never hides an entry.
TEST_F(FatModelerTest, LongNamesNameOnlyTheirOwnShortEntry) {
  FatImage fat(5000);
  VolumeImage& img = fat.image;
  DirWriter root(&img, fat.RootAt());
  root.Long(u"Report of the quarter.txt", ChecksumWithFirst('R', "REPORT~1TXT"), true);
  root.Short("\xE5" "EPORT~1TXT", 0x20, 0, 0);
  // Pieces left from another name: their checksum needs a first byte 0x01.
  root.Long(u"Not mine.txt", ChecksumWithFirst(0x01, "OTHER   TXT"), true);
  root.Short("\xE5" "THER   TXT", 0x20, 0, 0);
  root.Long(u"..", ChecksumWithFirst('D', "DOTDIR     "), true);
  root.Short("\xE5" "OTDIR     ", 0x10, 80, 0);
  DirWriter dots(&img, fat.ClusterAt(80));
  dots.Short(".          ", 0x10, 80, 0);
  dots.Short("..         ", 0x10, 0, 0);
  dots.Short("\xE5" "ILE    TXT", 0x20, 0, 0);
  // Live entries of a deleted folder keep their whole checksum.
  root.Short("\xE5" "ONE       ", 0x10, 82, 0);
  DirWriter gone(&img, fat.ClusterAt(82));
  gone.Short(".          ", 0x10, 82, 0);
  gone.Short("..         ", 0x10, 0, 0);
  gone.Long(u"Wrong.txt", ChecksumWithFirst('O', "KEEP    TXT"), false);
  gone.Short("KEEP    TXT", 0x20, 0, 0);
  gone.Long(u"Right name.txt", ShortNameChecksum("MATCH   TXT"), false);
  gone.Short("MATCH   TXT", 0x20, 0, 0);

  FatFileSystemModeler* reader = OpenFat(fat);
  ASSERT_NE(nullptr, reader);
  ExpectFiles(Scan(reader), {{"Report of the quarter.txt", {}},
                             {"~THER.TXT", {}},
                             {"~OTDIR", {}},
                             {"~OTDIR/~ILE.TXT", {}},
                             {"~ONE", {}},
                             {"~ONE/KEEP.TXT", {}},
                             {"~ONE/Right name.txt", {}}});
}

// The walk passes the pause gate before each folder unit it reads (first
// the units that name folders, then all of them); a stop given while paused
// ends it before the next unit.
TEST_F(FatModelerTest, WalkPassesThePauseGateAtEachFolderUnit) {
  FatImage fat(5000);
  VolumeImage& img = fat.image;
  DirWriter root(&img, fat.RootAt());
  root.Short("DIR        ", 0x10, 20, 0);
  fat.SetFat(20, 21);
  fat.SetFat(21, 0xFFFF);
  DirWriter(&img, fat.ClusterAt(20)).Short("\xE5" "NE     TXT", 0x20, 0, 0);
  DirWriter(&img, fat.ClusterAt(21)).Short("\xE5" "WO     TXT", 0x20, 0, 0);
  root.Short("\xE5" "ONE       ", 0x10, 30, 0);
  DirWriter three(&img, fat.ClusterAt(30));
  three.Short(".          ", 0x10, 30, 0);
  three.Short("..         ", 0x10, 0, 0);
  three.Short("\xE5" "HREE   TXT", 0x20, 0, 0);

  struct Case {
    int stopAtPass;  // 0: never
    int passes;
    std::set<std::string> found;
  } cases[] = {
      {0, 8, {"DIR", "DIR/~NE.TXT", "DIR/~WO.TXT", "~ONE", "~ONE/~HREE.TXT"}},
      {2, 2, {}},
      {6, 6, {"DIR"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stopAtPass);
    FatFileSystemModeler* reader = OpenFat(fat);
    ASSERT_NE(nullptr, reader);
    std::atomic<uint32_t> stop{0};
    base::WaitableEvent event(false, true);
    int passes = 0;
    reader->SetPauseGate([&](base::WaitableEvent* gate) {
      EXPECT_EQ(&event, gate);
      if (++passes == c.stopAtPass) stop = 1;
    });
    std::set<std::string> found;
    ScanCounting(reader, &volume_, &found, &stop, &event);
    EXPECT_EQ(c.passes, passes);
    EXPECT_EQ(c.found, found);
  }
}

// A deleted folder's long name stands only when the first byte that the
// long name itself gives its short name makes the checksum; short names are
// shown in the case their entry records.
TEST_F(FatModelerTest, DeletedEntryNamesFollowTheirLongNameAndCaseBits) {
  struct Case {
    std::u16string longName;  // empty: none
    uint8_t checksumFirst;    // the first byte the checksum is made with
    std::string name11;       // as stored, first byte 0xE5 in place
    uint8_t caseBits;
    std::string shown;
  } cases[] = {
      {u"Quarterly report.txt", 'Q', "QUARTE~1TXT", 0, "Quarterly report.txt"},
      // A stale long name whose checksum another first byte gives.
      {u"Another file.txt", 'Q', "QUARTE~2TXT", 0, "~UARTE~2.TXT"},
      // One whose own first letter fits cannot be told from the right one.
      {u"Another file.txt", 'A', "QUARTE~3TXT", 0, "Another file.txt"},
      // Leading dots and spaces are dropped, lower case goes up.
      {u".bashrc", 'B', "BASHRC~1   ", 0, ".bashrc"},
      {u"..  x files", 'X', "XFILES~1   ", 0, "..  x files"},
      {u".bashrc", '.', "BASHRC~2   ", 0, "~ASHRC~2"},
      // Characters no short name holds become '_'.
      {u"+plus;.txt", '_', "_PLUS_~1TXT", 0, "+plus;.txt"},
      {u"[box].txt", '[', "_BOX_~1 TXT", 0, "~BOX_~1.TXT"},
      // Outside ASCII: a code page byte or '_'.
      {u"\u00D6l.txt", 0x99, "\x99L~1    TXT", 0, "\u00D6l.txt"},
      {u"\u4E2D\u6587.txt", '_', "____~1  TXT", 0, "\u4E2D\u6587.txt"},
      {u"\u4E2D\u6587.txt", 'Z', "Z___~1  TXT", 0, "~___~1.TXT"},
      // No long name: the case bits.
      {u"", 0, "PHOTOS     ", 0x08, "~hotos"},
      {u"", 0, "README  TXT", 0x10, "~EADME.txt"},
      {u"", 0, "README  TXT", 0x18, "~eadme.txt"},
      {u"", 0, "R2D2    JPG", 0x08, "~2d2.JPG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    FatImage fat(5000);
    DirWriter root(&fat.image, fat.RootAt());
    if (!c.longName.empty()) root.Long(c.longName, ChecksumWithFirst(c.checksumFirst, c.name11), true);
    root.Short("\xE5" + c.name11.substr(1), 0x20, 0, 0, c.caseBits);
    FatFileSystemModeler* reader = OpenFat(fat);
    ASSERT_NE(nullptr, reader);
    std::set<std::string> found;
    ScanCounting(reader, &volume_, &found);
    EXPECT_EQ(std::set<std::string>{c.shown}, found);
  }
  // Live entries keep their case too.
  FatImage fat(5000);
  DirWriter(&fat.image, fat.RootAt()).Short("DOCS       ", 0x10, 0, 0, 0x08);
  std::set<std::string> found;
  ScanCounting(OpenFat(fat), &volume_, &found);
  EXPECT_EQ(std::set<std::string>{"docs"}, found);
}

// Writes a deleted folder's "." and ".." at |at| and returns the writer.
DirWriter FolderStart(VolumeImage* img, uint64_t at, uint32_t self, uint32_t parent) {
  DirWriter dir(img, at);
  dir.Short(".          ", 0x10, self, 0);
  dir.Short("..         ", 0x10, parent, 0);
  return dir;
}

// A deleted folder filled one file at a time: each of its later clusters
// was given out right after the data of the files named before it (and of
// the file whose entries it takes), so the read-on passes over the clusters
// those files take, around a live one. Written all at once, the files' data
// come first and the folder's later clusters after all of it. Either way a
// long name goes on from one cluster of the folder into the next.
TEST_F(FatModelerTest, DeletedFolderGoesOnPastTheDataOfItsFiles) {
  constexpr uint32_t kLive = 33;
  const std::u16string kLongName = u"Holiday photograph number forty-five, long.jpg";
  const std::string kLongShort = "HOLIDA~1JPG";
  for (bool allDataFirst : {false, true}) {
    SCOPED_TRACE(allDataFirst ? "all data first" : "one file at a time");
    FatImage fat(5000);
    VolumeImage& img = fat.image;
    fat.SetFat(kLive, 0xFFFF);
    std::map<std::string, std::vector<uint8_t>> expected;
    DirWriter(&img, fat.RootAt()).Short("\xE5" "LBUM      ", 0x10, 30, 0);
    expected["~LBUM"] = {};

    uint32_t next = 31;  // where the allocator goes on
    auto give = [&](uint32_t count) {
      uint32_t start = 0;
      for (uint32_t taken = 0; taken < count; ++next) {
        if (next == kLive) continue;
        if (!start) start = next;
        ++taken;
      }
      return start;
    };
    // The folder's entries, laid out as in its clusters of 16.
    VolumeImage entries;
    DirWriter writer(&entries, 0);
    writer.Short(".          ", 0x10, 30, 0);
    writer.Short("..         ", 0x10, 0, 0);
    std::vector<uint32_t> folder = {30};
    constexpr int kFiles = 14 + 16 + 15 + 4;
    constexpr int kLong = 14 + 16 + 15;
    for (int i = 0; i < kFiles; ++i) {
      // One at a time: the folder's next cluster is given out when the
      // file's entries need it, before the file's data.
      const uint64_t end = writer.at() + 32 * (i == kLong ? 5 : 1);
      while (!allDataFirst && folder.size() * 512 < end) folder.push_back(give(1));
      const uint32_t start = give(2);
      std::vector<uint8_t> bytes = Pattern(700, static_cast<uint8_t>(3 * i + 1));
      img.PutBytes(fat.ClusterAt(start), {bytes.begin(), bytes.begin() + 512});
      const uint32_t second = start + 1 == kLive ? kLive + 1 : start + 1;
      img.PutBytes(fat.ClusterAt(second), {bytes.begin() + 512, bytes.end()});
      if (i == kLong) {
        // Its first piece ends the third cluster, the others begin the fourth.
        ASSERT_EQ(3u * 512 - 32, writer.at());
        writer.Long(kLongName, ChecksumWithFirst('H', kLongShort), true);
        writer.Short("\xE5" + kLongShort.substr(1), 0x20, start, 700);
        expected["~LBUM/" + base::UTF16ToUTF8(kLongName)] = bytes;
      } else {
        char name11[12];
        snprintf(name11, sizeof name11, "\xE5" "ILE%03d TXT", i);
        writer.Short(name11, 0x20, start, 700);
        expected["~LBUM/~ILE" + std::to_string(1000 + i).substr(1) + ".TXT"] = bytes;
      }
    }
    if (allDataFirst)
      while (folder.size() * 512 < writer.at()) folder.push_back(give(1));
    ASSERT_EQ(4u, folder.size());
    entries.Put(4 * 512 - 1, 1, 0);
    for (size_t k = 0; k < folder.size(); ++k)
      img.PutBytes(fat.ClusterAt(folder[k]),
                   {entries.bytes.begin() + k * 512, entries.bytes.begin() + (k + 1) * 512});

    FatFileSystemModeler* reader = OpenFat(fat);
    ASSERT_NE(nullptr, reader);
    ExpectFiles(Scan(reader), expected);
  }
}

// Past file data, a cluster of deleted entries is the folder's only when the
// first file it names starts at the data passed over; it goes on with the
// long name the folder's last cluster left open, or the name is dropped. A
// cluster that begins a folder, or the end of the free clusters, ends the
// search.
TEST_F(FatModelerTest, SearchForAFolderClusterEndsAtTheFirstCandidate) {
  struct Case {
    const char* what;
    bool openName;     // the first cluster ends with a long name's first piece
    // 0: the rest of that name's pieces, 1: a short entry alone, 2: a folder
    // start, 3: none, 4: pieces whose checksum does not fit their short entry
    int candidate;
    bool found;
    uint32_t start = 31;  // of the file the candidate names
  } cases[] = {
      {"no name left open", false, 1, true},
      {"the open name goes on", true, 0, true},
      {"the open name does not go on", true, 1, true},
      {"another folder begins", false, 2, false},
      {"nothing after", false, 3, false},
      {"its file starts later in the data passed over", false, 1, false, 45},
      {"its file starts past it", false, 1, false, 61},
      {"a long name not its short entry's", false, 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FatImage fat(5000);
    VolumeImage& img = fat.image;
    DirWriter(&img, fat.RootAt()).Short("\xE5" "OLDER     ", 0x10, 30, 0);
    DirWriter dir = FolderStart(&img, fat.ClusterAt(30), 30, 0);
    const int shorts = c.openName ? 13 : 14;
    for (int i = 0; i < shorts; ++i) {
      char name11[12];
      snprintf(name11, sizeof name11, "\xE5" "ILE%03d TXT", i);
      dir.Short(name11, 0x20, 0, 0);
    }
    const std::u16string name = u"Twenty-six characters.txt";  // two pieces
    const uint8_t sum = ChecksumWithFirst('T', "TWENTY~1TXT");
    VolumeImage open, pieces;
    DirWriter(&open, 0).Long(name, sum, true);
    DirWriter(&pieces, 0).Long(name, c.candidate == 0 ? sum : sum + 1, true);
    // The piece that begins the name, if any, then the short entry.
    const size_t lead = c.candidate == 1 ? 0 : 32;
    if (c.openName) img.PutBytes(dir.at(), {open.bytes.begin(), open.bytes.begin() + 32});
    for (uint32_t n = 31; n < 60; ++n) img.PutBytes(fat.ClusterAt(n), Pattern(512, n));
    const uint64_t at = fat.ClusterAt(60);
    if (c.candidate == 2) {
      FolderStart(&img, at, 60, 0).Short("\xE5" "THER   TXT", 0x20, 0, 0);
    } else if (c.candidate != 3) {
      img.PutBytes(at, {pieces.bytes.begin() + 32, pieces.bytes.begin() + 32 + lead});
      DirWriter rest(&img, at + lead);
      rest.Short("\xE5" "WENTY~1TXT", 0x20, c.start, 512);
    }
    FatFileSystemModeler* reader = OpenFat(fat);
    ASSERT_NE(nullptr, reader);
    std::set<std::string> found;
    ScanCounting(reader, &volume_, &found);
    const bool named = found.count("~OLDER/Twenty-six characters.txt") != 0;
    const bool unnamed = found.count("~OLDER/~WENTY~1.TXT") != 0;
    EXPECT_EQ(c.found, named || unnamed);
    EXPECT_EQ(c.found && c.openName && c.candidate == 0, named);
    EXPECT_EQ(1u + shorts + (c.found ? 1 : 0), found.size());
  }
}

// A deleted folder whose first cluster does not begin with its own "." and
// ".." holds other bytes by now: it is reported, but nothing is read from
// it. Its own later clusters are not taken by another folder either.
TEST_F(FatModelerTest, DeletedFolderWithoutItsDotEntriesIsNotWalked) {
  FatImage fat(5000);
  VolumeImage& img = fat.image;
  DirWriter root(&img, fat.RootAt());
  std::set<std::string> expected;
  constexpr int kFolders = 200;
  for (int i = 0; i < kFolders; ++i) {
    char name11[12];
    snprintf(name11, sizeof name11, "\xE5" "OLD%04d   ", i);
    const uint32_t first = 100 + 2 * i;
    root.Short(name11, 0x10, first, 0);
    const std::string name = "~OLD" + std::string(name11 + 4, 4);
    expected.insert(name);
    const uint64_t at = fat.ClusterAt(first);
    switch (i % 5) {
      case 0:  // another file's bytes
        img.PutBytes(at, Pattern(512, static_cast<uint8_t>(i)));
        break;
      case 1:  // entries of another folder's later cluster
        DirWriter(&img, at).Short("\xE5" "ARBAGE TXT", 0x20, 0, 0);
        break;
      case 2:  // "." of another folder
        FolderStart(&img, at, first + 1, 0).Short("\xE5" "THERS  TXT", 0x20, 0, 0);
        break;
      case 3:  // ".." of another parent
        FolderStart(&img, at, first, 7).Short("\xE5" "THERS  TXT", 0x20, 0, 0);
        break;
      default: {  // its own: walked
        DirWriter own = FolderStart(&img, at, first, 0);
        own.Short("\xE5" "WN     TXT", 0x20, 0, 0);
        expected.insert(name + "/~WN.TXT");
        break;
      }
    }
    // Entries in the next cluster: read on only from a folder walked.
    DirWriter(&img, fat.ClusterAt(first + 1)).Short("\xE5" "EXT    TXT", 0x20, 0, 0);
  }
  FatFileSystemModeler* reader = OpenFat(fat);
  ASSERT_NE(nullptr, reader);
  std::set<std::string> found;
  ScanCounting(reader, &volume_, &found);
  EXPECT_EQ(expected, found);
}

// Searches for deleted folders' next clusters pass over the same data: each
// cluster is read by one search only, so the scan reads each cluster of the
// volume a bounded number of times however many folders search.
TEST_F(FatModelerTest, SearchesReadEachClusterOnce) {
  constexpr uint32_t kClusters = 5000;
  constexpr int kFolders = 50;
  FatImage fat(kClusters);
  VolumeImage& img = fat.image;
  DirWriter root(&img, fat.RootAt());
  // Listed last first: each folder's search passes over the later folders'
  // clusters, walked by then, and over all the data after them.
  for (int i = kFolders - 1; i >= 0; --i) {
    const uint32_t first = 100 + 2 * i;
    char name11[12];
    snprintf(name11, sizeof name11, "\xE5" "OLD%04d   ", i);
    root.Short(name11, 0x10, first, 0);
    DirWriter dir = FolderStart(&img, fat.ClusterAt(first), first, 0);
    for (int k = 0; k < 14; ++k) dir.Short("\xE5" "ILE    TXT", 0x20, 0, 0);  // full
    img.PutBytes(fat.ClusterAt(first + 1), Pattern(512, 1));
  }
  for (uint32_t n = 100 + 2 * kFolders; n < kClusters + 2; n += 7)
    img.PutBytes(fat.ClusterAt(n), Pattern(512, static_cast<uint8_t>(n)));
  CountingFatReader* reader = OpenCounting(fat);
  ASSERT_NE(nullptr, reader);
  std::set<std::string> found;
  ScanCounting(reader, &volume_, &found);
  EXPECT_EQ(static_cast<size_t>(kFolders) * 2, found.size());
  EXPECT_LE(reader->clustersRead, kClusters + 2u * kFolders);
  EXPECT_GE(reader->clustersRead, kClusters - 100u - 2u * kFolders);
}

// Clusters of deleted entries that fit no folder are weighed against every
// open folder by each folder's read-on: the work stays in proportion to the
// volume, and none of their files is listed under a folder.
TEST_F(FatModelerTest, UnownedEntryClustersCostWorkInProportionToTheVolume) {
  constexpr uint32_t kClusters = 1000;
  constexpr int kFolders = 100;
  constexpr uint32_t kFirst = 100;
  constexpr uint32_t kEntryClusters = 400;
  FatImage fat(kClusters);
  VolumeImage& img = fat.image;
  DirWriter root(&img, fat.RootAt());
  for (int i = 0; i < kFolders; ++i) {
    const uint32_t first = kFirst + i;
    char name11[12];
    snprintf(name11, sizeof name11, "\xE5" "OLD%04d   ", i);
    root.Short(name11, 0x10, first, 0);
    DirWriter dir = FolderStart(&img, fat.ClusterAt(first), first, 0);
    for (int k = 0; k < 14; ++k) dir.Short("\xE5" "ILE    TXT", 0x20, 0, 0);  // full
  }
  // Their files start past the free clusters no folder's came from.
  const uint32_t entries = kFirst + kFolders;
  for (uint32_t n = entries; n < entries + kEntryClusters; ++n) {
    DirWriter dir(&img, fat.ClusterAt(n));
    for (int k = 0; k < 16; ++k)
      dir.Short("\xE5" "ANDM   TXT", 0x20, entries + kEntryClusters + 10, 0);
  }
  CountingFatReader* reader = OpenCounting(fat);
  ASSERT_NE(nullptr, reader);
  std::set<std::string> found;
  ScanCounting(reader, &volume_, &found);
  EXPECT_EQ(static_cast<size_t>(kFolders) * 2, found.size());
  for (const std::string& path : found) EXPECT_EQ(std::string::npos, path.find("ANDM")) << path;
  EXPECT_LE(reader->clustersRead, 4u * kClusters);
}

// Progress is the share of the folder tree walked: the root's share split
// among its entries, a folder's among its units and a unit's among its
// entries; the time left comes from the rate so far, and time spent paused
// does not count.
TEST_F(FatModelerTest, ProgressIsTheShareOfTheFolderTreeWalked) {
  FatImage fat(5000);
  VolumeImage& img = fat.image;
  DirWriter root(&img, fat.RootAt());
  root.Short("VOLUME     ", 0x08, 0, 0);
  root.Short("\xE5" "A      TXT", 0x20, 0, 0);
  root.Short("DIR        ", 0x10, 20, 0);
  fat.SetFat(20, 21);
  fat.SetFat(21, 0xFFFF);
  DirWriter first(&img, fat.ClusterAt(20));
  first.Short(".          ", 0x10, 20, 0);
  first.Short("..         ", 0x10, 0, 0);
  first.Short("\xE5" "B      TXT", 0x20, 0, 0);
  first.Short("\xE5" "C      TXT", 0x20, 0, 0);
  DirWriter(&img, fat.ClusterAt(21)).Short("\xE5" "D      TXT", 0x20, 0, 0);
  root.Short("\xE5" "E      TXT", 0x20, 0, 0);
  root.Long(u"Long name.txt", ShortNameChecksum("LONGNA~1TXT"), true);
  root.Short("\xE5" "ONGNA~1TXT", 0x20, 0, 0);

  // Four root entries of 25% each; DIR's two units of 12.5%, the first one's
  // four entries of 3.125%. Each file reported takes a second: 25% after one
  // second leaves three.
  const std::vector<std::pair<double, int>> expected = {
      {25, 3}, {28.125, 5}, {31.25, 4}, {34.375, 5}, {37.5, 6}, {50, 5}, {75, 2}, {100, 0}};
  FatFileSystemModeler* reader = OpenFat(fat);
  ASSERT_NE(nullptr, reader);
  EXPECT_EQ(expected, ScanForProgress(reader));
  reader = OpenFat(fat);
  ASSERT_NE(nullptr, reader);
  EXPECT_EQ(expected, ScanForProgress(reader, true));
}

// A deleted folder's length is not known ahead: its share goes by the
// clusters its walk reaches and reads. Over a large deleted folder, written
// with its later clusters after all its files' data (as mcopy -s writes one)
// or a file at a time, on the clock of the clusters read: no percent shown is
// held for more than a quarter of the scan, the upper half is shown, and the
// end only at the end.
TEST_F(FatModelerTest, ProgressMovesThroughALargeDeletedFolder) {
  constexpr uint32_t kFirst = 210;  // after the FAT32 root's clusters
  constexpr int kUnits = 4;
  constexpr int kEach = 48;  // clusters a file
  // "." and ".." and 14 files, then 16 files a unit.
  constexpr int kFiles = 14 + 16 * (kUnits - 1);
  struct Case {
    bool fat32;
    bool dataFirst;
  } cases[] = {{false, true}, {true, true}, {false, false}, {true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "FAT" << (c.fat32 ? 32 : 16)
                                    << (c.dataFirst ? ", data first" : ", a file at a time"));
    FatImage fat(4200, 0, c.fat32);
    VolumeImage& img = fat.image;
    if (c.fat32) fat.SetFat(FatImage::kRoot32, 0x0FFFFFFF);  // the root is one cluster
    DirWriter(&img, fat.RootAt()).Short("\xE5" "IG        ", 0x10, kFirst, 0);
    std::vector<uint32_t> units = {kFirst};
    uint32_t next = kFirst + 1;  // the next free cluster
    std::unique_ptr<DirWriter> dir;
    for (int i = 0; i < kFiles; ++i) {
      if (i == 0 || (i - 14) % 16 == 0) {
        if (i > 0) {
          // A unit of a folder written a file at a time follows the data
          // of the files named before it.
          if (!c.dataFirst) units.push_back(next++);
          else units.push_back(kFirst + 1 + kFiles * kEach + (i - 14) / 16);
        }
        dir = std::make_unique<DirWriter>(&img, fat.ClusterAt(units.back()));
        if (i == 0) {
          dir->Short(".          ", 0x10, kFirst, 0);
          dir->Short("..         ", 0x10, 0, 0);
        }
      }
      char name11[12];
      snprintf(name11, sizeof name11, "\xE5" "F%03d   JPG", i);
      dir->Short(name11, 0x20, next, kEach * 512);
      img.PutBytes(fat.ClusterAt(next), Pattern(kEach * 512, static_cast<uint8_t>(0x41 + i % 20)));
      next += kEach;
    }
    ASSERT_EQ(static_cast<size_t>(kUnits), units.size());

    CountingFatReader* reader = OpenCounting(fat);
    ASSERT_NE(nullptr, reader);
    const int64_t kSecond = 10000000;
    reader->SetClock([reader, kSecond] { return static_cast<int64_t>(reader->clustersRead) * kSecond; });
    struct Shown {
      int percent;
      uint64_t at;  // clusters read
    };
    std::vector<Shown> shown;
    size_t files = 0;
    ScanCountingFiles(reader, &files, [&](double percent, int) {
      // As the page shows it: rounded, 99 at most before the end.
      const int p = percent < 100 ? std::min(99, static_cast<int>(percent + 0.5)) : 100;
      if (shown.empty() || shown.back().percent != p) shown.push_back({p, reader->clustersRead});
    });
    EXPECT_EQ(static_cast<size_t>(kFiles) + 1, files);
    const uint64_t total = reader->clustersRead;
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(100, shown.back().percent);
    EXPECT_EQ(total, shown.back().at);
    uint64_t before = 0;
    int upperHalf = 0;
    for (size_t i = 0; i < shown.size(); ++i) {
      SCOPED_TRACE(testing::Message() << shown[i].percent << "% after " << shown[i].at << " of "
                                      << total << " clusters");
      if (i > 0) {
        EXPECT_GT(shown[i].percent, shown[i - 1].percent);
      }
      EXPECT_LE(shown[i].at - before, total / 4) << "held since " << before;
      before = shown[i].at;
      upperHalf += shown[i].percent >= 50 && shown[i].percent < 100;
    }
    EXPECT_GT(upperHalf, 0);
  }
}

}  // namespace

// Filled one file at a time, a deleted folder's next cluster lies after the
// data of the first file it names, written before the folder grew. That
// data is the folder's only when it reads as entries: data that begins with
// an end marker, or with a deleted entry and then an end marker, is passed
// over like any other; a cluster never written ends the folder.
TEST_F(FatModelerTest, DataThatBeginsLikeAnEndIsNotTakenForTheFolder) {
  struct Case {
    const char* what;
    std::vector<uint8_t> data;  // of the first file named in the next cluster
    bool readOn;
  };
  std::vector<uint8_t> deletedThenEnd = Pattern(512, 0xE5);
  deletedThenEnd[32] = 0;
  const Case cases[] = {
      {"data beginning with a zero byte", Pattern(512, 0), true},
      {"data beginning with 0xE5, a zero byte at the next entry", deletedThenEnd, true},
      {"other data", Pattern(512, 0x41), true},
      {"a cluster never written", std::vector<uint8_t>(512, 0), false},
  };
  const std::u16string kLongName = u"Photo after a full cluster.jpg";
  const std::string kShort = "\xE5" "HOTOA~1JPG";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FatImage fat(5000, 0, true);
    VolumeImage& img = fat.image;
    std::map<std::string, std::vector<uint8_t>> expected;
    DirWriter(&img, fat.RootAt()).Short("\xE5" "LBUM      ", 0x10, 30, 0);
    expected["~LBUM"] = {};
    // Its first cluster is full; each file's data follows it.
    DirWriter first = FolderStart(&img, fat.ClusterAt(30), 30, 0);
    for (uint32_t i = 0; i < 14; ++i) {
      char name11[12];
      snprintf(name11, sizeof name11, "\xE5" "ILE%03u TXT", i);
      const std::vector<uint8_t> bytes = Pattern(300, static_cast<uint8_t>(i + 1));
      img.PutBytes(fat.ClusterAt(31 + i), bytes);
      first.Short(name11, 0x20, 31 + i, 300);
      expected["~LBUM/~ILE" + std::to_string(1000 + i).substr(1) + ".TXT"] = bytes;
    }
    ASSERT_EQ(fat.ClusterAt(31), first.at());
    // The next file's data, then the folder's second cluster naming it.
    img.PutBytes(fat.ClusterAt(45), c.data);
    DirWriter second(&img, fat.ClusterAt(46));
    second.Long(kLongName, ChecksumWithFirst('P', kShort), true);
    second.Short(kShort, 0x20, 45, 512);
    const std::vector<uint8_t> last = Pattern(700, 0x33);
    second.Short("\xE5" "AST    JPG", 0x20, 47, 700);
    img.PutBytes(fat.ClusterAt(47), last);
    if (c.readOn) {
      expected["~LBUM/" + base::UTF16ToUTF8(kLongName)] = c.data;
      expected["~LBUM/~AST.JPG"] = last;
    }

    FatFileSystemModeler* reader = OpenFat(fat);
    ASSERT_NE(nullptr, reader);
    ExpectFiles(Scan(reader), expected);
  }
}

// A deleted folder whose last cluster is full, then the data of a deleted
// file that is not a folder's cluster: text saved as UTF-16, a tar archive,
// or a copy of another volume's folder cluster (deleted entries naming that
// volume's clusters), right after the folder or far past other data. None
// of it gives a file.
TEST_F(FatModelerTest, FolderReadOnTakesNoEntriesFromFileData) {
  std::vector<uint8_t> text;
  const std::string sentence =
      "The quick brown fox jumps over the lazy dog while the river runs by. ";
  while (text.size() < 2896)
    for (char c : sentence) {
      text.push_back(static_cast<uint8_t>(c));
      text.push_back(0);
    }
  text.resize(2896);
  std::vector<uint8_t> tar(10240, 0);
  auto field = [&tar](size_t at, const std::string& value) {
    std::copy(value.begin(), value.end(), tar.begin() + at);
  };
  field(0, "notes.txt");
  field(100, "0000644");
  field(108, "0001750");
  field(116, "0001750");
  field(124, "00000000014");
  field(136, "14712345670");
  field(148, "0012345");
  field(156, "0");
  field(257, "ustar");
  field(263, "00");
  field(265, "user");
  field(512, "Hello there\n");
  // A later cluster of a folder on another volume.
  VolumeImage copy;
  {
    DirWriter inner(&copy, 0);
    for (uint32_t k = 0; k < 5; ++k) {
      const std::string short11 = "INNER~" + std::to_string(k + 1) + " TXT";
      const std::u16string name = u"Inner file number " + std::u16string(1, u'1' + k) + u".txt";
      inner.Long(name, ChecksumWithFirst('I', short11), true);
      inner.Short("\xE5" + short11.substr(1), 0x20, 3 + 2 * k, 900);
    }
  }
  copy.bytes.resize(512);

  struct Case {
    const char* what;
    std::vector<uint8_t> data;
    bool far;  // past other data and unwritten clusters
  } cases[] = {
      {"UTF-16 text", text, false},
      {"tar archive", tar, false},
      {"folder cluster copy", copy.bytes, false},
      {"folder cluster copy far on", copy.bytes, true},
  };
  for (bool fat32 : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (fat32 ? " on FAT32" : " on FAT16"));
      FatImage fat(20000, 0, fat32);
      VolumeImage& img = fat.image;
      std::map<std::string, std::vector<uint8_t>> expected;
      DirWriter root(&img, fat.RootAt());
      root.Short("\xE5" "LBUM      ", 0x10, 30, 0);
      expected["~LBUM"] = {};
      DirWriter first = FolderStart(&img, fat.ClusterAt(30), 30, 0);
      for (uint32_t i = 0; i < 14; ++i) {
        char name11[12];
        snprintf(name11, sizeof name11, "\xE5" "ILE%03u TXT", i);
        const std::vector<uint8_t> bytes = Pattern(300, static_cast<uint8_t>(i + 1));
        img.PutBytes(fat.ClusterAt(31 + i), bytes);
        first.Short(name11, 0x20, 31 + i, 300);
        expected["~LBUM/~ILE" + std::to_string(1000 + i).substr(1) + ".TXT"] = bytes;
      }
      ASSERT_EQ(fat.ClusterAt(31), first.at());  // full: read on
      uint32_t at = 45;
      if (c.far) {
        img.PutBytes(fat.ClusterAt(at), Pattern(512, 0x41));
        at += 2000;
      }
      img.PutBytes(fat.ClusterAt(at), c.data);
      FatFileSystemModeler* reader = OpenFat(fat);
      ASSERT_NE(nullptr, reader);
      ExpectFiles(Scan(reader), expected);
    }
  }
}

// A read-on never enters a cluster a folder entry names as its first one,
// though the entry comes later in the walk: after the folder read on, in the
// root or inside another deleted folder. Named by none, the same cluster is
// the folder's.
TEST_F(FatModelerTest, ReadOnNeverEntersAFolderNamedLater) {
  enum Namer { kNone, kRoot, kOtherFolder };
  for (Namer namer : {kNone, kRoot, kOtherFolder}) {
    SCOPED_TRACE(namer);
    FatImage fat(5000);
    VolumeImage& img = fat.image;
    std::set<std::string> expected = {"~HOTOS"};
    DirWriter root(&img, fat.RootAt());
    root.Short("\xE5" "HOTOS     ", 0x10, 30, 0);
    DirWriter photos = FolderStart(&img, fat.ClusterAt(30), 30, 0);
    for (int i = 0; i < 14; ++i) {
      char name11[12];
      snprintf(name11, sizeof name11, "\xE5" "P%02d    JPG", i);
      photos.Short(name11, 0x20, 0, 0);
      expected.insert("~HOTOS/~P" + std::to_string(100 + i).substr(1) + ".JPG");
    }
    // Deleted entries, without "." and "..", in the cluster after it.
    DirWriter(&img, fat.ClusterAt(31)).Short("\xE5" "INX    TXT", 0x20, 0, 0);
    if (namer == kRoot) {
      root.Short("\xE5" "USIC      ", 0x10, 31, 0);
      expected.insert("~USIC");
    } else if (namer == kOtherFolder) {
      root.Short("\xE5" "THER      ", 0x10, 40, 0);
      FolderStart(&img, fat.ClusterAt(40), 40, 0).Short("\xE5" "USIC      ", 0x10, 31, 0);
      expected.insert("~THER");
      expected.insert("~THER/~USIC");
    } else {
      expected.insert("~HOTOS/~INX.TXT");
    }
    FatFileSystemModeler* reader = OpenFat(fat);
    ASSERT_NE(nullptr, reader);
    std::set<std::string> found;
    ScanCounting(reader, &volume_, &found);
    EXPECT_EQ(expected, found);
  }
}

// Drivers that make short names up without the long name ("~1", "85")
// leave deleted entries whose long name fits with that first character;
// a long name that fits only with another first byte is not the entry's.
TEST_F(FatModelerTest, LongNamesOfMadeUpShortNames) {
  FatImage fat(5000);
  VolumeImage& img = fat.image;
  DirWriter root(&img, fat.RootAt());
  root.Long(u"Holiday at the sea.jpg", ChecksumWithFirst('~', "~1         "), true);
  root.Short("\xE5" "1         ", 0x20, 0, 0);
  root.Long(u"Song.mp3", ChecksumWithFirst('8', "85         "), true);
  root.Short("\xE5" "5         ", 0x20, 0, 0);
  root.Long(u"Report.txt", ChecksumWithFirst('Q', "QEPORT  TXT"), true);
  root.Short("\xE5" "EPORT  TXT", 0x20, 0, 0);
  FatFileSystemModeler* reader = OpenFat(fat);
  ASSERT_NE(nullptr, reader);
  ExpectFiles(Scan(reader),
              {{"Holiday at the sea.jpg", {}}, {"Song.mp3", {}}, {"~EPORT.TXT", {}}});
}

// Some drivers mark a deleted entry with 0 in place of 0xE5. Such entries
// are read when every record after the first 0 is a well-formed deleted
// entry or unused; anything else after a 0 ends the folder as before.
TEST_F(FatModelerTest, EntriesMarkedDeletedWithZero) {
  for (bool wellFormed : {true, false}) {
    SCOPED_TRACE(wellFormed ? "deleted entries after the 0" : "other bytes after the 0");
    FatImage fat(5000);
    VolumeImage& img = fat.image;
    DirWriter root(&img, fat.RootAt());
    root.Short("LIVE    TXT", 0x20, 0, 0);
    const uint64_t zeroed = root.at();
    root.Long(u"Music", ChecksumWithFirst('~', "~1         "), true);
    root.Short("\xE5" "1         ", 0x10, 30, 0);
    img.Put(zeroed, 1, 0);
    img.Put(zeroed + 32, 1, 0);
    if (!wellFormed) img.PutBytes(root.at(), Pattern(32, 7));
    DirWriter music = FolderStart(&img, fat.ClusterAt(30), 30, 0);
    music.Short("\xE5" "ONG    MP3", 0x20, 0, 0);
    FatFileSystemModeler* reader = OpenFat(fat);
    ASSERT_NE(nullptr, reader);
    std::set<std::string> found;
    ScanCounting(reader, &volume_, &found);
    const std::set<std::string> expected =
        wellFormed ? std::set<std::string>{"Music", "Music/~ONG.MP3"} : std::set<std::string>();
    EXPECT_EQ(expected, found);
  }
}

namespace {

// Deleted folders filled a file at a time by an allocator that gives out
// clusters in turn: a folder gets its next cluster when the entries of a
// file no longer fit its last one, then the file gets its data. All in
// 512-byte clusters of a FAT16 volume; the folders lie in the root.
class GrownFolders {
 public:
  // |late|: as mcopy -s writes, a folder's later clusters are given out
  // when it is closed, after the data of all it holds.
  explicit GrownFolders(FatImage* fat, bool late = false)
      : fat_(fat), root_(&fat->image, fat->RootAt()), late_(late) {}

  void Close(int folder) {
    Dir& f = folders_[folder];
    while (f.entries.size() > f.clusters.size() * 512) f.clusters.push_back(next_++);
  }

  // A deleted folder named |name| (up to 7 letters) in folder |parent|
  // (-1: the root); its index.
  int Folder(const std::string& name, int parent) {
    if (parent >= 0) Grow(parent, 32);
    const uint32_t first = next_++;
    const std::string shown = "~" + name.substr(1);
    folders_.push_back({{}, {first}, parent < 0 ? shown : Path(parent) + "/" + shown});
    const std::string name11 = "\xE5" + name.substr(1) + std::string(11 - name.size(), ' ');
    if (parent < 0) {
      root_.Short(name11, 0x10, first, 0);
    } else {
      PutShort(parent, name11, 0x10, first, 0);
    }
    VolumeImage start;
    FolderStart(&start, 0, first, parent < 0 ? 0 : folders_[parent].clusters[0]);
    folders_.back().entries = start.bytes;
    return static_cast<int>(folders_.size()) - 1;
  }

  // A deleted file with a long name of two pieces (three when |longer|)
  // and a made-up short name (the same in every folder for the same
  // |number|), 700 bytes of its own.
  void File(int folder, int number, bool longer = false) {
    const std::u16string longName = u"member_" + base::UTF8ToUTF16(std::to_string(1000 + number)) +
                                    (longer ? u"_of_the_folder.txt" : u"_of_it.txt");
    char name11[12];
    snprintf(name11, sizeof name11, "MEMB~%03dTXT", number);
    VolumeImage set;
    DirWriter writer(&set, 0);
    writer.Long(longName, ShortNameChecksum(name11), true);
    std::string deleted = name11;
    deleted[0] = '\xE5';
    Grow(folder, set.bytes.size() + 32);
    std::vector<uint8_t> bytes = Pattern(700, static_cast<uint8_t>(number));
    bytes[0] = static_cast<uint8_t>(files_.size());
    bytes[1] = static_cast<uint8_t>(files_.size() >> 8);
    const uint32_t start = next_;
    next_ += 2;
    fat_->image.PutBytes(fat_->ClusterAt(start), bytes);
    Dir& f = folders_[folder];
    f.entries.insert(f.entries.end(), set.bytes.begin(), set.bytes.end());
    PutShort(folder, deleted, 0x20, start, 700);
    files_[bytes] = {f.path, base::UTF16ToUTF8(longName), std::string("~") + (name11 + 1)};
    files_[bytes].shortName.insert(8, ".");
  }

  // Writes the folders' entries into their clusters.
  void Write() {
    for (const Dir& f : folders_)
      for (size_t k = 0; k < f.clusters.size(); ++k) {
        std::vector<uint8_t> part(512, 0);
        std::copy(f.entries.begin() + std::min(f.entries.size(), k * 512),
                  f.entries.begin() + std::min(f.entries.size(), (k + 1) * 512), part.begin());
        fat_->image.PutBytes(fat_->ClusterAt(f.clusters[k]), part);
      }
  }

  // Checks the files found, path to content: each under its own folder with
  // its long name or its short one; returns how many were found.
  size_t Check(const std::map<std::string, std::vector<uint8_t>>& found) const {
    for (const auto& [path, bytes] : found) {
      auto it = files_.find(bytes);
      if (it == files_.end()) {
        ADD_FAILURE() << "a file no folder held: " << path;
        continue;
      }
      const size_t slash = path.rfind('/');
      EXPECT_EQ(it->second.folder, path.substr(0, slash)) << path;
      const std::string name = path.substr(slash + 1);
      EXPECT_TRUE(name == it->second.longName || name == it->second.shortName) << path;
    }
    return found.size();
  }
  // The files of the folders' first clusters.
  size_t InFirstClusters() const {
    size_t n = 0;
    for (const auto& [folder, files] : firstClusterFiles_) n += files;
    return n;
  }
  size_t files() const { return files_.size(); }

 private:
  struct Dir {
    std::vector<uint8_t> entries;
    std::vector<uint32_t> clusters;
    std::string path;
  };
  struct Expected {
    std::string folder, longName, shortName;
  };
  std::string Path(int folder) const { return folders_[folder].path; }
  // Gives |folder| clusters until |bytes| more of entries fit.
  void Grow(int folder, size_t bytes) {
    Dir& f = folders_[folder];
    while (!late_ && f.entries.size() + bytes > f.clusters.size() * 512)
      f.clusters.push_back(next_++);
  }
  void PutShort(int folder, const std::string& name11, uint8_t attr, uint32_t start,
                uint32_t size) {
    Grow(folder, 32);
    Dir& f = folders_[folder];
    VolumeImage e;
    DirWriter(&e, 0).Short(name11, attr, start, size);
    f.entries.insert(f.entries.end(), e.bytes.begin(), e.bytes.end());
    if (f.entries.size() <= 512 && attr != 0x10) ++firstClusterFiles_[folder];
  }

  FatImage* fat_;
  DirWriter root_;
  bool late_;
  uint32_t next_ = 30;
  std::vector<Dir> folders_;
  std::map<std::vector<uint8_t>, Expected> files_;
  std::map<size_t, size_t> firstClusterFiles_;
};

}  // namespace

std::map<std::string, std::vector<uint8_t>> FatModelerTest::ScanFiles(const FatImage& fat,
                                                                      GrownFolders* grown) {
  grown->Write();
  std::map<std::string, std::vector<uint8_t>> files;
  FatFileSystemModeler* reader = OpenFat(fat);
  EXPECT_NE(nullptr, reader);
  if (!reader) return files;
  for (const auto& [path, info] : Scan(reader))
    if (!(info->fileAttributes & FoundEntry::kDirectory)) files[path] = ContentOf(*info);
  return files;
}

// Folders filled in turns: a cluster of deleted entries goes to a folder
// only when it fits that one and no other; where two fit alike it goes to
// none. No file is ever listed under another folder or by a piece of its
// long name. A folder filled alone is read on whole.
TEST_F(FatModelerTest, FoldersFilledInTurnsKeepEveryFileInItsOwnFolder) {
  enum Layout { kTwo, kThree, kNested, kAlone };
  for (Layout layout : {kTwo, kThree, kNested, kAlone}) {
    SCOPED_TRACE(layout);
    FatImage fat(5000);
    GrownFolders grown(&fat);
    std::vector<int> folders;
    folders.push_back(grown.Folder("TURNA", -1));
    if (layout == kTwo || layout == kThree) folders.push_back(grown.Folder("TURNB", -1));
    if (layout == kThree) folders.push_back(grown.Folder("TURNC", -1));
    if (layout == kNested) {
      folders.push_back(grown.Folder("MIDDLE", folders[0]));
      folders.push_back(grown.Folder("INNER", folders[1]));
    }
    for (int round = 0; round < 40; ++round)
      for (int folder : folders) grown.File(folder, round);
    const std::map<std::string, std::vector<uint8_t>> files = ScanFiles(fat, &grown);
    const size_t found = grown.Check(files);
    EXPECT_GE(found, grown.InFirstClusters());
    if (layout == kAlone) {
      EXPECT_EQ(grown.files(), found);
    }
  }
}

// Sixty folders filled in turns, all open at once: a long name running
// across each folder's first cluster's end tells whose each second cluster
// is, among every folder it could follow.
TEST_F(FatModelerTest, ManyFoldersFilledInTurnsAreFoundWholeWhereTheirNamesTell) {
  FatImage fat(1500);
  GrownFolders grown(&fat);
  std::vector<int> folders;
  for (int i = 0; i < 60; ++i) folders.push_back(grown.Folder("F" + std::to_string(100 + i), -1));
  // The fourth file's long name runs across into each folder's second
  // cluster; its checksum differs from folder to folder, so the name tells
  // whose the cluster is.
  std::vector<int> across;
  std::set<uint8_t> sums;
  for (int number = 300; number < 1000 && across.size() < folders.size(); ++number) {
    char name11[12];
    snprintf(name11, sizeof name11, "MEMB~%03dTXT", number);
    if (sums.insert(ShortNameChecksum(name11)).second) across.push_back(number);
  }
  ASSERT_EQ(folders.size(), across.size());
  for (int round = 0; round < 6; ++round)
    for (int folder : folders)
      grown.File(folder, round == 3 ? across[folder] : round * 100 + folder, true);
  const size_t found = grown.Check(ScanFiles(fat, &grown));
  EXPECT_EQ(grown.files(), found);
}

// A folder copied with its subfolders: each subfolder's clusters and its
// files' data lie between its parent's clusters (given out as needed, or
// as mcopy -s does when a folder is closed). The parent's read-on passes
// over them and finds its later clusters; every file is found in its own
// folder.
TEST_F(FatModelerTest, AFolderCopiedWithItsSubfoldersIsFoundWhole) {
  for (bool late : {false, true}) {
    SCOPED_TRACE(late ? "later clusters when closed" : "later clusters as needed");
    FatImage fat(5000);
    GrownFolders grown(&fat, late);
    const int tree = grown.Folder("TREE", -1);
    int number = 0;
    for (int sub = 0; sub < 3; ++sub) {
      for (int i = 0; i < 9; ++i) grown.File(tree, number++);
      const int folder = grown.Folder("SUB" + std::to_string(sub), tree);
      for (int i = 0; i < 12; ++i) grown.File(folder, number++);
      const int deeper = grown.Folder("DEEP" + std::to_string(sub), folder);
      for (int i = 0; i < 7; ++i) grown.File(deeper, number++);
      grown.Close(deeper);
      for (int i = 0; i < 4; ++i) grown.File(folder, number++);
      grown.Close(folder);
    }
    for (int i = 0; i < 5; ++i) grown.File(tree, number++);
    grown.Close(tree);
    const std::map<std::string, std::vector<uint8_t>> files = ScanFiles(fat, &grown);
    EXPECT_EQ(grown.files(), grown.Check(files));
  }
}

// A folder made in the cluster of a deleted one, by a driver that did not
// clear it, marks its own deleted entry with 0: the old folder's deleted
// entries after it are its own only when their files follow its files in
// the order clusters are given out.
TEST_F(FatModelerTest, EntriesAfterAZeroAreTheFoldersOnlyWhenGivenOutInTurn) {
  for (int row = 0; row < 4; ++row) {
    const bool fat32 = row & 1, old = row < 2;
    SCOPED_TRACE(std::string(fat32 ? "FAT32" : "FAT16") + (old ? ", old entries" : ""));
    FatImage fat(5000, 0, fat32);
    VolumeImage& img = fat.image;
    DirWriter root(&img, fat.RootAt());
    root.Short("\xE5" "OLD       ", 0x10, 30, 0);
    root.Short("NEW        ", 0x10, 30, 0);
    fat.SetFat(30, 0x0FFFFFFF);
    fat.SetFat(31, 0x0FFFFFFF);
    DirWriter dir = FolderStart(&img, fat.ClusterAt(30), 30, 0);
    dir.Short("KEEP    TXT", 0x20, 31, 512);
    const uint64_t zeroed = dir.at();
    dir.Short("\xE5" "ONE    TXT", 0x20, 32, 512);
    img.Put(zeroed, 1, 0);
    img.PutBytes(fat.ClusterAt(32), Pattern(512, 3));
    std::map<std::string, std::vector<uint8_t>> expected = {{"NEW", {}}, {"~OLD", {}}};
    if (old) {
      // The old folder's files lay after its cluster, before the new one's:
      // the 0 ends the folder.
      for (uint32_t i = 0; i < 10; ++i) {
        char name11[12];
        snprintf(name11, sizeof name11, "\xE5" "LD%05uTXT", i);
        dir.Short(name11, 0x20, 31 + i, 512);
      }
    } else {
      dir.Short("\xE5" "TWO    TXT", 0x20, 33, 512);
      img.PutBytes(fat.ClusterAt(33), Pattern(512, 4));
      expected["NEW/~ONE.TXT"] = Pattern(512, 3);
      expected["NEW/~TWO.TXT"] = Pattern(512, 4);
    }
    FatFileSystemModeler* reader = OpenFat(fat);
    ASSERT_NE(nullptr, reader);
    ExpectFiles(Scan(reader), expected);
  }
}

// A later cluster is taken only when every entry in it is deleted and well
// formed, with real dates and times, even where its first file starts
// where the folder's next one would.
TEST_F(FatModelerTest, ReadOnRefusesLiveEntriesAndImpossibleDates) {
  struct Case {
    const char* what;
    uint32_t offset;  // in the fourth entry of the later cluster
    std::vector<uint8_t> bytes;
    bool taken;
  } cases[] = {
      {"all deleted and well formed", 0x0B, {0x20}, true},
      {"a live entry", 0x00, {'L'}, false},
      {"month 13", 0x18, {0xA1, 0x53}, false},
      {"day 0", 0x10, {0x60, 0x52}, false},
      {"hour 24", 0x16, {0x00, 0xC0}, false},
      {"a month counted from 0", 0x18, {0x01, 0x52}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FatImage fat(5000);
    VolumeImage& img = fat.image;
    DirWriter(&img, fat.RootAt()).Short("\xE5" "OLDER     ", 0x10, 30, 0);
    DirWriter dir = FolderStart(&img, fat.ClusterAt(30), 30, 0);
    for (int i = 0; i < 14; ++i) {
      char name11[12];
      snprintf(name11, sizeof name11, "\xE5" "MPTY%02d TXT", i);
      dir.Short(name11, 0x20, 0, 0);
    }
    DirWriter later(&img, fat.ClusterAt(31));
    for (uint32_t i = 0; i < 5; ++i) {
      char name11[12];
      snprintf(name11, sizeof name11, "\xE5" "ATER%02u TXT", i);
      later.Short(name11, 0x20, 32 + i, 512);
    }
    img.PutBytes(fat.ClusterAt(31) + 3 * 32 + c.offset, c.bytes);
    FatFileSystemModeler* reader = OpenFat(fat);
    ASSERT_NE(nullptr, reader);
    std::set<std::string> found;
    ScanCounting(reader, &volume_, &found);
    EXPECT_EQ(c.taken, found.count("~OLDER/~ATER00.TXT") != 0);
    EXPECT_EQ(1u + 14 + (c.taken ? 5 : 0), found.size());
  }
}

// A long-name piece whose checksum is not that of the pieces before it
// begins a name of its own; pieces left from another name are dropped.
// A name that lacks its last part is not taken: the short name stands.
TEST_F(FatModelerTest, LongNamePieceWithAnotherChecksumBeginsAName) {
  FatImage fat(5000);
  VolumeImage& img = fat.image;
  DirWriter root(&img, fat.RootAt());
  root.Long(u"Stale.txt", 0x5A, true);
  root.Long(u"A name of two pieces.txt", ChecksumWithFirst('A', "ANAMEO~1TXT"), true);
  root.Short("\xE5" "NAMEO~1TXT", 0x20, 0, 0);
  // Piece 1 alone, after a stale piece of another name.
  VolumeImage pieces;
  DirWriter(&pieces, 0).Long(u"Lost its end part.txt", ChecksumWithFirst('L', "LOSTIT~1TXT"), true);
  root.Long(u"Stale.txt", 0x5A, true);
  img.PutBytes(root.at(), {pieces.bytes.begin() + 32, pieces.bytes.end()});
  DirWriter rest(&img, root.at() + 32);
  rest.Short("\xE5" "OSTIT~1TXT", 0x20, 0, 0);
  FatFileSystemModeler* reader = OpenFat(fat);
  ASSERT_NE(nullptr, reader);
  ExpectFiles(Scan(reader), {{"A name of two pieces.txt", {}}, {"~OSTIT~1.TXT", {}}});
}
