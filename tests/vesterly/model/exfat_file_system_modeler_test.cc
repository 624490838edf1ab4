#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/strings/utf_string_conversions.h"
#include "base/synchronization/waitable_event.h"
#include "model/ExfatFileSystemModeler.h"
#include "model/WalkProgress.h"
#include "volume_image_test_support.h"

namespace {

constexpr uint32_t kSector = 512;  // one sector per cluster
constexpr uint32_t kClusters = 256;
constexpr uint32_t kFatOffset = 24;
constexpr uint32_t kHeapOffset = 32;
constexpr uint32_t kRoot = 4;
constexpr uint32_t kRootClusters = 8;  // a chain, written as one run
constexpr uint32_t kBitmap = 2;
constexpr uint8_t kChained = 1;     // allocation possible, clusters follow the table
constexpr uint8_t kContiguous = 3;  // allocation possible, no chain

// An exFAT volume laid out by hand: 512-byte clusters, the bitmap in
// cluster 2, the root directory in clusters 4 to 11.
class ExfatImage {
 public:
  ExfatImage() {
    image.size = (uint64_t{kHeapOffset} + kClusters) * kSector;
    image.PutBytes(3, {'E', 'X', 'F', 'A', 'T', ' ', ' ', ' '});
    image.Put(0x48, 8, kHeapOffset + kClusters);
    image.Put(0x50, 4, kFatOffset);
    image.Put(0x54, 4, (kClusters + 2) * 4 / kSector + 1);
    image.Put(0x58, 4, kHeapOffset);
    image.Put(0x5C, 4, kClusters);
    image.Put(0x60, 4, kRoot);
    image.Put(0x6C, 1, 9);
    image.Put(0x6D, 1, 0);
    SetInUse(kBitmap);
    for (uint32_t c = kRoot; c < kRoot + kRootClusters; ++c) {
      SetFat(c, c + 1 < kRoot + kRootClusters ? c + 1 : 0xFFFFFFFF);
      SetInUse(c);
    }
  }

  static uint64_t ClusterAt(uint32_t c) { return (uint64_t{kHeapOffset} + c - 2) * kSector; }
  // The image ends after |bytes| bytes.
  void Cut(uint64_t bytes) {
    image.bytes.resize(std::min<uint64_t>(image.bytes.size(), bytes));
    image.size = bytes;
  }
  void SetFat(uint32_t n, uint32_t v) { image.Put(uint64_t{kFatOffset} * kSector + n * 4, 4, v); }
  void SetInUse(uint32_t c) {
    const uint64_t at = ClusterAt(kBitmap) + (c - 2) / 8;
    image.Put(at, 1, image.bytes.size() > at ? image.bytes[at] | (1u << ((c - 2) % 8)) : 1u << ((c - 2) % 8));
  }

  VolumeImage image;
};

// Writes directory entries one after the other.
class SetWriter {
 public:
  SetWriter(VolumeImage* image, uint64_t at) : image_(image), at_(at) {}

  void Raw(std::vector<uint8_t> e) {
    e.resize(32, 0);
    image_->PutBytes(at_, e);
    at_ += 32;
  }
  void Bitmap(uint64_t length = kClusters / 8) {
    std::vector<uint8_t> e(32, 0);
    e[0] = 0x81;
    e[0x14] = kBitmap;
    for (int i = 0; i < 8; ++i) e[0x18 + i] = static_cast<uint8_t>(length >> (8 * i));
    Raw(e);
  }
  void File(bool deleted, uint16_t attributes) {
    std::vector<uint8_t> e(32, 0);
    e[0] = deleted ? 0x05 : 0x85;
    e[0x04] = static_cast<uint8_t>(attributes);
    // 2021-03-04 05:06:08: date high, time low.
    for (int at : {0x08, 0x0C}) {
      e[at] = 0xC4;
      e[at + 1] = 0x28;
      e[at + 2] = 0x64;
      e[at + 3] = 0x52;
    }
    Raw(e);
  }
  void Stream(bool deleted, uint8_t flags, uint8_t nameLength, uint32_t first, uint64_t size) {
    std::vector<uint8_t> e(32, 0);
    e[0] = deleted ? 0x40 : 0xC0;
    e[0x01] = flags;
    e[0x03] = nameLength;
    for (int i = 0; i < 8; ++i) e[0x08 + i] = e[0x18 + i] = static_cast<uint8_t>(size >> (8 * i));
    for (int i = 0; i < 4; ++i) e[0x14 + i] = static_cast<uint8_t>(first >> (8 * i));
    Raw(e);
  }
  void Name(bool deleted, const std::u16string& chars) {
    std::vector<uint8_t> e(32, 0);
    e[0] = deleted ? 0x41 : 0xC1;
    for (size_t i = 0; i < chars.size() && i < 15; ++i) {
      e[0x02 + 2 * i] = static_cast<uint8_t>(chars[i]);
      e[0x03 + 2 * i] = static_cast<uint8_t>(chars[i] >> 8);
    }
    Raw(e);
  }
  // A whole set: file, stream and as many name entries as the name needs,
  // with its checksum (over the entries as written in use).
  void Set(const std::u16string& name, bool deleted, uint16_t attributes, uint8_t flags,
           uint32_t first, uint64_t size) {
    const uint64_t start = at_;
    File(deleted, attributes);
    Stream(deleted, flags, static_cast<uint8_t>(name.size()), first, size);
    for (size_t i = 0; i < name.size(); i += 15) Name(deleted, name.substr(i, 15));
    const size_t count = (at_ - start) / 32;
    image_->Put(start + 1, 1, count - 1);
    uint16_t sum = 0;
    for (size_t i = 0; i < count * 32; ++i) {
      uint8_t byte = image_->bytes[start + i];
      if (i == 2 || i == 3) continue;
      if (i % 32 == 0) byte |= 0x80;
      sum = static_cast<uint16_t>((sum >> 1) + ((sum & 1) << 15) + byte);
    }
    image_->Put(start + 2, 2, sum);
  }
  uint64_t at() const { return at_; }

 private:
  VolumeImage* image_;
  uint64_t at_;
};

// Makes the clusters of |exfat| 4 KiB (kSectorsPerCluster sectors: 128
// entries) and its root one cluster long. The bitmap's place is cluster 2's.
constexpr uint32_t kSectorsPerCluster = 8;
void UseWideClusters(ExfatImage* exfat) {
  exfat->image.Put(0x6D, 1, 3);
  exfat->image.Put(0x48, 8, kHeapOffset + kClusters * kSectorsPerCluster);
  exfat->image.size = (uint64_t{kHeapOffset} + kClusters * kSectorsPerCluster) * kSector;
  exfat->SetFat(kRoot, 0xFFFFFFFF);
}
uint64_t WideClusterAt(uint32_t cluster) {
  return (uint64_t{kHeapOffset} + (cluster - 2) * kSectorsPerCluster) * kSector;
}

class ExfatModelerTest : public VolumeImageTest {
 protected:
  ExfatFileSystemModeler* OpenExfat(const ExfatImage& exfat) {
    reader_ = Open(exfat.image, kFileSystemExFat);
    return static_cast<ExfatFileSystemModeler*>(reader_.get());
  }
  // Scans without closing; |onFile| gets each record (and must free it).
  int64_t ScanWith(ExfatFileSystemModeler* reader, std::atomic<uint32_t>* stop,
                   base::WaitableEvent* pause, const FileFoundCallback& onFile) {
    return reader->Scan(&volume_, stop, pause, onFile, nullptr);
  }

