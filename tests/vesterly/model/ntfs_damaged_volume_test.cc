#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/files/file_util.h"
#include "ntfs_synthetic_volume.h"

// Volumes whose records, runs, sizes or device do not agree with each other.
namespace {

using namespace ntfs_test;

std::vector<uint8_t> Joined(const std::vector<std::vector<uint8_t>>& parts, size_t size) {
  std::vector<uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  out.resize(size);
  return out;
}

TEST_F(NtfsModelerTest, SizesAreBoundByWhatHoldsThem) {
  SyntheticVolume v;
  // A resident value that claims more than its attribute holds: the value's
  // bytes up to the attribute's end (three bytes and five of padding).
  RecordBuilder resident;
  resident.FileName(u"resident", 5).ResidentData({'a', 'b', 'c'});
  resident.Put32(resident.last() + 0x10, 100000);
  v.SetRecord(16, resident.Build());
  // A data size beyond the allocated size: the allocated size.
  auto first = v.FillCluster(70, 1), second = v.FillCluster(71, 2);
  RecordBuilder overAllocated;
  overAllocated.FileName(u"allocated", 5).NonResident(0x80, Runs({{70, 2}}), 2 * kCluster);
  overAllocated.Put64(overAllocated.last() + 0x30, 100 * kCluster);
  v.SetRecord(17, overAllocated.Build());
  // Runs that map less than the size: the bytes they map.
  auto only = v.FillCluster(80, 3);
  RecordBuilder short_;
  short_.FileName(u"short", 5).NonResident(0x80, Runs({{80, 1}}), 3 * kCluster);
  v.SetRecord(18, short_.Build());

  ScanResult r = OpenAndScan(v);
  auto byName = ByName(r);
  ASSERT_EQ(3u, byName.size());
  const struct {
    const char16_t* name;
    std::vector<uint8_t> content;
  } expected[] = {
      {u"resident", {'a', 'b', 'c', 0, 0, 0, 0, 0}},
      {u"allocated", Joined({first, second}, 2 * kCluster)},
      {u"short", only},
  };
  for (const auto& e : expected) {
    SCOPED_TRACE(std::string(e.name, e.name + std::char_traits<char16_t>::length(e.name)));
    ASSERT_EQ(1u, byName.count(e.name));
    EXPECT_EQ(static_cast<int64_t>(e.content.size()), byName[e.name]->dataSize);
    EXPECT_EQ(e.content, ContentOf(*byName[e.name]));
  }
}

TEST_F(NtfsModelerTest, UnreadableMftClusterLosesOnlyItsRecords) {
  // Records 16 to 63 lie in volume clusters 8 to 19; cluster 10 (records 24
  // to 27) cannot be read.
  SyntheticVolume v;
  for (uint64_t n : {16, 24, 27, 28, 63}) {
    const std::string name = "r" + std::to_string(n);
    RecordBuilder file;
    file.FileName(std::u16string(name.begin(), name.end()), 5).ResidentData({1});
    v.SetRecord(n, file.Build());
  }
  PutBehindD(v);
  ProbedNtfsModeler reader;
  ASSERT_TRUE(reader.Open());
  reader.bad = {10};
  reader.reads.clear();
  ScanResult r = Scan(&reader);
  std::vector<std::u16string> names;
  for (const auto& f : r.files) names.push_back(f->fileName);
  EXPECT_EQ((std::vector<std::u16string>{u"r16", u"r28", u"r63"}), names);
  // The window's read, then one read per cluster of it; no read per record.
  // (The window is read twice: the first stored content opens the reader
  // again, which empties it.)
  EXPECT_LE(reader.ReadsWithin(8, 12), 2 * (1 + 12));
}

TEST_F(NtfsModelerTest, VolumeEndsAtTheSmallerOfBootSectorAndDevice) {
  // The boot sector claims 2^40 sectors and the MFT's runs 60,000 clusters
  // past the device's 160: the walk covers no more records than the device
  // holds.
  SyntheticVolume v;
  v.Put(0x28, 8, uint64_t{1} << 40);
  RecordBuilder mft(kRecord, 1);
  mft.FileName(u"$MFT", 5)
      .NonResident(0x80, {0x21, 16, 4, 0, 0x32, 0x60, 0xEA, 0xE8, 0x03, 0x00, 0x00},
                   uint64_t{1} << 36)
      .NonResident(0xB0, Runs({{2, 1}}), 8);
  v.SetRecord(0, mft.Build());
  RecordBuilder file;
  file.FileName(u"kept.txt", 5).ResidentData({'k'});
  v.SetRecord(16, file.Build());

  auto reader = Open(v);
  ASSERT_TRUE(reader);
  auto* ntfs = static_cast<NtfsFileSystemModeler*>(reader.get());
  EXPECT_EQ(kClusters, ntfs->total_clusters());
  EXPECT_LE(ntfs->recordCount(), kClusters * kCluster / kRecord);
  ScanResult r = Scan(reader.get());
  ASSERT_EQ(1u, r.files.size());
  EXPECT_EQ(std::vector<uint8_t>{'k'}, ContentOf(*r.files[0]));
}

TEST_F(NtfsModelerTest, ContentThatCannotBeReadIsNotStored) {
  // The image ends at cluster 120 while the boot sector says 160.
  SyntheticVolume v;
  auto whole = v.FillCluster(100, 7);
  struct Case {
    const char16_t* name;
    std::vector<uint8_t> runs;
    bool stored;
  } cases[] = {
      {u"whole.bin", Runs({{100, 1}}), true},
      {u"past-the-image.bin", Runs({{110, 1}, {130, 1}}), false},
      {u"past-the-volume.bin", Runs({{100, 1}, {5000, 1}}), false},
  };
  uint64_t n = 16;
  for (const Case& c : cases) {
    RecordBuilder file;
    file.FileName(c.name, 5).NonResident(0x80, c.runs, kCluster + (c.stored ? 0 : 10));
    v.SetRecord(n++, file.Build());
  }
  v.Truncate(120 * kCluster);

  ScanResult r = OpenAndScan(v);
  auto byName = ByName(r);
  auto plain = std::unique_ptr<AbstractFileSystemModeler>(CreateFileSystemModeler(nullptr));
  for (const Case& c : cases) {
    const std::u16string name = c.name;
    SCOPED_TRACE(std::string(name.begin(), name.end()));
    ASSERT_EQ(1u, byName.count(name));
    const RecoverFileInfo& info = *byName[name];
    // Still reported with its size.
    EXPECT_EQ(int64_t{kCluster} + (c.stored ? 0 : 10), info.dataSize);
    EXPECT_EQ(c.stored, info.fileIndex != RecoverFileInfo::kNoFileIndex);
    const base::FilePath target = temp_.GetPath().Append(std::string(name.begin(), name.end()));
    EXPECT_EQ(c.stored ? 0 : -1, plain->Extract(&info, target.AsUTF16(), nullptr, nullptr));
    EXPECT_EQ(c.stored, base::PathExists(target));
  }
  EXPECT_EQ(whole, ContentOf(*byName[u"whole.bin"]));
}

TEST_F(NtfsModelerTest, StopIsSeenWhileALargeContentIsRead) {
  // A file of 26 runs over the same 40 clusters (four pieces of content);
  // the stop comes with the first read of its clusters.
  SyntheticVolume v;
  const std::vector<std::pair<int64_t, uint8_t>> runs(26, {50, 40});
  RecordBuilder large, after;
  large.FileName(u"large.bin", 5).NonResident(0x80, Runs(runs), 26 * 40 * kCluster);
  after.FileName(u"after.txt", 5).ResidentData({1});
  v.SetRecord(16, large.Build());
  v.SetRecord(17, after.Build());
  PutBehindD(v);
  ProbedNtfsModeler reader;
  ASSERT_TRUE(reader.Open());
  reader.onRead = [this](uint64_t cluster, uint32_t) {
    if (cluster >= 50 && cluster < 90) stopFlag_.store(1);
  };
  ScanResult r = Scan(&reader);
  // Neither the cut content nor a later file is reported.
  EXPECT_TRUE(r.files.empty());
  EXPECT_EQ(0, r.count);
  // The reads of the first piece (256 clusters), no more.
  EXPECT_LE(reader.ReadsWithin(50, 40), 256 / 40 + 1);
}

}  // namespace
