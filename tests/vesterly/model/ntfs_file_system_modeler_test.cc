#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/at_exit.h"
#include "base/files/scoped_temp_dir.h"
#include "base/synchronization/waitable_event.h"
#include "common/byte_buffer.h"
#include "model/ContentCipher.h"
#include "model/FileSystemModelerFactory.h"
#include "model/NtfsFileSystemModeler.h"
#include "model/PartitionerManager.h"
#include "model/RecordStoreFile.h"
#include "model/RestoreFileUtil.h"
#include "ntfs_synthetic_volume.h"

namespace {

using namespace ntfs_test;

TEST_F(NtfsModelerTest, OpenChecksTheBootSectorAndRecordZero) {
  struct Case {
    const char* what;
    std::function<void(SyntheticVolume&)> craft;
    bool opens;
  } cases[] = {
      {"a sound volume", [](SyntheticVolume&) {}, true},
      {"sector size 0", [](SyntheticVolume& v) { v.Put(0x0B, 2, 0); }, false},
      {"sector size 3000", [](SyntheticVolume& v) { v.Put(0x0B, 2, 3000); }, false},
      {"sector size 8192", [](SyntheticVolume& v) { v.Put(0x0B, 2, 8192); }, false},
      {"no sectors per cluster", [](SyntheticVolume& v) { v.Put(0x0D, 1, 0); }, false},
      {"three sectors per cluster", [](SyntheticVolume& v) { v.Put(0x0D, 1, 3); }, false},
      {"record size 0", [](SyntheticVolume& v) { v.Put(0x40, 4, 0); }, false},
      {"record size of one byte", [](SyntheticVolume& v) { v.Put(0x40, 4, 0xE0); }, false},
      {"record size 127 clusters", [](SyntheticVolume& v) { v.Put(0x40, 4, 127); }, false},
      {"record size of one cluster", [](SyntheticVolume& v) { v.Put(0x40, 4, 1); }, true},
      {"MFT beyond the volume", [](SyntheticVolume& v) { v.Put(0x30, 8, 1ull << 40); }, false},
      {"MFT cluster overflowing", [](SyntheticVolume& v) { v.Put(0x30, 8, ~0ull); }, false},
      {"record 0 without bitmap",
       [](SyntheticVolume& v) {
         RecordBuilder mft(kRecord, 1);
         mft.NonResident(0x80, Runs({{kMftCluster, 16}}), 64 * kRecord);
         v.SetRecord(0, mft.Build());
       },
       false},
      {"record 0 with a broken fixup",
       [](SyntheticVolume& v) { v.Put(kMftCluster * kCluster + 4, 2, 0x3FF); }, false},
      {"record 0 blank", [](SyntheticVolume& v) { v.SetRecord(0, std::vector<uint8_t>(kRecord)); },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SyntheticVolume v;
    c.craft(v);
    auto reader = Open(v);
    EXPECT_EQ(c.opens, reader != nullptr);
    if (reader) {
      EXPECT_STREQ("NtfsFileSystemModeler", reader->GetClassName());
      EXPECT_NE(nullptr, RecordStoreFile::Get());
      reader->Close();
    }
    // Neither a closed reader nor a failed open leaves the name cache.
    EXPECT_EQ(nullptr, RecordStoreFile::Get());
  }
}

TEST_F(NtfsModelerTest, FactoryChoosesByTypeCode) {
  SyntheticVolume v;
  for (int32_t type : {0, -1, 6, 1, 2, 3, 4}) {
    SCOPED_TRACE(type);
    EXPECT_TRUE(Open(v, type) == nullptr);
  }
  auto reader = Open(v, kFileSystemNtfs);
  ASSERT_TRUE(reader != nullptr);
  reader->Close();
  PartitionerInfo missing;
  missing.SetName(u"Q:");
  missing.SetFileSystemType(kFileSystemNtfs);
  EXPECT_TRUE(CreateFileSystemModeler(&missing) == nullptr);
  // Mode 1 is the deep-scan reader, whatever the volume's type.
  std::unique_ptr<AbstractFileSystemModeler> deep(CreateModeler(1, &volume_));
  ASSERT_TRUE(deep != nullptr);
  EXPECT_STREQ("DeepFileSystemModeler", deep->GetClassName());
}

TEST_F(NtfsModelerTest, ScanReportsDeletedFilesOnly) {
  SyntheticVolume v;
  // 16: a deleted file with resident data.
  RecordBuilder resident;
  resident.StandardInformation(5, 6).FileName(u"a.txt", 5).ResidentData({'h', 'e', 'l', 'l', 'o'});
  v.SetRecord(16, resident.Build());
  // 17: a file in use; 18: a deleted folder; 19: a deleted file without name.
  RecordBuilder inUse(kRecord, 1);
  inUse.FileName(u"live.txt", 5).ResidentData({1});
  v.SetRecord(17, inUse.Build());
  RecordBuilder folder(kRecord, 2);
  folder.FileName(u"sub", 5);
  v.SetRecord(18, folder.Build());
  RecordBuilder nameless;
  nameless.ResidentData({1, 2});
  v.SetRecord(19, nameless.Build());
  // 20: two runs of 3 and 2 clusters, in a deleted folder (18).
  std::vector<uint8_t> expected;
  for (uint64_t c : {70, 71, 72, 80, 81}) {
    auto bytes = v.FillCluster(c, static_cast<uint8_t>(c));
    expected.insert(expected.end(), bytes.begin(), bytes.end());
  }
  expected.resize(4 * kCluster + 100);
  RecordBuilder runs;
  runs.FileName(u"runs.bin", 18).NonResident(0x80, Runs({{70, 3}, {80, 2}}), expected.size());
  v.SetRecord(20, runs.Build());
  // 21: compressed data only; 22: parents that form a cycle (23 <-> 24).
  RecordBuilder packed;
  packed.FileName(u"packed.bin", 5).NonResident(0x80, Runs({{90, 1}}), 100, u"", 4);
  v.SetRecord(21, packed.Build());
  RecordBuilder lost;
  lost.FileName(u"lost.txt", 23).ResidentData({9});
  v.SetRecord(22, lost.Build());
  RecordBuilder loopA(kRecord, 2), loopB(kRecord, 2);
  loopA.FileName(u"x", 24);
  loopB.FileName(u"y", 23);
  v.SetRecord(23, loopA.Build());
  v.SetRecord(24, loopB.Build());
  // 25: a file whose folder's record is not a record at all.
  RecordBuilder orphan;
  orphan.FileName(u"orphan.txt", 60).ResidentData({7});
  v.SetRecord(25, orphan.Build());

  auto reader = Open(v);
  ASSERT_TRUE(reader);
  ScanResult r = Scan(reader.get());
  ASSERT_EQ(4u, r.files.size());
  EXPECT_EQ(4, r.count);

  std::map<std::u16string, RecoverFileInfo*> byName;
  for (auto& f : r.files) byName[f->fileName] = f.get();
  ASSERT_TRUE(byName.count(u"a.txt") && byName.count(u"runs.bin") &&
              byName.count(u"lost.txt") && byName.count(u"orphan.txt"));

  RecoverFileInfo* a = byName[u"a.txt"];
  EXPECT_EQ(5, a->dataSize);
  EXPECT_EQ(5u, a->creationTime);
  EXPECT_EQ(6u, a->lastWriteTime);
  EXPECT_EQ(u"", a->fileFullPath);
  EXPECT_TRUE(a->pathChain.empty());
  ByteBuffer data;
  ASSERT_TRUE(a->GetData(&data));
  EXPECT_EQ("hello", std::string(reinterpret_cast<const char*>(data.Data()), data.Size()));

  RecoverFileInfo* b = byName[u"runs.bin"];
  EXPECT_EQ(u"sub\\", b->fileFullPath);
  EXPECT_EQ(u"sub", b->parentName);
  EXPECT_EQ(18, b->curDirectoryFileReferenceNumber);
  ByteBuffer runData;
  ASSERT_TRUE(b->GetData(&runData));
  EXPECT_EQ(expected, std::vector<uint8_t>(runData.Data(), runData.Data() + runData.Size()));

  EXPECT_EQ(u"", byName[u"lost.txt"]->fileFullPath);
  EXPECT_EQ(u"", byName[u"orphan.txt"]->fileFullPath);

  // One gate pass per record walked and one per run of a listed file.
  EXPECT_EQ(64 - 16 + 2, r.gatePasses);
  ASSERT_FALSE(r.progress.empty());
  EXPECT_EQ(std::make_pair(100.0, 0), r.progress.back());
  for (size_t i = 1; i + 1 < r.progress.size(); ++i)
    EXPECT_GE(r.progress[i].first - r.progress[i - 1].first, 0.01);
}

TEST_F(NtfsModelerTest, ProgressEstimatesTimeLeftFromTheClock) {
  SyntheticVolume v(32);
  auto reader = Open(v);
  ASSERT_TRUE(reader);
  // Every reading of the clock advances it by one second.
  int64_t now = 0;
  ScanResult r = Scan(reader.get(), 0, [&now] { return now += 10000000; });
  ASSERT_GE(r.progress.size(), 2u);
  // The first step: record 16 of 32 after one second, 16 left at 16 a second.
  EXPECT_DOUBLE_EQ(50.0, r.progress[0].first);
  EXPECT_EQ(1, r.progress[0].second);
  EXPECT_EQ(std::make_pair(100.0, 0), r.progress.back());
}

TEST_F(NtfsModelerTest, TimeSpentPausedIsNotCountedInTheTimeLeft) {
  SyntheticVolume v(32);
  auto reader = Open(v);
  ASSERT_TRUE(reader);
  // Every reading of the clock advances it by one second; the scan starts
  // paused and is held for 1000 seconds at record 16.
  int64_t now = 0;
  base::WaitableEvent gate(false, false);
  static_cast<NtfsFileSystemModeler*>(reader.get())
      ->SetPauseGate([&now](base::WaitableEvent* e) {
        if (e->IsSignaled()) {
          e->Signal();
          return;
        }
        now += 1000 * 10000000LL;
        e->Signal();
      });
  ScanResult r = Scan(reader.get(), 0, [&now] { return now += 10000000; }, false, &gate);
  ASSERT_GE(r.progress.size(), 2u);
  // Two seconds of running time (the clock was read twice more around the
  // wait) for 16 of 32 records: two left.
  EXPECT_DOUBLE_EQ(50.0, r.progress[0].first);
  EXPECT_EQ(2, r.progress[0].second);
  EXPECT_EQ(std::make_pair(100.0, 0), r.progress.back());
}

TEST_F(NtfsModelerTest, SmallOrStoppedScansEndAtOneHundred) {
  {
    SCOPED_TRACE("ten records");
    SyntheticVolume v(10);
    RecordBuilder file;
    file.FileName(u"f", 5).ResidentData({1});
    v.SetRecord(5, file.Build());
    auto reader = Open(v);
    ASSERT_TRUE(reader);
    ScanResult r = Scan(reader.get());
    EXPECT_TRUE(r.files.empty());
    ASSERT_EQ(1u, r.progress.size());
    EXPECT_EQ(std::make_pair(100.0, 0), r.progress[0]);
  }
  {
    SCOPED_TRACE("stopped before the first record");
    SyntheticVolume v;
    RecordBuilder file;
    file.FileName(u"f", 5).ResidentData({1});
    v.SetRecord(16, file.Build());
    auto reader = Open(v);
    ASSERT_TRUE(reader);
    ScanResult r = Scan(reader.get(), 1);
    EXPECT_TRUE(r.files.empty());
    EXPECT_EQ(0, r.gatePasses);
    ASSERT_EQ(1u, r.progress.size());
    EXPECT_EQ(std::make_pair(100.0, 0), r.progress[0]);
  }
}

TEST_F(NtfsModelerTest, PauseEventIsPassedAndLeftOpen) {
  SyntheticVolume v(24);
  RecordBuilder file;
  file.FileName(u"f", 5).NonResident(0x80, Runs({{70, 1}, {90, 1}}), 2 * kCluster);
  v.SetRecord(16, file.Build());
  auto reader = Open(v);
  ASSERT_TRUE(reader);
  // An automatic-reset event: each pass consumes the signal and gives it back.
  base::WaitableEvent gate(false, true);
  ScanResult r = Scan(reader.get(), 0, nullptr, false, &gate);
  EXPECT_EQ(1u, r.files.size());
  EXPECT_TRUE(gate.IsSignaled());
}

TEST_F(NtfsModelerTest, MftClustersWithoutRunAreFailedReads) {
  // The MFT claims 64 records but its run maps only the first 8 clusters
  // (32 records); records past them are not read from whatever lies there,
  // and a length far beyond the volume does not lengthen the walk.
  SyntheticVolume v;
  RecordBuilder mft(kRecord, 1);
  mft.NonResident(0x80, Runs({{kMftCluster, 8}}), 64 * kRecord).NonResident(0xB0, Runs({{2, 1}}), 8);
  SyntheticVolume huge;
  RecordBuilder hugeMft(kRecord, 1);
  hugeMft.NonResident(0x80, Runs({{kMftCluster, 8}, {8, 250}}), uint64_t{1} << 60)
      .NonResident(0xB0, Runs({{2, 1}}), 8);
  huge.SetRecord(0, hugeMft.Build());
  {
    auto reader = Open(huge);
    ASSERT_TRUE(reader);
    // 258 mapped clusters, cut to the volume's 160.
    EXPECT_EQ(kClusters * kCluster / kRecord,
              static_cast<NtfsFileSystemModeler*>(reader.get())->recordCount());
  }
  v.SetRecord(0, mft.Build());
  RecordBuilder mapped, unmapped;
  mapped.FileName(u"mapped", 5).ResidentData({1});
  unmapped.FileName(u"unmapped", 5).ResidentData({2});
  v.SetRecord(20, mapped.Build());
  v.SetRecord(40, unmapped.Build());
  auto reader = Open(v);
  ASSERT_TRUE(reader);
  auto* ntfs = static_cast<NtfsFileSystemModeler*>(reader.get());
  // Only the mapped records are walked.
  EXPECT_EQ(32u, ntfs->recordCount());
  std::vector<uint8_t> buffer(kRecord);
  EXPECT_TRUE(ntfs->ReadMftRecord(20, buffer.data(), true));
  EXPECT_FALSE(ntfs->ReadMftRecord(40, buffer.data(), true));
  EXPECT_FALSE(ntfs->ReadMftRecord(40, buffer.data(), false));
  EXPECT_FALSE(ntfs->ReadMftRecord(~0ull, buffer.data(), false));
  ScanResult r = Scan(reader.get());
  ASSERT_EQ(1u, r.files.size());
  EXPECT_EQ(u"mapped", r.files[0]->fileName);
}

}  // namespace