  // Takes the files of |sizes| out of |found|: each must be there with its
  // size and without stored content.
  static void ExpectWithoutContent(std::map<std::string, std::unique_ptr<RecoverFileInfo>>* found,
                                   const std::map<std::string, uint64_t>& sizes) {
    for (const auto& [path, size] : sizes) {
      SCOPED_TRACE(path);
      auto node = found->extract(path);
      ASSERT_FALSE(node.empty());
      EXPECT_EQ(static_cast<int64_t>(size), node.mapped()->dataSize);
      EXPECT_EQ(RecoverFileInfo::kNoFileIndex, node.mapped()->fileIndex);
    }
  }

  std::unique_ptr<AbstractFileSystemModeler> reader_;
};

TEST_F(ExfatModelerTest, OpenTakesClusterSizesUpTo32MiB) {
  struct Case {
    uint8_t sectorShift;
    uint8_t clusterShift;
    uint32_t clusters;
    uint32_t sectorsPerCluster;  // 0: the open fails
  } cases[] = {
      {9, 0, kClusters, 1},   {9, 16, 4, 65536}, {9, 17, 4, 0},
      {12, 13, 4, 8192}, {12, 14, 4, 0},  {8, 0, kClusters, 0},
      {13, 0, kClusters, 0},  {9, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int{c.sectorShift} << " + " << int{c.clusterShift});
    ExfatImage exfat;
    exfat.image.Put(0x6C, 1, c.sectorShift);
    exfat.image.Put(0x6D, 1, c.clusterShift);
    exfat.image.Put(0x5C, 4, c.clusters);
    // The volume (sparse) holds its clusters.
    const uint64_t sectors = kHeapOffset + (uint64_t{c.clusters} << c.clusterShift);
    exfat.image.Put(0x48, 8, sectors);
    exfat.image.size = std::max(exfat.image.size, sectors << c.sectorShift);
    ExfatFileSystemModeler* reader = OpenExfat(exfat);
    if (c.sectorsPerCluster == 0) {
      EXPECT_EQ(nullptr, reader);
      continue;
    }
    ASSERT_NE(nullptr, reader);
    EXPECT_EQ(c.sectorsPerCluster, reader->sectors_per_cluster());
    EXPECT_EQ(uint32_t{1} << c.sectorShift, reader->bytes_per_sector());
  }
}

TEST_F(ExfatModelerTest, ScanReportsDeletedSetsAndFollowsChains) {
  ExfatImage exfat;
  VolumeImage& img = exfat.image;
  std::map<std::string, std::vector<uint8_t>> expected;  // path -> content
  std::map<std::string, uint64_t> uncovered;  // path -> size, reported without content
  auto data = [&](uint32_t cluster, size_t size) {
    std::vector<uint8_t> bytes = Pattern(size, static_cast<uint8_t>(cluster));
    img.PutBytes(ExfatImage::ClusterAt(cluster), bytes);
    return bytes;
  };
  auto clusters = [&](const std::string& path, const std::vector<uint32_t>& list, size_t size) {
    std::vector<uint8_t> all;
    for (uint32_t c : list) {
      std::vector<uint8_t> bytes = c ? data(c, kSector) : std::vector<uint8_t>(kSector, 0);
      all.insert(all.end(), bytes.begin(), bytes.end());
    }
    all.resize(size);
    expected[path] = all;
  };

  SetWriter root(&img, ExfatImage::ClusterAt(kRoot));
  root.Bitmap();
  root.Set(u"deleted.txt", true, 0x20, kContiguous, 40, 1300);
  clusters("deleted.txt", {40, 41, 42}, 1300);
  root.Set(u"live.txt", false, 0x20, kContiguous, 43, 10);
  root.Set(u"Twenty Char Name.bin", true, 0x20, kContiguous, 50, 10);
  clusters("Twenty Char Name.bin", {50}, 10);
  // Name entries past the name's length are not part of it.
  root.File(true, 0x20);
  root.Stream(true, kContiguous, 15, 51, 10);
  root.Name(true, u"Extra names.txt");
  root.Name(true, u"more and more..");
  root.Name(true, u"and more");
  clusters("Extra names.txt", {51}, 10);
  // A set cut short leaves nothing to the next one.
  root.File(true, 0x20);
  root.Stream(true, kContiguous, 30, 52, 10);
  root.Name(true, u"AAAAAAAAAAAAAAA");
  root.Set(u"b.txt", true, 0x20, kContiguous, 53, 10);
  clusters("b.txt", {53}, 10);
  // Clusters that follow the table.
  root.Set(u"chain.bin", true, 0x20, kChained, 60, 1536);
  exfat.SetFat(60, 65);
  exfat.SetFat(65, 61);
  exfat.SetFat(61, 0xFFFFFFFF);
  clusters("chain.bin", {60, 65, 61}, 1536);
  // A chain that comes back on itself, or leaves the heap, ends there: the
  // file is reported with its size and no content.
  root.Set(u"cycle.bin", true, 0x20, kChained, 70, 2048);
  exfat.SetFat(70, 71);
  exfat.SetFat(71, 70);
  uncovered["cycle.bin"] = 2048;
  root.Set(u"away.bin", true, 0x20, kChained, 80, 1024);
  exfat.SetFat(80, 5000);
  uncovered["away.bin"] = 1024;
  // A chain whose entries were cleared goes on through the free clusters.
  root.Set(u"cleared.bin", true, 0x20, kChained, 90, 1536);
  exfat.SetInUse(91);
  clusters("cleared.bin", {90, 92, 93}, 1536);
  root.Set(u"empty.txt", true, 0x20, kChained, 0, 0);
  expected["empty.txt"] = {};
  root.Set(u"nowhere.txt", true, 0x20, kContiguous, 0, 10);
  root.Set(u"past.txt", true, 0x20, kContiguous, kClusters + 2, 10);
  // Folders: consecutive, chained, deleted, deleted and reused, outside,
  // and one whose chain comes back on itself.
  root.Set(u"dir", false, 0x10, kContiguous, 100, 1024);
  expected["dir"] = {};
  {
    // The second set runs over into the folder's second cluster.
    SetWriter dir(&img, ExfatImage::ClusterAt(100));
    dir.Set(u"in1.txt", true, 0x20, kContiguous, 110, 5);
    for (int i = 0; i < 11; ++i) dir.Raw({0x03});
    dir.Set(u"in2.txt", true, 0x20, kContiguous, 111, 5);
  }
  clusters("dir/in1.txt", {110}, 5);
  clusters("dir/in2.txt", {111}, 5);
  root.Set(u"chaindir", false, 0x10, kChained, 120, 1024);
  expected["chaindir"] = {};
  exfat.SetFat(120, 125);
  exfat.SetFat(125, 0xFFFFFFFF);
  SetWriter(&img, ExfatImage::ClusterAt(125)).Set(u"far.txt", true, 0x20, kContiguous, 112, 5);
  clusters("chaindir/far.txt", {112}, 5);
  root.Set(u"gone", true, 0x10, kContiguous, 130, 512);
  expected["gone"] = {};
  SetWriter(&img, ExfatImage::ClusterAt(130)).Set(u"g.txt", true, 0x20, kContiguous, 113, 5);
  clusters("gone/g.txt", {113}, 5);
  root.Set(u"reused", true, 0x10, kContiguous, 140, 512);
  expected["reused"] = {};
  exfat.SetInUse(140);
  SetWriter(&img, ExfatImage::ClusterAt(140)).Set(u"r.txt", true, 0x20, kContiguous, 114, 5);
  root.Set(u"outside", false, 0x10, kChained, 9999, 512);
  expected["outside"] = {};
  root.Set(u"loop", false, 0x10, kChained, 150, 1024);
  expected["loop"] = {};
  exfat.SetFat(150, 151);
  exfat.SetFat(151, 150);
  SetWriter(&img, ExfatImage::ClusterAt(150)).Set(u"l1.txt", true, 0x20, kContiguous, 115, 5);
  clusters("loop/l1.txt", {115}, 5);
  SetWriter(&img, ExfatImage::ClusterAt(151)).Set(u"l2.txt", true, 0x20, kContiguous, 116, 5);
  clusters("loop/l2.txt", {116}, 5);

  ExfatFileSystemModeler* reader = OpenExfat(exfat);
  ASSERT_NE(nullptr, reader);
  auto found = Scan(reader);
  ExpectWithoutContent(&found, uncovered);
  ExpectFiles(found, expected);
  ASSERT_TRUE(found.count("gone/g.txt"));
  EXPECT_EQ(u"gone", found["gone/g.txt"]->parentName);
  EXPECT_EQ(132593079680000000u, found["deleted.txt"]->creationTime);  // 2021-03-04 05:06:08
}

TEST_F(ExfatModelerTest, StopEndsTheWalkAtOnce) {
  ExfatImage exfat;
  SetWriter root(&exfat.image, ExfatImage::ClusterAt(kRoot));
  root.Set(u"deleted.txt", true, 0x20, kContiguous, 40, 10);
  ExfatFileSystemModeler* reader = OpenExfat(exfat);
  ASSERT_NE(nullptr, reader);
  EXPECT_TRUE(Scan(reader, 1).empty());
  reader = OpenExfat(exfat);
  ASSERT_NE(nullptr, reader);
  EXPECT_EQ(1u, Scan(reader).size());
}

TEST_F(ExfatModelerTest, ClusterCountIsHeldToTheVolumeTheDeviceAndTheTable) {
  struct Case {
    const char* what;
    std::function<void(ExfatImage*)> change;
    uint64_t clusters;  // 0: the open fails
  } cases[] = {
      {"as the boot sector says", [](ExfatImage*) {}, kClusters},
      {"count far past the volume", [](ExfatImage* e) { e->image.Put(0x5C, 4, 0xFFFFFFFF); },
       kClusters},
      {"volume and count past the device",
       [](ExfatImage* e) {
         e->image.Put(0x48, 8, ~uint64_t{0});
         e->image.Put(0x5C, 4, 0xFFFFFFFF);
       },
       kClusters},
      {"device shorter than the volume",
       [](ExfatImage* e) { e->Cut((uint64_t{kHeapOffset} + 100) * kSector + 100); }, 100},
      {"table shorter than the count", [](ExfatImage* e) { e->image.Put(0x54, 4, 1); },
       kSector / 4 - 2},
      {"volume ends at the heap", [](ExfatImage* e) { e->image.Put(0x48, 8, kHeapOffset); }, 0},
      {"heap past the device's end", [](ExfatImage* e) { e->image.Put(0x58, 4, 5000); }, 0},
      {"image cut at 1 KiB", [](ExfatImage* e) { e->Cut(1024); }, 0},
      {"image cut mid-table", [](ExfatImage* e) { e->Cut((uint64_t{kFatOffset} + 1) * kSector); },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExfatImage exfat;
    c.change(&exfat);
    ExfatFileSystemModeler* reader = OpenExfat(exfat);
    if (c.clusters == 0) {
      EXPECT_EQ(nullptr, reader);
      continue;
    }
    ASSERT_NE(nullptr, reader);
    EXPECT_EQ(c.clusters, reader->total_clusters());
  }
}

TEST_F(ExfatModelerTest, ScanFailsWhenTheRootCannotBeRead) {
  struct Case {
    const char* what;
    std::function<void(ExfatImage*)> change;
    int64_t result;
    size_t files;
  } cases[] = {
      {"whole volume", [](ExfatImage*) {}, 0, 1},
      {"cut mid-root", [](ExfatImage* e) { e->Cut(ExfatImage::ClusterAt(kRoot) + 256); },
       AbstractFileSystemModeler::kScanFailed, 0},
      {"cut within the root's chain",
       [](ExfatImage* e) { e->Cut(ExfatImage::ClusterAt(kRoot + 2)); },
       AbstractFileSystemModeler::kScanFailed, 1},
      {"root outside the heap", [](ExfatImage* e) { e->image.Put(0x60, 4, 9999); },
       AbstractFileSystemModeler::kScanFailed, 0},
      {"root before the heap", [](ExfatImage* e) { e->image.Put(0x60, 4, 1); },
       AbstractFileSystemModeler::kScanFailed, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExfatImage exfat;
    SetWriter root(&exfat.image, ExfatImage::ClusterAt(kRoot));
    root.Bitmap();
    root.Set(u"deleted.txt", true, 0x20, kContiguous, 3, 10);
    c.change(&exfat);
    ExfatFileSystemModeler* reader = OpenExfat(exfat);
    ASSERT_NE(nullptr, reader);
    std::atomic<uint32_t> stop{0};
    size_t files = 0;
    EXPECT_EQ(c.result, ScanWith(reader, &stop, nullptr, [&files](RecoverFileInfo& info) {
                delete &info;
                ++files;
              }));
    EXPECT_EQ(c.files, files);
  }
}

TEST_F(ExfatModelerTest, DeletedChainsEndWithTheBitmapAndTheHeap) {
  constexpr uint64_t kNoBitmap = 0;
  struct Case {
    const char* what;
    uint64_t bitmapLength;
    uint8_t flags;
    uint32_t first;
    uint64_t size;
    std::vector<uint32_t> inUse;
    std::vector<uint32_t> clusters;  // empty: reported without content
    std::vector<uint32_t> chain = {};  // left in the table: each entry to the next
    // The first clusters of other sets, deleted or live (a live one's left
    // free in the bitmap: a bitmap that lies).
    std::vector<uint32_t> deletedStarts = {};
    std::vector<uint32_t> liveStarts = {};
  } cases[] = {
      // Bytes another set's start tells are its own are not this file's.
      {"consecutive, into another deleted set's start", kClusters / 8, kContiguous, 90,
       3 * kSector, {}, {}, {}, {91}},
      {"cleared chain, into another deleted set's start", kClusters / 8, kChained, 90,
       3 * kSector, {91}, {}, {}, {92}},
      {"cleared chain, up to another deleted set's start", kClusters / 8, kChained, 90,
       3 * kSector, {91}, {90, 92, 93}, {}, {94}},
      {"cleared chain, from a live set's start left free", kClusters / 8, kChained, 90,
       2 * kSector, {}, {}, {}, {}, {90}},
      {"free clusters past one in use", kClusters / 8, kChained, 90, 3 * kSector, {91},
       {90, 92, 93}},
      {"bitmap length 2^64-1", ~uint64_t{0}, kChained, 90, 3 * kSector, {91}, {90, 92, 93}},
      {"bitmap length 2^64-511", ~uint64_t{0} - 510, kChained, 90, 3 * kSector, {91},
       {90, 92, 93}},
      {"past the bitmap's end", 12, kChained, 96, 3 * kSector, {}, {}},
      {"no bitmap", kNoBitmap, kChained, 90, 2 * kSector, {}, {}},
      {"past the heap's end, consecutive", kClusters / 8, kContiguous, kClusters + 1,
       2 * kSector, {}, {}},
      {"past the heap's end, cleared chain", kClusters / 8, kChained, kClusters, 3 * kSector, {},
       {}},
      {"larger than the volume", kClusters / 8, kContiguous, 40, (kClusters + 10) * kSector, {},
       {}},
      // Clusters in use again hold another file's bytes: the list ends there.
      {"cleared chain, first cluster in use", kClusters / 8, kChained, 90, 3 * kSector, {90}, {}},
      {"consecutive, one in use", kClusters / 8, kContiguous, 90, 3 * kSector, {91}, {}},
      {"consecutive, first in use", kClusters / 8, kContiguous, 90, 2 * kSector, {90}, {}},
      {"consecutive, all free", kClusters / 8, kContiguous, 90, 3 * kSector, {89, 93},
       {90, 91, 92}},
      {"chain left in the table, one in use", kClusters / 8, kChained, 90, 3 * kSector, {95},
       {}, {90, 95, 96}},
      {"chain left in the table, all free", kClusters / 8, kChained, 90, 3 * kSector, {91},
       {90, 95, 96}, {90, 95, 96}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExfatImage exfat;
    SetWriter root(&exfat.image, ExfatImage::ClusterAt(kRoot));
    if (c.bitmapLength != kNoBitmap) root.Bitmap(c.bitmapLength);
    root.Set(u"file.bin", true, 0x20, c.flags, c.first, c.size);
    for (uint32_t start : c.deletedStarts)
      root.Set(u"deleted" + base::ASCIIToUTF16(std::to_string(start)), true, 0x20, kContiguous,
               start, kSector);
    for (uint32_t start : c.liveStarts)
      root.Set(u"live" + base::ASCIIToUTF16(std::to_string(start)), false, 0x20, kContiguous,
               start, kSector);
    for (uint32_t cluster : c.inUse) exfat.SetInUse(cluster);
    for (size_t i = 0; i < c.chain.size(); ++i)
      exfat.SetFat(c.chain[i], i + 1 < c.chain.size() ? c.chain[i + 1] : 0xFFFFFFFF);
    std::vector<uint8_t> expected;
    for (uint32_t cluster = 40; cluster < kClusters + 2; ++cluster) {
      std::vector<uint8_t> bytes = Pattern(kSector, static_cast<uint8_t>(cluster));
      exfat.image.PutBytes(ExfatImage::ClusterAt(cluster), bytes);
      if (std::find(c.clusters.begin(), c.clusters.end(), cluster) != c.clusters.end())
        expected.insert(expected.end(), bytes.begin(), bytes.end());
    }
    ExfatFileSystemModeler* reader = OpenExfat(exfat);
    ASSERT_NE(nullptr, reader);
    auto found = Scan(reader);
    for (uint32_t start : c.deletedStarts) found.erase("deleted" + std::to_string(start));
    if (c.clusters.empty()) {
      ExpectWithoutContent(&found, {{"file.bin", c.size}});
    } else {
      expected.resize(c.size);
      ExpectFiles(found, {{"file.bin", expected}});
    }
  }
}

// One set of 96 bytes claims a file of nearly 4 GiB on a volume whose boot
// sector counts 2^32-1 clusters: the list stops at the heap's end.
TEST_F(ExfatModelerTest, CraftedCountAndSizeStaySmall) {
  ExfatImage exfat;
  exfat.image.Put(0x5C, 4, 0xFFFFFFFF);
  SetWriter root(&exfat.image, ExfatImage::ClusterAt(kRoot));
  root.Bitmap(~uint64_t{0});
  root.Set(u"huge.bin", true, 0x20, kChained, 40, 0xFFFFFF00);
  ExfatFileSystemModeler* reader = OpenExfat(exfat);
  ASSERT_NE(nullptr, reader);
  EXPECT_EQ(kClusters, reader->total_clusters());
  std::atomic<uint32_t> stop{0};
  std::map<std::string, std::unique_ptr<RecoverFileInfo>> found;
  EXPECT_EQ(0, ScanWith(reader, &stop, nullptr, [&found](RecoverFileInfo& info) {
              found[base::UTF16ToUTF8(info.fileName)].reset(&info);
            }));
  ExpectWithoutContent(&found, {{"huge.bin", 0xFFFFFF00}});
  // Clusters 40 to the last one, all free.
  EXPECT_EQ(kClusters + 2 - 40, reader->ListClusters(40, kChained, 0xFFFFFF00 / kSector).size());
  EXPECT_EQ(kClusters + 2 - 40, reader->ListClusters(40, kContiguous, 0xFFFFFF00 / kSector).size());
}

TEST_F(ExfatModelerTest, PauseGateIsPassedBeforeEachFolderUnit) {
  ExfatImage exfat;
  SetWriter root(&exfat.image, ExfatImage::ClusterAt(kRoot));
  root.Bitmap();
  root.Set(u"a.txt", true, 0x20, kContiguous, 40, 10);
  root.Set(u"dir", false, 0x10, kContiguous, 100, 2 * kSector);  // one unit of two clusters
  SetWriter(&exfat.image, ExfatImage::ClusterAt(100)).Set(u"b.txt", true, 0x20, kContiguous, 41, 10);
  root.Set(u"reused", true, 0x10, kContiguous, 140, kSector);  // in use again: not read
  exfat.SetInUse(140);

  struct Case {
    size_t stopAtPass;  // 0: never
    std::vector<size_t> filesAtPass;
  } cases[] = {
      // The root's eight chained clusters, the folder after the root's
      // first unit; all of it twice, the first time only to note what the
      // entries name.
      {0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 4, 4, 4, 4, 4, 4, 4}},
      {1, {0}},
      {9, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {11, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stopAtPass);
    ExfatFileSystemModeler* reader = OpenExfat(exfat);
    ASSERT_NE(nullptr, reader);
    base::WaitableEvent pause(base::WaitableEvent::ResetPolicy::MANUAL,
                              base::WaitableEvent::InitialState::SIGNALED);
    std::atomic<uint32_t> stop{0};
    size_t files = 0;
    std::vector<size_t> filesAtPass;
    reader->SetPauseGate([&](base::WaitableEvent* event) {
      EXPECT_EQ(&pause, event);
      filesAtPass.push_back(files);
      if (filesAtPass.size() == c.stopAtPass) stop = 1;
    });
    EXPECT_EQ(0, ScanWith(reader, &stop, &pause, [&files](RecoverFileInfo& info) {
                delete &info;
                ++files;
              }));
    EXPECT_EQ(c.filesAtPass, filesAtPass);
    EXPECT_EQ(c.filesAtPass.back(), files);
  }
}

TEST_F(ExfatModelerTest, StopDuringAUnitEndsBeforeTheNextFile) {
  ExfatImage exfat;
  SetWriter root(&exfat.image, ExfatImage::ClusterAt(kRoot));
  root.Set(u"first.txt", true, 0x20, kContiguous, 40, 10);
  root.Set(u"second.txt", true, 0x20, kContiguous, 41, 10);
  ExfatFileSystemModeler* reader = OpenExfat(exfat);
  ASSERT_NE(nullptr, reader);
  std::atomic<uint32_t> stop{0};
  std::vector<std::string> names;
  EXPECT_EQ(0, ScanWith(reader, &stop, nullptr, [&](RecoverFileInfo& info) {
              names.push_back(base::UTF16ToUTF8(info.fileName));
              delete &info;
              stop = 1;
            }));
  EXPECT_EQ(std::vector<std::string>{"first.txt"}, names);
}

TEST_F(ExfatModelerTest, ConsecutiveFolderLengthsAreReadUpToTheHeapsEnd) {
  const uint64_t lengths[] = {kSector, 3 * kSector, ~uint64_t{0}, ~uint64_t{0} - 510};
  for (uint64_t length : lengths) {
    SCOPED_TRACE(length);
    ExfatImage exfat;
    SetWriter root(&exfat.image, ExfatImage::ClusterAt(kRoot));
    root.Set(u"dir", false, 0x10, kContiguous, kClusters - 1, length);
    SetWriter(&exfat.image, ExfatImage::ClusterAt(kClusters - 1))
        .Set(u"a.txt", true, 0x20, kContiguous, 40, 5);
    ExfatFileSystemModeler* reader = OpenExfat(exfat);
    ASSERT_NE(nullptr, reader);
    auto found = Scan(reader);
    EXPECT_EQ(2u, found.size());
    EXPECT_EQ(1u, found.count("dir/a.txt"));
  }
}

// Progress is the share of the folder tree walked, first (a tenth of the
// work) to note what the entries name, then to report: a folder's share
// split among its units, and a unit's among the folders found in it, half of
// it left for what the folder may be read on into when the unit is its last
// and nearly full. While reporting, the percent is the share done of the
// work the first pass counted (its clusters read once more, the data of the
// files it noted and the records it noted, each as much as reading
// WalkProgress::kFoundFileBytes), no further than the end of the share being
// walked. The time left comes from the rate so far once a second has run,
// and time spent paused does not count.
TEST_F(ExfatModelerTest, ProgressIsTheShareOfTheFolderTreeWalked) {
  ExfatImage exfat;
  VolumeImage& img = exfat.image;
  SetWriter root(&img, ExfatImage::ClusterAt(kRoot));
  root.Bitmap();
  root.Set(u"a.txt", true, 0x20, kContiguous, 0, 0);
  root.Set(u"one", false, 0x10, kContiguous, 40, kSector);
  root.Set(u"two", false, 0x10, kContiguous, 41, kSector);
  exfat.SetInUse(40);
  exfat.SetInUse(41);
  SetWriter(&img, ExfatImage::ClusterAt(41)).Set(u"c.txt", true, 0x20, kContiguous, 0, 0);
  SetWriter(&img, ExfatImage::ClusterAt(kRoot + 1)).Set(u"b.txt", true, 0x20, kContiguous, 0, 0);

  // The root's eight units take an eighth each; "one" and "two" share the
  // first one. The first pass reads ten clusters and notes five records
  // (2048 clusters' worth each): 10260 in all. Once the root's first unit is
  // read again and "one" reported, 11 + 2048 are done; from "two" on, each
  // root unit's end is shown as its walk begins.
  const double work = 10 + 10 + 5 * 2048;
  const std::vector<double> percents = {0.625, 1.25,  2.5,  3.75, 5,     6.25,
                                        7.5,   8.75,  100 * (11 + 2048) / work,
                                        21.25, 32.5,  43.75, 55,  66.25, 77.5,
                                        88.75, 99.99, 100};
  ExfatFileSystemModeler* reader = OpenExfat(exfat);
  ASSERT_NE(nullptr, reader);
  const std::vector<std::pair<double, int>> sent = ScanForProgress(reader);
  ASSERT_EQ(percents.size(), sent.size());
  for (size_t i = 0; i < sent.size(); ++i) EXPECT_NEAR(percents[i], sent[i].first, 1e-9) << i;
  // No rate is known before the first second: none while noting; "one"
  // reported, a second has run: 20 % in a second leaves 3.
  EXPECT_EQ(ScanProgressMeter::kUnknownSecondsLeft, sent[7].second);
  EXPECT_EQ(3, sent[8].second);
  EXPECT_EQ(std::make_pair(100.0, 0), sent.back());

  reader = OpenExfat(exfat);
  ASSERT_NE(nullptr, reader);
  EXPECT_EQ(sent, ScanForProgress(reader, true));
}

// Folders whose last clusters are partly filled, as most are: none can have
// been followed by another cluster, so no part of the work waits for
// reading on, and the percent rises with the clusters read, each folder
// going no further than the end of its share, to the end.
TEST_F(ExfatModelerTest, ProgressRisesSteadilyWhenLastClustersArePartlyFilled) {
  // 4 KiB clusters: 128 entries each.
  ExfatImage exfat;
  VolumeImage& img = exfat.image;
  UseWideClusters(&exfat);
  auto at = WideClusterAt;
  SetWriter root(&img, at(kRoot));
  root.Bitmap();
  constexpr uint32_t kFolders = 6;
  constexpr uint32_t kFilesEach = 4;
  for (uint32_t f = 0; f < kFolders; ++f) {
    const uint32_t folder = 20 + f * (kFilesEach + 1);
    root.Set(u"folder " + std::u16string(1, u'a' + f), true, 0x10, kChained, folder,
             kSectorsPerCluster * kSector);
    SetWriter files(&img, at(folder));
    for (uint32_t i = 1; i <= kFilesEach; ++i)
      files.Set(u"file " + std::u16string(1, u'0' + i), true, 0x20, kChained, folder + i, 100);
  }
  ExfatFileSystemModeler* reader = OpenExfat(exfat);
  ASSERT_NE(nullptr, reader);
  const std::vector<std::pair<double, int>> sent = ScanForProgress(reader);
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(std::make_pair(100.0, 0), sent.back());
  // Each folder is an even part of the work after the first pass's tenth:
  // no step is larger, and nothing shows 100 % before the end.
  for (size_t i = 1; i < sent.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_LT(sent[i - 1].first, 100.0);
    EXPECT_LE(sent[i].first - sent[i - 1].first, 90.0 / kFolders + 1e-9);
  }
  // The end of each folder's share holds the percent back while its files
  // are reported: it is shown. The last one's, 85 %, 26 seconds in (a second
  // per record reported: six folders and the twenty files of five), leaves 4.
  std::vector<std::pair<double, int>> ends;
  for (const auto& one : sent)
    for (uint32_t f = 1; f < kFolders; ++f)
      if (std::abs(one.first - (10 + 90.0 * f / kFolders)) < 1e-9) ends.push_back(one);
  ASSERT_EQ(kFolders - 1, ends.size());
  EXPECT_EQ(4, ends.back().second);
}

// Three folders that cost a cluster each come before one whose deleted
// files take nearly all the reading. On a clock of a second a cluster read
// (a found file taking as long as reading WalkProgress::kFoundFileBytes),
// the time left told once past 10% is within twice what remains (and half
// of it), a second either way for the rounding.
TEST_F(ExfatModelerTest, TheTimeLeftFollowsTheClustersStillToRead) {
  ExfatImage exfat;
  VolumeImage& img = exfat.image;
  UseWideClusters(&exfat);
  auto at = WideClusterAt;
  SetWriter root(&img, at(kRoot));
  root.Bitmap();
  for (uint32_t f = 0; f < 3; ++f) {
    root.Set(u"cheap " + std::u16string(1, u'a' + f), false, 0x10, kChained, 20 + f,
             kSectorsPerCluster * kSector);
    exfat.SetInUse(20 + f);
    exfat.SetFat(20 + f, 0xFFFFFFFF);
    SetWriter(&img, at(20 + f)).Set(u"live.txt", false, 0x20, kChained, 0, 0);
  }
  root.Set(u"dear", false, 0x10, kChained, 23, kSectorsPerCluster * kSector);
  exfat.SetInUse(23);
  exfat.SetFat(23, 0xFFFFFFFF);
  SetWriter dear(&img, at(23));
  constexpr uint32_t kEach = 40;  // clusters a file
  for (uint32_t i = 0; i < 4; ++i) {
    const uint32_t first = 30 + i * kEach;
    dear.Set(u"photo " + std::u16string(1, u'0' + i), true, 0x20, kContiguous, first,
             uint64_t{kEach} * kSectorsPerCluster * kSector);
    img.PutBytes(at(first), Pattern(kEach * kSectorsPerCluster * kSector, static_cast<uint8_t>(i)));
  }

  auto* reader = OpenCounting<ExfatFileSystemModeler>(img, kFileSystemExFat, &reader_);
  ASSERT_NE(nullptr, reader);
  size_t files = 0;
  const uint64_t fileClusters = WalkProgress::kFoundFileBytes / (kSectorsPerCluster * kSector);
  auto clock = [reader, &files, fileClusters] {
    return reader->clustersRead + files * fileClusters;
  };
  reader->SetClock([&clock] { return static_cast<int64_t>(clock()) * 10000000; });
  struct Told {
    double percent;
    int seconds;
    uint64_t at;
  };
  std::vector<Told> told;
  ScanCountingFiles(reader, &files, [&](double percent, int seconds) {
    told.push_back({percent, seconds, clock()});
  });
  EXPECT_EQ(8u, files);  // four folders, four photos
  const uint64_t total = clock();
  ASSERT_GE(reader->clustersRead, 4u * kEach);
  ASSERT_FALSE(told.empty());
  EXPECT_EQ(100.0, told.back().percent);
  size_t checked = 0;
  for (const Told& t : told) {
    if (t.percent <= 10 || t.percent >= 100 || t.seconds < 0) continue;
    SCOPED_TRACE(testing::Message() << t.percent << "% after " << t.at << " of " << total
                                    << " s: " << t.seconds << " s left");
    const double remains = static_cast<double>(total - t.at);
    EXPECT_LE(t.seconds, 2 * remains + 1);
    EXPECT_GE(t.seconds, remains / 2 - 1);
    ++checked;
  }
  EXPECT_GT(checked, 0u);
}

// A deleted folder said to be one cluster long, its chain gone, grew a
// cluster at a time as it filled up: each later cluster lies after the data
// of the files (and of the folder, with its files) named whole in the
// cluster before.
TEST_F(ExfatModelerTest, DeletedFolderReadsOnPastItsFilesClusters) {
  const std::string a4 = "album/a4 with a name long enough to need four name entries.bin";
  const std::set<std::string> pastFirst = {a4, "album/b1.bin", "album/sub", "album/sub/s1.bin",
                                           "album/sub/s2.bin", "album/b2.bin", "album/b3.bin",
                                           "album/b4.bin", "album/c1.bin"};
  struct Case {
    const char* what;
    std::function<void(ExfatImage*)> change;
    std::set<std::string> missing;  // the files not found
  } cases[] = {
      {"as written", [](ExfatImage*) {}, {}},
      {"second cluster's checksum broken",
       [](ExfatImage* e) { e->image.Put(ExfatImage::ClusterAt(105) + 32 + 0x10, 1, 0x77); },
       pastFirst},
      {"second cluster in use", [](ExfatImage* e) { e->SetInUse(105); }, pastFirst},
      {"file data shaped like a file entry",
       [](ExfatImage* e) {
         std::vector<uint8_t> bytes = Pattern(kSector, 115);
         bytes[0] = 0x05;
         bytes[1] = 2;
         bytes[32] = 0x40;
         bytes[64] = 0x41;
         e->image.PutBytes(ExfatImage::ClusterAt(115), bytes);
       },
       {"album/c1.bin"}},
      // c1's set would have gone into the three free entries left.
      {"a cluster that cannot follow the one before",
       [](ExfatImage* e) { e->image.PutBytes(ExfatImage::ClusterAt(106) - 96, std::vector<uint8_t>(96, 0)); },
       {"album/b4.bin", "album/c1.bin"}},
      // A folder gives its later clusters back as their entries are deleted.
      {"folder in use",
       [](ExfatImage* e) {
         for (int i = 1; i <= 3; ++i) {
           const uint64_t at = ExfatImage::ClusterAt(kRoot) + 32 * i;
           e->image.Put(at, 1, e->image.bytes[at] | 0x80);
         }
       },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExfatImage exfat;
    VolumeImage& img = exfat.image;
    std::map<std::string, std::vector<uint8_t>> expected;
    for (uint32_t cluster = 101; cluster < 130; ++cluster) {
      const bool folder = cluster == 105 || cluster == 109 || cluster == 115 || cluster == 118;
      img.PutBytes(ExfatImage::ClusterAt(cluster),
                   folder ? std::vector<uint8_t>(kSector, 0)
                          : Pattern(kSector, static_cast<uint8_t>(cluster)));
    }
    auto file = [&](SetWriter* dir, const std::string& path, uint32_t first, size_t size) {
      std::u16string name(path.begin() + path.rfind('/') + 1, path.end());
      dir->Set(name, true, 0x20, kContiguous, first, size);
      std::vector<uint8_t> bytes;
      for (uint32_t cluster = first; bytes.size() < size; ++cluster) {
        std::vector<uint8_t> one = Pattern(kSector, static_cast<uint8_t>(cluster));
        bytes.insert(bytes.end(), one.begin(), one.end());
      }
      bytes.resize(size);
      expected[path] = bytes;
    };
    SetWriter root(&img, ExfatImage::ClusterAt(kRoot));
    root.Bitmap();
    root.Set(u"album", true, 0x10, kChained, 100, kSector);
    expected["album"] = {};
    // Sixteen entries a cluster: a4's set runs on into the folder's next
    // cluster, which was given out before a4's data.
    SetWriter first(&img, ExfatImage::ClusterAt(100));
    file(&first, "album/a1.bin", 101, 600);
    file(&first, "album/a2.bin", 103, 10);
    file(&first, "album/A name that takes three entries.bin", 104, 20);
    {
      VolumeImage set;
      SetWriter split(&set, 0);
      file(&split, a4, 106, 30);
      const size_t room = ExfatImage::ClusterAt(101) - first.at();
      ASSERT_EQ(32u, set.bytes.size() - room);
      img.PutBytes(first.at(), {set.bytes.begin(), set.bytes.begin() + room});
      img.PutBytes(ExfatImage::ClusterAt(105), {set.bytes.begin() + room, set.bytes.end()});
    }
    SetWriter second(&img, ExfatImage::ClusterAt(105) + 32);
    file(&second, "album/b1.bin", 107, 1000);
    second.Set(u"sub", true, 0x10, kChained, 109, kSector);
    expected["album/sub"] = {};
    SetWriter sub(&img, ExfatImage::ClusterAt(109));
    file(&sub, "album/sub/s1.bin", 110, 40);
    file(&sub, "album/sub/s2.bin", 111, 50);
    file(&second, "album/b2.bin", 112, 60);
    file(&second, "album/b3.bin", 113, 60);
    file(&second, "album/b4.bin", 114, 60);
    SetWriter third(&img, ExfatImage::ClusterAt(115));
    file(&third, "album/c1.bin", 116, 70);
    // Past c1's data (117, file bytes): another deleted folder's cluster.
    SetWriter(&img, ExfatImage::ClusterAt(118)).Set(u"stray.bin", true, 0x20, kContiguous, 119, 5);
    c.change(&exfat);
    for (const std::string& path : c.missing) expected.erase(path);

    ExfatFileSystemModeler* reader = OpenExfat(exfat);
    ASSERT_NE(nullptr, reader);
    auto found = Scan(reader);
    ExpectFiles(found, expected);
  }
}

// A deleted folder whose one cluster is full, its five files' data after
// it; |layout| adds what follows.
class ReadOnTest : public ExfatModelerTest {
 protected:
  // Writes the deleted folder |name| at |cluster| in |dir|, with five files
  // in the clusters after it (sixteen entries a cluster: one is left free).
  void FullFolder(SetWriter* dir, const std::string& path, uint32_t cluster) {
    const std::string name = path.substr(path.rfind('/') + 1);
    dir->Set(std::u16string(name.begin(), name.end()), true, 0x10, kChained, cluster, kSector);
    expected_[path] = {};
    SetWriter folder(&exfat_.image, ExfatImage::ClusterAt(cluster));
    for (uint32_t i = 1; i <= 5; ++i) File(&folder, path + "/p" + std::to_string(i) + ".jpg", cluster + i);
  }
  // A deleted file of one cluster at |cluster|, in |dir|.
  void File(SetWriter* dir, const std::string& path, uint32_t cluster, size_t size = 300) {
    const std::string name = path.substr(path.rfind('/') + 1);
    dir->Set(std::u16string(name.begin(), name.end()), true, 0x20, kContiguous, cluster, size);
    std::vector<uint8_t> bytes = Pattern(kSector, static_cast<uint8_t>(cluster));
    exfat_.image.PutBytes(ExfatImage::ClusterAt(cluster), bytes);
    bytes.resize(size);
    expected_[path] = bytes;
  }
  void ExpectFound() {
    ExfatFileSystemModeler* reader = OpenExfat(exfat_);
    ASSERT_NE(nullptr, reader);
    ExpectFiles(Scan(reader), expected_);
  }

  ExfatImage exfat_;
  std::map<std::string, std::vector<uint8_t>> expected_;
};

// A copy of directory clusters kept as a file, deleted, right after a
// deleted folder's files: its sets (checksums holding) are no later cluster
// of the folder, whether the file's own entry is still there or not.
TEST_F(ReadOnTest, EntrySetsInAFilesDataAreNotTakenForTheFolder) {
  struct Case {
    const char* what;
    bool entryKept;        // the copy's own deleted entry is in the root
    uint32_t namedFirst;   // where the copied sets' files lie
  } cases[] = {
      {"copy naming data elsewhere, entry kept", true, 40},
      {"copy naming data elsewhere, entry gone", false, 40},
      {"copy naming data right after it, entry kept", true, 108},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    exfat_ = ExfatImage();
    expected_.clear();
    SetWriter root(&exfat_.image, ExfatImage::ClusterAt(kRoot));
    root.Bitmap();
    FullFolder(&root, "album", 100);
    // Clusters 106 and 107: a folder's cluster of other files, as copied.
    VolumeImage copy;
    SetWriter sets(&copy, 0);
    for (uint32_t i = 0; i < 5; ++i)
      sets.Set(u"copied " + std::u16string(1, u'a' + i) + u".jpg", true, 0x20, kContiguous,
               c.namedFirst + i, 100);
    copy.bytes.resize(2 * kSector);
    exfat_.image.PutBytes(ExfatImage::ClusterAt(106), copy.bytes);
    if (c.entryKept) {
      root.Set(u"backup.img", true, 0x20, kContiguous, 106, 2 * kSector);
      expected_["backup.img"] = copy.bytes;
    }
    ExpectFound();
  }
}

// The folder's next cluster (106) was given out, then the data of the file
// it names: only clusters taken then may lie between.
TEST_F(ReadOnTest, ALaterClusterNamesDataRightAfterIt) {
  struct Case {
    const char* what;
    uint32_t named;             // where the later cluster's file lies
    const char* between;        // what clusters 107 and 108 hold
    bool taken;
  } cases[] = {
      {"data right after it", 107, "free", true},
      {"data after clusters in use", 109, "in use", true},
      {"data after another deleted file's", 109, "named", true},
      {"data after free clusters", 109, "free", false},
      {"data before it", 90, "free", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    exfat_ = ExfatImage();
    expected_.clear();
    SetWriter root(&exfat_.image, ExfatImage::ClusterAt(kRoot));
    root.Bitmap();
    FullFolder(&root, "album", 100);
    const std::string between = c.between;
    if (between == "in use") {
      exfat_.SetInUse(107);
      exfat_.SetInUse(108);
    } else if (between == "named") {
      File(&root, "other.bin", 107, 2 * kSector);
      exfat_.image.PutBytes(ExfatImage::ClusterAt(108), Pattern(kSector, 108));
      std::vector<uint8_t>& other = expected_["other.bin"];
      other.resize(kSector);
      const std::vector<uint8_t> second = Pattern(kSector, 108);
      other.insert(other.end(), second.begin(), second.end());
    }
    SetWriter later(&exfat_.image, ExfatImage::ClusterAt(106));
    File(&later, "album/later.jpg", c.named);
    if (!c.taken) expected_.erase("album/later.jpg");
    ExpectFound();
  }
}

// Reading a full folder on never enters a cluster that another folder's
// entry names as its first, wherever in the tree that entry lies.
TEST_F(ReadOnTest, AFolderIsNotReadOnIntoTheNextFolder) {
  struct Case {
    const char* what;
    bool inDcim;          // the full folder lies in a live folder, met first
    uint32_t musicEntry;  // the root cluster holding the next folder's entry
  } cases[] = {
      {"siblings in one cluster", false, kRoot},
      {"the next folder named in a later cluster", false, kRoot + 1},
      {"the next folder in another branch", true, kRoot},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    exfat_ = ExfatImage();
    expected_.clear();
    SetWriter root(&exfat_.image, ExfatImage::ClusterAt(kRoot));
    root.Bitmap();
    std::string photos = "photos";
    if (c.inDcim) {
      root.Set(u"dcim", false, 0x10, kChained, 60, kSector);
      exfat_.SetInUse(60);
      expected_["dcim"] = {};
      SetWriter dcim(&exfat_.image, ExfatImage::ClusterAt(60));
      photos = "dcim/photos";
      FullFolder(&dcim, photos, 100);
    } else {
      FullFolder(&root, photos, 100);
    }
    // Made after the full folder: its cluster follows the full one's files.
    SetWriter musicEntry(&exfat_.image,
                         c.musicEntry == kRoot ? root.at() : ExfatImage::ClusterAt(c.musicEntry));
    musicEntry.Set(u"music", true, 0x10, kChained, 106, kSector);
    expected_["music"] = {};
    SetWriter music(&exfat_.image, ExfatImage::ClusterAt(106));
    File(&music, "music/song 1.mp3", 107);
    File(&music, "music/song 2.mp3", 108);
    ExpectFound();
  }
}

// A cluster read on into must hold deleted entry sets only, each as a
// driver writes it on this volume.
TEST_F(ExfatModelerTest, ClusterOfEntrySetsIsToldFromOtherBytes) {
  // A deleted set of five entries, its first two left at the end of the
  // cluster before.
  VolumeImage split;
  SetWriter(&split, 0).Set(u"A name of thirty-one characters", true, 0x20, kContiguous, 40, 5);
  ASSERT_EQ(5u * 32, split.bytes.size());
  const std::vector<uint8_t> head(split.bytes.begin(), split.bytes.begin() + 64);
  const std::vector<uint8_t> rest(split.bytes.begin() + 64, split.bytes.end());
  const std::vector<uint8_t> none;
  constexpr int64_t kNotHeld = -1;
  // A set written whole, then |change| made to it and its checksum set
  // again: only the field changed is wrong.
  auto changed = [](std::function<void(std::vector<uint8_t>*)> change) {
    return [change](VolumeImage* img, SetWriter* w) {
      w->Set(u"a.txt", true, 0x20, kContiguous, 41, 5);
      std::vector<uint8_t> set(img->bytes.begin(), img->bytes.begin() + 96);
      change(&set);
      uint16_t sum = 0;
      for (size_t i = 0; i < set.size(); ++i) {
        if (i == 2 || i == 3) continue;
        const uint8_t byte = i % 32 == 0 ? set[i] | 0x80 : set[i];
        sum = static_cast<uint16_t>((sum >> 1) + ((sum & 1) << 15) + byte);
      }
      set[2] = static_cast<uint8_t>(sum);
      set[3] = static_cast<uint8_t>(sum >> 8);
      img->PutBytes(0, set);
    };
  };
  struct Case {
    const char* what;
    std::function<void(VolumeImage*, SetWriter*)> write;
    const std::vector<uint8_t>& openSet;
    int64_t lowest;  // the lowest cluster named; kNotHeld: not entry sets
  } cases[] = {
      {"zeros", [](VolumeImage*, SetWriter*) {}, none, kNotHeld},
      {"a set in use", [](VolumeImage*, SetWriter* w) { w->Set(u"a.txt", false, 0x20, kContiguous, 40, 5); },
       none, kNotHeld},
      {"deleted sets",
       [](VolumeImage*, SetWriter* w) {
         w->Set(u"a.txt", true, 0x20, kContiguous, 41, 5);
         w->Set(u"A name of twenty chars", true, 0x20, kContiguous, 40, 5);
         w->Set(u"empty.txt", true, 0x20, kChained, 0, 0);
         w->Set(u"folder", true, 0x10, kChained, 42, kSector);
       },
       none, 40},
      {"only empty files", [](VolumeImage*, SetWriter* w) { w->Set(u"e.txt", true, 0x20, kChained, 0, 0); },
       none, 0},
      {"the rest of a set begun before, then a set",
       [&rest](VolumeImage*, SetWriter* w) {
         for (size_t at = 0; at < rest.size(); at += 32)
           w->Raw({rest.begin() + at, rest.begin() + at + 32});
         w->Set(u"a.txt", true, 0x20, kContiguous, 41, 5);
       },
       head, 40},
      {"the rest of a set begun before, alone",
       [&rest](VolumeImage* img, SetWriter*) { img->PutBytes(0, rest); }, head, 40},
      {"the rest of a set begun before, changed",
       [&rest](VolumeImage* img, SetWriter*) {
         img->PutBytes(0, rest);
         img->Put(0x10, 1, 0x99);
       },
       head, kNotHeld},
      {"a set begun before but not gone on with",
       [](VolumeImage*, SetWriter* w) { w->Set(u"a.txt", true, 0x20, kContiguous, 40, 5); }, head,
       kNotHeld},
      {"a tail without a set begun before",
       [&rest](VolumeImage* img, SetWriter*) { img->PutBytes(0, rest); }, none, kNotHeld},
      {"a checksum that fails after one that holds",
       [](VolumeImage* img, SetWriter* w) {
         w->Set(u"a.txt", true, 0x20, kContiguous, 40, 5);
         const uint64_t at = w->at();
         w->Set(u"b.txt", true, 0x20, kContiguous, 41, 5);
         img->Put(at + 0x10, 1, 0x99);
       },
       none, kNotHeld},
      {"one secondary entry",
       [](VolumeImage* img, SetWriter* w) {
         const uint64_t at = w->at();
         w->Set(u"a.txt", true, 0x20, kContiguous, 40, 5);
         img->Put(at + 1, 1, 1);
       },
       none, kNotHeld},
      {"no stream after the file entry",
       [](VolumeImage*, SetWriter* w) {
         w->File(true, 0x20);
         w->Name(true, u"a.txt");
         w->Name(true, u"a.txt");
       },
       none, kNotHeld},
      {"another primary entry",
       [](VolumeImage*, SetWriter* w) {
         w->Set(u"a.txt", true, 0x20, kContiguous, 40, 5);
         w->Raw({0x83, 0x02});
       },
       none, kNotHeld},
      {"a set running past the cluster's end only",
       [](VolumeImage*, SetWriter* w) {
         for (int i = 0; i < 14; ++i) w->Raw({0x20});
         w->Set(u"a.txt", true, 0x20, kContiguous, 40, 5);
       },
       none, kNotHeld},
      {"bytes after the last set",
       [](VolumeImage* img, SetWriter* w) {
         w->Set(u"a.txt", true, 0x20, kContiguous, 40, 5);
         img->Put(w->at() + 40, 1, 0x31);
       },
       none, kNotHeld},
      // Whole sets with good checksums, one field out of what a driver writes.
      {"as written", changed([](std::vector<uint8_t>*) {}), none, 41},
      {"a control character in the name", changed([](std::vector<uint8_t>* s) { (*s)[66] = 0x09; }),
       none, kNotHeld},
      {"a colon in the name", changed([](std::vector<uint8_t>* s) { (*s)[66] = ':'; }), none, kNotHeld},
      {"a name longer than its entries", changed([](std::vector<uint8_t>* s) { (*s)[32 + 3] = 16; }),
       none, kNotHeld},
      {"an attribute bit no driver sets", changed([](std::vector<uint8_t>* s) { (*s)[4] = 0x60; }),
       none, kNotHeld},
      {"the thirteenth month", changed([](std::vector<uint8_t>* s) {
         (*s)[0x0A] = 0xA4;
         (*s)[0x0B] = 0x53;
       }),
       none, kNotHeld},
      {"the 31st of February", changed([](std::vector<uint8_t>* s) {
         (*s)[0x0A] = 0x5F;
         (*s)[0x0B] = 0x52;
       }),
       none, kNotHeld},
      {"the 25th hour", changed([](std::vector<uint8_t>* s) { (*s)[0x0D] = 0xC8; }), none, kNotHeld},
      {"a 10 ms count past 199", changed([](std::vector<uint8_t>* s) { (*s)[0x14] = 200; }), none, kNotHeld},
      {"first cluster past the heap",
       changed([](std::vector<uint8_t>* s) { (*s)[32 + 0x15] = 0x10; }), none, kNotHeld},
      {"first cluster 0 with data", changed([](std::vector<uint8_t>* s) { (*s)[32 + 0x14] = 0; }),
       none, kNotHeld},
      {"larger than the data area",
       changed([](std::vector<uint8_t>* s) { (*s)[32 + 0x18 + 3] = 1; }), none, kNotHeld},
      {"valid length past the length",
       changed([](std::vector<uint8_t>* s) { (*s)[32 + 0x08] = 6; }), none, kNotHeld},
      {"unknown stream flags", changed([](std::vector<uint8_t>* s) { (*s)[32 + 1] = 0x07; }), none,
       kNotHeld},
      {"a folder of part of a cluster",
       changed([](std::vector<uint8_t>* s) { (*s)[4] = 0x10; }), none, kNotHeld},
  };
  ExfatImage exfat;
  ExfatFileSystemModeler* reader = OpenExfat(exfat);
  ASSERT_NE(nullptr, reader);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VolumeImage img;
    SetWriter writer(&img, 0);
    c.write(&img, &writer);
    img.bytes.resize(kSector);
    uint64_t lowest = 99;
    const bool held = reader->HoldsEntrySets(img.bytes.data(), kSector, c.openSet, &lowest);
    EXPECT_EQ(c.lowest != kNotHeld, held);
    if (held) {
      EXPECT_EQ(c.lowest, static_cast<int64_t>(lowest));
    }
  }
}

}  // namespace
