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
#include "ntfs_test_records.h"
#include "ntfs_test_support.h"

namespace {

constexpr uint32_t kSector = 512;
constexpr uint32_t kCluster = 4096;
constexpr uint32_t kRecord = 1024;
constexpr uint64_t kMftCluster = 4;
constexpr uint64_t kDataCluster = 64;
constexpr uint64_t kClusters = 160;

// A run list of runs {lcn, length} with two-byte offsets.
std::vector<uint8_t> Runs(const std::vector<std::pair<int64_t, uint8_t>>& runs) {
  std::vector<uint8_t> out;
  int64_t last = 0;
  for (const auto& [lcn, length] : runs) {
    int64_t delta = lcn - last;
    last = lcn;
    out.insert(out.end(), {0x21, length, static_cast<uint8_t>(delta),
                           static_cast<uint8_t>(delta >> 8)});
  }
  out.push_back(0);
  return out;
}

// A small NTFS volume laid out by hand: boot sector, MFT at cluster 4,
// file data from cluster 64.
class SyntheticVolume {
 public:
  explicit SyntheticVolume(uint32_t records = 64) : image_(kClusters * kCluster, 0) {
    uint8_t* b = image_.data();
    std::memcpy(b + 3, "NTFS    ", 8);
    Put(0x0B, 2, kSector);
    Put(0x0D, 1, kCluster / kSector);
    Put(0x28, 8, kClusters * (kCluster / kSector));
    Put(0x30, 8, kMftCluster);
    Put(0x40, 4, 0xF6);
    SetMftRecords(records);
  }

  void SetMftRecords(uint32_t records) {
    const uint8_t mftClusters = static_cast<uint8_t>((records * kRecord + kCluster - 1) / kCluster);
    RecordBuilder mft(kRecord, 0x0001);
    mft.FileName(u"$MFT", 5)
        .NonResident(0x80, Runs({{kMftCluster, mftClusters}}), uint64_t{records} * kRecord)
        .NonResident(0xB0, Runs({{2, 1}}), 8);
    SetRecord(0, mft.Build());
  }

  void SetRecord(uint64_t n, const std::vector<uint8_t>& record) {
    std::memcpy(image_.data() + kMftCluster * kCluster + n * kRecord, record.data(), kRecord);
  }
  // Fills cluster |c| with a pattern and returns it.
  std::vector<uint8_t> FillCluster(uint64_t c, uint8_t seed) {
    std::vector<uint8_t> bytes(kCluster);
    for (uint32_t i = 0; i < kCluster; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 3 + i / 7);
    std::memcpy(image_.data() + c * kCluster, bytes.data(), kCluster);
    return bytes;
  }
  void Put(size_t at, int width, uint64_t v) {
    for (int i = 0; i < width; ++i) image_[at + i] = static_cast<uint8_t>(v >> (8 * i));
  }
  uint8_t* raw() { return image_.data(); }

  bool Write(const base::FilePath& path) const {
    std::ofstream out(path.value(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image_.data()), image_.size());
    return static_cast<bool>(out);
  }
  uint64_t size() const { return image_.size(); }

 private:
  std::vector<uint8_t> image_;
};

class NtfsModelerTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_.CreateUniqueTempDir());
    ContentCipher::Get()->LoadOrCreateKeyFile(temp_.GetPath());
    ASSERT_TRUE(RestoreFileUtil::GetInstance()->InitIn(temp_.GetPath(),
                                                       [] { return uint64_t{77}; }));
    volume_.SetName(u"D:");
    volume_.SetFileSystemType(kFileSystemNtfs);
  }

  // Puts |v| behind D: and opens a reader on it (null when that fails).
  std::unique_ptr<AbstractFileSystemModeler> Open(const SyntheticVolume& v,
                                                  int32_t type = kFileSystemNtfs) {
    const base::FilePath image = temp_.GetPath().Append(std::string_view("ntfs.img"));
    EXPECT_TRUE(v.Write(image));
    EXPECT_TRUE(UseImageAsVolumeD(temp_.GetPath(), image, v.size()));
    volume_.SetFileSystemType(type);
    return std::unique_ptr<AbstractFileSystemModeler>(CreateFileSystemModeler(&volume_));
  }

  struct ScanResult {
    std::vector<std::unique_ptr<RecoverFileInfo>> files;
    std::vector<std::pair<double, int>> progress;
    int gatePasses = 0;
    int64_t count = 0;
  };

  ScanResult Scan(AbstractFileSystemModeler* reader, uint32_t stop = 0,
                  std::function<int64_t()> clock = nullptr, bool countGate = true,
                  base::WaitableEvent* gate = nullptr) {
    ScanResult r;
    auto* ntfs = static_cast<NtfsFileSystemModeler*>(reader);
    int64_t tick = 0;
    ntfs->SetClock(clock ? clock : [&tick] { return tick += 10000000; });
    if (countGate) {
      ntfs->SetPauseGate([&r](base::WaitableEvent* e) {
        EXPECT_NE(nullptr, e);
        ++r.gatePasses;
      });
    }
    std::atomic<uint32_t> stopFlag{stop};
    base::WaitableEvent pause(false, true);
    r.count = reader->Scan(&volume_, &stopFlag, gate ? gate : &pause,
                           [&r](RecoverFileInfo& info) { r.files.emplace_back(&info); },
                           [&r](double p, int s) { r.progress.emplace_back(p, s); });
    reader->Close();
    return r;
  }

  base::ShadowingAtExitManager exitManager_;
  base::ScopedTempDir temp_;
  PartitionerInfo volume_;
};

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

TEST_F(NtfsModelerTest, AttributeListPullsRunsFromExtensionRecords) {
  SyntheticVolume v;
  std::vector<uint8_t> expected;
  for (uint64_t c : {100, 101, 110}) {
    auto bytes = v.FillCluster(c, static_cast<uint8_t>(c * 5));
    expected.insert(expected.end(), bytes.begin(), bytes.end());
  }
  // The base record holds the first extent and a list naming the second,
  // which lies in record 31. Record 31's own list must not be followed.
  std::vector<uint8_t> list(0x40, 0);
  auto entry = [&list](size_t at, uint32_t type, uint64_t record, uint16_t id) {
    for (int i = 0; i < 4; ++i) list[at + i] = static_cast<uint8_t>(type >> (8 * i));
    list[at + 4] = 0x20;
    for (int i = 0; i < 6; ++i) list[at + 0x10 + i] = static_cast<uint8_t>(record >> (8 * i));
    list[at + 0x18] = static_cast<uint8_t>(id);
  };
  entry(0, 0x80, 30, 7);
  entry(0x20, 0x80, 31, 3);
  RecordBuilder base;
  base.FileName(u"spread.bin", 5)
      .Resident(0x20, list)
      .NonResident(0x80, Runs({{100, 2}}), expected.size(), u"", 0, 7);
  v.SetRecord(30, base.Build());
  // Its list points back at the base record: following it would never end.
  list.assign(0x20, 0);
  entry(0, 0x80, 30, 7);
  RecordBuilder extension(kRecord, 1);
  extension.Resident(0x20, list).NonResident(0x80, Runs({{110, 1}}), 0, u"", 0, 3);
  v.SetRecord(31, extension.Build());

  auto reader = Open(v);
  ASSERT_TRUE(reader);
  ScanResult r = Scan(reader.get());
  ASSERT_EQ(1u, r.files.size());
  ByteBuffer data;
  ASSERT_TRUE(r.files[0]->GetData(&data));
  EXPECT_EQ(expected, std::vector<uint8_t>(data.Data(), data.Data() + data.Size()));
}

}  // namespace
