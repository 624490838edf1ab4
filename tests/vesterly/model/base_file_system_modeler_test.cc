/*
 * Checks how the base modeler turns cluster lists into content, parent records into folder paths,
 * and found entries into stored files that can be extracted. MemoryModeler replaces the volume
 * with patterned memory and a map of folder records, and logs what is read, so the tests can
 * compare both the results and the reads behind them. Expected() works out the same content on its
 * own from the same memory. The folder-name cache is shared by the whole process, so tests that
 * depend on record reads release it first. The stored-content tests also need a key and a restore
 * store, which their fixture sets up in a temporary folder.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/at_exit.h"
#include "base/files/file_util.h"
#include "base/files/scoped_temp_dir.h"
#include "common/byte_buffer.h"
#include "model/BaseFileSystemModeler.h"
#include "model/ContentCipher.h"
#include "model/FileSystemModelerFactory.h"
#include "model/RecordStoreFile.h"
#include "model/RestoreFileUtil.h"

namespace {

constexpr uint32_t kCluster = 512;

// A reader over clusters held in memory; it counts the clusters it reads.
class MemoryModeler : public BaseFileSystemModeler {
 public:
  // The handle is invalid on purpose: the overrides below serve reads from |disk_|, so no device
  // is needed.
  explicit MemoryModeler(uint32_t clusters) : BaseFileSystemModeler(plat::INVALID_HANDLE_VALUE) {
    bytesPerSector_ = 512;
    sectorsPerCluster_ = kCluster / 512;
    disk_.resize(size_t{clusters} * kCluster);
    // Bytes run from 1 to 251 and are never 0, so a zero in a result must come from a sparse
    // cluster or from filling. The i / kCluster term shifts the pattern from cluster to cluster.
    for (size_t i = 0; i < disk_.size(); ++i)
      disk_[i] = static_cast<uint8_t>((i * 31 + i / kCluster) % 251 + 1);
  }
  int Open() override { return 1; }
  // All or nothing: the whole range is checked before anything is logged or copied. If cluster 2
  // fails in a read of 1 to 3, |read| stays empty and |buffer| is untouched.
  int ReadClusters(uint64_t cluster, uint32_t count, uint8_t* buffer) override {
    for (uint32_t i = 0; i < count; ++i) {
      if (failing.count(cluster + i) || (cluster + i + 1) * kCluster > disk_.size())
        return 0;
    }
    for (uint32_t i = 0; i < count; ++i) read.push_back(cluster + i);
    std::memcpy(buffer, disk_.data() + cluster * kCluster, size_t{count} * kCluster);
    return 1;
  }
  int ReadRecordName(uint64_t record, FoundEntry* out) override {
    // Failed lookups count too, so the number shows how often the modeler asked at all.
    ++nameReads;
    auto it = folders.find(record);
    if (it == folders.end()) return 0;
    *out = it->second;
    return 1;
  }
  const uint8_t* at(uint64_t cluster) const { return disk_.data() + cluster * kCluster; }

  // Clusters whose reads fail; any range that touches one fails as a whole.
  std::set<uint64_t> failing;
  std::vector<uint64_t> read;
  std::map<uint64_t, FoundEntry> folders;
  int nameReads = 0;

 private:
  std::vector<uint8_t> disk_;
};

// Joins the clusters, with zeros for sparse ones, and cuts |size| bytes from |start|. What lies
// past the joined clusters stays 0: cluster 6 with start 200 and size 2000 gives 312 bytes of data
// and 1,688 zeros.
std::vector<uint8_t> Expected(const MemoryModeler& m, const std::vector<uint64_t>& clusters,
                              uint32_t start, uint64_t size) {
  std::vector<uint8_t> all;
  for (uint64_t c : clusters) {
    if (c == ExtentList::kSparseCluster)
      all.insert(all.end(), kCluster, 0);
    else
      all.insert(all.end(), m.at(c), m.at(c) + kCluster);
  }
  std::vector<uint8_t> out(size, 0);
  for (uint64_t i = 0; i < size && start + i < all.size(); ++i) out[i] = all[start + i];
  return out;
}

TEST(BaseFileSystemModelerTest, ReadFileContentFromClusters) {
  const uint64_t kSparse = ExtentList::kSparseCluster;
  struct Case {
    const char* what;
    std::vector<uint64_t> clusters;
    uint32_t start;
    uint64_t size;
    std::set<uint64_t> failing;
    // Sparse clusters don't appear here, nor do those of a failed read. The case with cluster 2
    // failing expects an empty list, which holds because clusters 1 to 3 are asked for in one
    // call.
    std::vector<uint64_t> reads;  // clusters read, in order
  } cases[] = {
      {"one byte reads the first cluster only", {7, 3}, 0, 1, {}, {7}},
      {"exactly one cluster", {7, 3}, 0, kCluster, {}, {7}},
      {"three clusters out of order", {9, 2, 5}, 0, 3 * kCluster - 100, {}, {9, 2, 5}},
      {"consecutive clusters", {4, 5, 6}, 0, 3 * kCluster, {}, {4, 5, 6}},
      {"start inside the first cluster", {4, 10}, 300, 600, {}, {4, 10}},
      {"size beyond the listed clusters reads zeros", {6}, 200, 2000, {}, {6}},
      {"a failed cluster gives no content", {1, 2, 3}, 0, 3 * kCluster, {2}, {}},
      {"sparse clusters are not read", {8, kSparse, 9}, 0, 3 * kCluster, {}, {8, 9}},
      {"no clusters at all", {}, 0, 700, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryModeler m(16);
    m.failing = c.failing;
    ExtentList list;
    list.size = c.size;
    // The list just points at the case's numbers, so the vector must outlive the read.
    list.clusters = c.clusters.data();
    list.count = static_cast<uint32_t>(c.clusters.size());
    list.startOffset = c.start;
    uint64_t length = 0;
    FoundEntry entry;
    auto content = m.ReadFileContent(entry, list, &length);
    EXPECT_EQ(c.reads, m.read);
    // The length is set to the list's size even when the read fails, so callers must test the
    // returned pointer, not the length.
    EXPECT_EQ(c.size, length);
    if (!c.failing.empty()) {
      EXPECT_FALSE(content);
      continue;
    }
    ASSERT_TRUE(content);
    std::vector<uint8_t> got(content.get(), content.get() + length);
    EXPECT_EQ(Expected(m, c.clusters, c.start, c.size), got);
  }
}

// With |resident| set, the content comes from that value and not from the clusters. A size of 3
// cuts the five bytes short, and a size of 8 fills the last three with zeros instead of reading
// past the value.
TEST(BaseFileSystemModelerTest, ResidentContentIsBoundedByItsValue) {
  MemoryModeler m(4);
  const std::vector<uint8_t> value = {10, 20, 30, 40, 50};
  uint64_t cluster = 1;
  struct Case {
    uint64_t size;
    std::vector<uint8_t> expected;
  } cases[] = {{5, {10, 20, 30, 40, 50}}, {3, {10, 20, 30}}, {8, {10, 20, 30, 40, 50, 0, 0, 0}}};
  for (const Case& c : cases) {
    ExtentList list;
    list.size = c.size;
    list.clusters = &cluster;
    list.count = 1;
    list.startOffset = 400;  // the record lies past this cluster's end
    list.resident = value.data();
    list.residentLength = static_cast<uint32_t>(value.size());
    uint64_t length = 0;
    auto content = m.ReadFileContent(FoundEntry(), list, &length);
    ASSERT_TRUE(content);
    EXPECT_EQ(c.expected, std::vector<uint8_t>(content.get(), content.get() + length));
  }
  // The list names a cluster and a start offset as well, yet neither may lead to a read.
  EXPECT_TRUE(m.read.empty());

  // A list with nothing set gives a null pointer, not an empty buffer.
  ExtentList empty;
  uint64_t length = 99;
  EXPECT_FALSE(m.ReadFileContent(FoundEntry(), empty, &length));
}

// Makes a file entry too, when |directory| is false. The length is kept in 8 bits, so names may
// have at most 255 characters.
FoundEntry Folder(const std::u16string& name, uint64_t parent, bool directory = true) {
  FoundEntry e;
  e.parentNumber = parent;
  e.attributes = directory ? FoundEntry::kDirectory : 0;
  e.nameLength = static_cast<uint8_t>(name.size());
  std::copy(name.begin(), name.end(), e.name);
  return e;
}

// The walk climbs from the start record through parent numbers to record 5, the root. A bad,
// unreadable or repeated record empties the path, but the parent's name and the chain keep what
// was found before it. Reaching system record 11 also ends the walk, yet there the path found so
// far is kept.
TEST(BaseFileSystemModelerTest, BuildParentPathWalksToTheRoot) {
  struct Case {
    const char* what;
    uint64_t start;
    std::map<uint64_t, FoundEntry> folders;
    std::u16string path;
    std::u16string parentName;
    // Ordered from the folder nearest the root down to the file's own folder, the reverse of the
    // order in which the walk meets them.
    std::vector<std::u16string> chainNames;
  } cases[] = {
      {"root", 5, {}, u"", u"", {}},
      {"three levels",
       40,
       {{40, Folder(u"c", 30)}, {30, Folder(u"b", 20)}, {20, Folder(u"a", 5)}},
       u"a\\b\\c\\", u"c", {u"a", u"b", u"c"}},
      {"system record keeps what was found",
       40, {{40, Folder(u"c", 11)}}, u"c\\", u"c", {u"c"}},
      {"a record that is not a folder", 40,
       {{40, Folder(u"c", 30)}, {30, Folder(u"file", 5, false)}}, u"", u"c", {u"c"}},
      {"an unreadable record", 40, {{40, Folder(u"c", 30)}}, u"", u"c", {u"c"}},
      {"a cycle", 40,
       {{40, Folder(u"c", 30)}, {30, Folder(u"b", 40)}}, u"", u"c", {u"b", u"c"}},
      {"a nameless folder adds nothing", 40,
       {{40, Folder(u"c", 30)}, {30, Folder(u"", 5)}}, u"c\\", u"c", {u"c"}},
  };
  // Every folder name is read from its record: no cache.
  RecordStoreFile::Release();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Runs the exit callbacks registered during this case when the case ends, so each case starts
    // afresh.
    base::ShadowingAtExitManager exitManager;
    MemoryModeler m(1);
    m.folders = c.folders;
    base::string16 path, parentName;
    std::vector<PathChainEntry> chain;
    m.BuildParentPath(c.start, &path, &parentName, &chain);
    EXPECT_EQ(c.path, path);
    EXPECT_EQ(c.parentName, parentName);
    ASSERT_EQ(c.chainNames.size(), chain.size());
    for (size_t i = 0; i < chain.size(); ++i) {
      EXPECT_EQ(c.chainNames[i], chain[i].dirName);
      // The entry nearest to the file has no label.
      EXPECT_EQ(i + 1 == chain.size() ? u"" : c.chainNames[i], chain[i].dirLabel);
    }
  }
}

TEST(BaseFileSystemModelerTest, BuildParentPathDetailsAndLimits) {
  RecordStoreFile::Release();
  MemoryModeler m(1);
  m.folders = {{40, Folder(u"c", 30)}, {30, Folder(u"b", 5)}};
  base::string16 path, parentName;
  std::vector<PathChainEntry> chain;
  // The result matches the length of the path b\c\, which is 4 characters; a walk that fails gives
  // 0.
  EXPECT_EQ(4, m.BuildParentPath(40, &path, &parentName, &chain));
  ASSERT_EQ(2u, chain.size());
  EXPECT_EQ(5u, chain[0].parentRecord);
  EXPECT_EQ(30u, chain[0].dirRecord);
  EXPECT_EQ(30u, chain[1].parentRecord);
  EXPECT_EQ(40u, chain[1].dirRecord);

  // With the directory-name cache, a folder's record is read once.
  RecordStoreFile::CreateIfNone();
  // Three walks over two folders would take six record reads; with the cache, the first walk makes
  // two and the others none.
  m.nameReads = 0;
  for (int i = 0; i < 3; ++i) m.BuildParentPath(40, &path, &parentName, &chain);
  EXPECT_EQ(2, m.nameReads);
  EXPECT_EQ(u"b\\c\\", path);
  RecordStoreFile::Release();

  // A chain deeper than the limit gives no path.
  m.folders.clear();
  // Each record names the next as its parent and the last one names the root, so the chain is
  // sound and fails through its depth alone.
  const uint64_t depth = BaseFileSystemModeler::kMaxFolderDepth + 5;
  for (uint64_t r = 100; r < 100 + depth; ++r)
    m.folders[r] = Folder(u"x", r + 1 == 100 + depth ? 5 : r + 1);
  EXPECT_EQ(0, m.BuildParentPath(100, &path, &parentName, &chain));
  EXPECT_EQ(u"", path);
}

TEST(RecordStoreFileTest, StoresCopiesPerRecord) {
  RecordStoreFile store;
  FoundEntry out;
  EXPECT_FALSE(store.Lookup(7, &out));
  FoundEntry a = Folder(u"short", 5);
  a.creation = 99;
  FoundEntry b = Folder(std::u16string(200, u'长'), 6);
  // Low numbers, two neighbours and a distant one, to show that a record's number need not follow
  // on from those stored before.
  const uint64_t records[] = {0, 10239, 10240, 3 * 10240 + 17};
  for (uint64_t r : records) {
    ASSERT_TRUE(store.Store(r, a));
    ASSERT_TRUE(store.Store(r, b));  // a longer copy replaces the short one
    ASSERT_TRUE(store.Lookup(r, &out));
    EXPECT_EQ(std::u16string(200, u'长'), std::u16string(out.name, out.nameLength));
    EXPECT_EQ(6u, out.parentNumber);
    EXPECT_EQ(0, out.name[out.nameLength]);
  }
  // Its neighbour 10240 is stored, but a record that was not stored must still be told as missing.
  // kMaxRecord itself is already out of range.
  EXPECT_FALSE(store.Lookup(10241, &out));
  EXPECT_FALSE(store.Store(RecordStoreFile::kMaxRecord, a));
  EXPECT_FALSE(store.Lookup(RecordStoreFile::kMaxRecord + 3, &out));
}

// Gives each test its own temporary folder for the key file and the restore store. SetUp() checks
// that the key is there before the store is opened, so a missing key stops the test early.
class StoredContentTest : public testing::Test {
 protected:
  void SetUp() override {
    // Folder names come from the reader, not from an earlier test's cache.
    RecordStoreFile::Release();
    ASSERT_TRUE(temp_.CreateUniqueTempDir());
    ContentCipher::Get()->LoadOrCreateKeyFile(temp_.GetPath());
    ASSERT_TRUE(ContentCipher::Get()->HasKey());
    ASSERT_TRUE(RestoreFileUtil::GetInstance()->InitIn(temp_.GetPath(),
                                                       [] { return uint64_t{4242}; }));
  }

  // Declared first and so destroyed last: callbacks registered during a test run after the
  // temporary folder's object is gone.
  base::ShadowingAtExitManager exitManager_;
  base::ScopedTempDir temp_;
};

TEST_F(StoredContentTest, ReportStoreReadAndExtract) {
  MemoryModeler m(64);
  // Two runs of consecutive clusters and a single one. The size below is 2,577 bytes, so cluster 8
  // gives just its first 17.
  std::vector<uint64_t> clusters = {3, 4, 20, 21, 22, 8};
  m.folders = {{40, Folder(u"文件夹", 5)}};
  FoundEntry entry = Folder(u"report.final.txt", 40, false);
  entry.creation = 1000;
  entry.lastWrite = 2000;
  ExtentList list;
  list.size = 5 * kCluster + 17;
  list.clusters = clusters.data();
  list.count = static_cast<uint32_t>(clusters.size());

  RecoverFileInfo* got = nullptr;
  EXPECT_EQ(1, m.ReportFoundFile(entry, list, [&](RecoverFileInfo& info) { got = &info; }));
  ASSERT_NE(nullptr, got);
  // The callback's receiver owns the record it is handed and must delete it.
  std::unique_ptr<RecoverFileInfo> info(got);
  EXPECT_EQ(u"report.final.txt", info->fileName);
  // The extension starts at the last dot and includes it, so "report.final.txt" gives ".txt".
  EXPECT_EQ(u".txt", info->fileExt);
  EXPECT_EQ(u"文件夹\\", info->fileFullPath);
  EXPECT_EQ(u"文件夹", info->parentName);
  EXPECT_EQ(1000u, info->creationTime);
  EXPECT_EQ(2000u, info->lastWriteTime);
  // The test sets no access time; the report is expected to give the last write time in its place.
  EXPECT_EQ(2000u, info->lastAccessTime);
  EXPECT_EQ(40, info->curDirectoryFileReferenceNumber);
  EXPECT_EQ(static_cast<int64_t>(list.size), info->dataSize);
  EXPECT_EQ(static_cast<int64_t>(list.size), info->zipedDataSize);
  ASSERT_NE(RecoverFileInfo::kNoFileIndex, info->fileIndex);

  ByteBuffer data;
  // Reads the content back from the store through the record's file index, without the reader |m|.
  ASSERT_TRUE(info->GetData(&data));
  EXPECT_EQ(Expected(m, clusters, 0, list.size),
            std::vector<uint8_t>(data.Data(), data.Data() + data.Size()));

  // Extract writes a new file and never replaces one. The target is a native
  // path: a backslash in it is part of a name.
  auto plain = std::unique_ptr<AbstractFileSystemModeler>(CreateFileSystemModeler(nullptr));
  ASSERT_TRUE(plain);
  EXPECT_STREQ("BaseFileSystemModeler", plain->GetClassName());
  const base::FilePath folder = temp_.GetPath().Append(std::string_view("a\\b"));
  ASSERT_TRUE(base::CreateDirectory(folder));
  const base::FilePath target = folder.Append(std::string_view("out.txt"));
  uint32_t total = 0, done = 0;
  auto progress = [&](uint32_t t, uint32_t d) { total = t, done = d; };
  // |plain| has no volume behind it, so the bytes written here must come from the store.
  ASSERT_EQ(0, plain->Extract(info.get(), target.AsUTF16(), nullptr, progress));
  EXPECT_EQ(list.size, total);
  EXPECT_EQ(list.size, done);
  std::vector<uint8_t> written;
  ASSERT_TRUE(base::ReadFileToBytes(target, &written));
  EXPECT_EQ(Expected(m, clusters, 0, list.size), written);
  // The target now exists, so the same call must fail.
  EXPECT_EQ(-1, plain->Extract(info.get(), target.AsUTF16(), nullptr, progress));

  // Records without stored content fail and create nothing.
  const base::FilePath none = temp_.GetPath().Append(std::string_view("none.txt"));
  RecoverFileInfo empty;
  // Each copy lacks one thing: this one has a valid index but no size, the next a size but no
  // index. Either lack alone must be enough to refuse.
  RecoverFileInfo zeroSize = *info;
  zeroSize.dataSize = 0;
  RecoverFileInfo noIndex = *info;
  noIndex.fileIndex = RecoverFileInfo::kNoFileIndex;
  for (const RecoverFileInfo* r : {&empty, &zeroSize, &noIndex}) {
    ByteBuffer untouched;
    EXPECT_FALSE(r->GetData(&untouched));
    EXPECT_EQ(0u, untouched.Size());
    EXPECT_EQ(-1, plain->Extract(r, none.AsUTF16(), nullptr, progress));
    EXPECT_FALSE(base::PathExists(none));
  }
  EXPECT_EQ(-1, plain->Extract(nullptr, none.AsUTF16(), nullptr, progress));
}

TEST_F(StoredContentTest, EmptyFilesAreReportedWithoutContent) {
  MemoryModeler m(4);
  FoundEntry entry = Folder(u"empty", 5, false);
  ExtentList list;
  std::unique_ptr<RecoverFileInfo> info;
  // An empty file is still handed to the callback, though nothing is stored for it. Its name has
  // no dot and its parent is the root, so extension, path and chain are empty.
  m.ReportFoundFile(entry, list, [&](RecoverFileInfo& i) { info.reset(&i); });
  ASSERT_TRUE(info);
  EXPECT_EQ(u"", info->fileExt);
  EXPECT_EQ(0, info->dataSize);
  EXPECT_EQ(RecoverFileInfo::kNoFileIndex, info->fileIndex);
  EXPECT_EQ(u"", info->fileFullPath);
  EXPECT_TRUE(info->pathChain.empty());
}

TEST_F(StoredContentTest, TheRecordCarriesTheEntrysAttributes) {
  MemoryModeler m(4);
  struct Case {
    const char* what;
    uint32_t attributes;
  };
  const Case cases[] = {
      {"plain file", 0},
      {"archived file", 0x20},
      {"read-only hidden system file", 0x07},
      {"folder", FoundEntry::kDirectory},
      {"archived folder", FoundEntry::kDirectory | 0x20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FoundEntry entry = Folder(u"entry", 5, false);
    // Replaces the 0 set by Folder(). The record must carry the bits unchanged, with the folder
    // bit alone or joined to others.
    entry.attributes = c.attributes;
    std::unique_ptr<RecoverFileInfo> info;
    EXPECT_EQ(1, m.ReportFoundFile(entry, ExtentList(),
                                   [&](RecoverFileInfo& i) { info.reset(&i); }));
    ASSERT_TRUE(info);
    EXPECT_EQ(c.attributes, info->fileAttributes);
  }
}

// Content is stored only if the clusters cover start plus size. ReadFileContent() fills such a gap
// with zeros, but a report must not store filled-in bytes as the file's own. Start 300 with size
// 725 ends at 1,025, one byte past two clusters of 512.
TEST_F(StoredContentTest, ListsThatStopShortOfTheEndStoreNothing) {
  const uint64_t kSparse = ExtentList::kSparseCluster;
  struct Case {
    const char* what;
    std::vector<uint64_t> clusters;
    uint32_t start;
    uint64_t size;
    bool stored;
  } cases[] = {
      {"two whole clusters", {3, 4}, 0, 2 * kCluster, true},
      {"a sparse cluster counts", {3, kSparse}, 0, 2 * kCluster, true},
      {"one byte past the list", {3}, 0, kCluster + 1, false},
      {"the start pushes the end past the list", {3, 4}, 300, 2 * kCluster - 299, false},
      {"no clusters at all", {}, 0, 10, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryModeler m(16);
    ExtentList list;
    list.size = c.size;
    list.clusters = c.clusters.data();
    list.count = static_cast<uint32_t>(c.clusters.size());
    list.startOffset = c.start;
    std::unique_ptr<RecoverFileInfo> info;
    EXPECT_EQ(1, m.ReportFoundFile(Folder(u"f.bin", 5, false), list,
                                   [&](RecoverFileInfo& i) { info.reset(&i); }));
    ASSERT_TRUE(info);
    // The record keeps the size the entry claims even if nothing was stored, so the size alone
    // doesn't show that content exists; the file index does.
    EXPECT_EQ(static_cast<int64_t>(c.size), info->dataSize);
    EXPECT_EQ(c.stored, info->fileIndex != RecoverFileInfo::kNoFileIndex);
    ByteBuffer data;
    EXPECT_EQ(c.stored, info->GetData(&data));
  }
}

}  // namespace
