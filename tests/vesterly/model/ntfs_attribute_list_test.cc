#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ntfs_synthetic_volume.h"

// Records whose attributes lie in extension records named by an attribute
// list, kept in the record or in clusters of its own.
namespace {

using namespace ntfs_test;

TEST_F(NtfsModelerTest, AttributeListPullsRunsFromExtensionRecords) {
  SyntheticVolume v;
  std::vector<uint8_t> expected;
  for (uint64_t c : {100, 101, 110}) {
    auto bytes = v.FillCluster(c, static_cast<uint8_t>(c * 5));
    expected.insert(expected.end(), bytes.begin(), bytes.end());
  }
  // The base record holds the first extent and a list naming the second,
  // which lies in record 31. Record 31's own list must not be followed.
  RecordBuilder base;
  base.FileName(u"spread.bin", 5)
      .Resident(0x20, AttributeList({{0x80, 30, 7, u""}, {0x80, 31, 3, u""}}))
      .NonResident(0x80, Runs({{100, 2}}), expected.size(), u"", 0, 7);
  v.SetRecord(30, base.Build());
  // Its list points back at the base record: following it would never end.
  RecordBuilder extension(kRecord, 1);
  extension.Resident(0x20, AttributeList({{0x80, 30, 7, u""}}))
      .NonResident(0x80, Runs({{110, 1}}), 0, u"", 0, 3);
  extension.Put64(extension.last() + 0x10, 2);  // it maps the file from cluster 2 on
  v.SetRecord(31, extension.Build());

  ScanResult r = OpenAndScan(v);
  ASSERT_EQ(1u, r.files.size());
  EXPECT_EQ(expected, ContentOf(*r.files[0]));
}

TEST_F(NtfsModelerTest, AnExtentAfterAGapIsNotJoined) {
  // Four clusters: the base record maps the first two, the extension record
  // the fifth (the one that would map the third and fourth is lost). The
  // content keeps what the runs map up to the gap.
  SyntheticVolume v;
  std::vector<uint8_t> expected;
  for (uint64_t c : {100, 101}) {
    auto bytes = v.FillCluster(c, static_cast<uint8_t>(c));
    expected.insert(expected.end(), bytes.begin(), bytes.end());
  }
  v.FillCluster(120, 9);
  RecordBuilder base;
  base.FileName(u"gap.bin", 5)
      .Resident(0x20, AttributeList({{0x80, 31, 3, u""}}))
      .NonResident(0x80, Runs({{100, 2}}), 5 * kCluster);
  v.SetRecord(30, base.Build());
  RecordBuilder extension;
  extension.NonResident(0x80, Runs({{120, 1}}), 0, u"", 0, 3);
  extension.Put64(extension.last() + 0x10, 4);
  v.SetRecord(31, extension.Build());

  ScanResult r = OpenAndScan(v);
  ASSERT_EQ(1u, r.files.size());
  EXPECT_EQ(static_cast<int64_t>(expected.size()), r.files[0]->dataSize);
  EXPECT_EQ(expected, ContentOf(*r.files[0]));
}

TEST_F(NtfsModelerTest, UnnamedDataFromAnExtensionIsTheContent) {
  // A download: the base record keeps its zone stream, the file's data lies
  // in an extension record.
  SyntheticVolume v;
  std::vector<uint8_t> expected = v.FillCluster(100, 3);
  expected.resize(1000);
  const std::vector<uint8_t> zone = {'[', 'Z', 'o', 'n', 'e', ']'};
  auto download = [&v, &zone](uint64_t record, const std::u16string& name) {
    RecordBuilder base;
    base.FileName(name, 5)
        .Resident(0x20, AttributeList({{0x80, record + 1, 3, u""},
                                       {0x80, record, 2, u"Zone.Identifier"}}))
        .Resident(0x80, zone, u"Zone.Identifier", 2);
    v.SetRecord(record, base.Build());
  };
  download(30, u"setup.exe");
  RecordBuilder extension;
  extension.NonResident(0x80, Runs({{100, 1}}), expected.size(), u"", 0, 3);
  v.SetRecord(31, extension.Build());
  // The same, with the extension record gone: the zone stream is still not
  // the file's content.
  download(32, u"lost.exe");

  ScanResult r = OpenAndScan(v);
  auto byName = ByName(r);
  ASSERT_EQ(1u, byName.count(u"setup.exe"));
  EXPECT_EQ(static_cast<int64_t>(expected.size()), byName[u"setup.exe"]->dataSize);
  EXPECT_EQ(expected, ContentOf(*byName[u"setup.exe"]));
  EXPECT_EQ(0u, byName.count(u"lost.exe"));
}

TEST_F(NtfsModelerTest, FolderNameFromAnExtensionThroughAListInClusters) {
  // Folder 40 keeps its attribute list in cluster 120; the list names a DOS
  // name in record 41 and the long name in record 42. Folder 43's list is
  // longer than a list may be and is not followed.
  SyntheticVolume v;
  const std::vector<uint8_t> list = AttributeList(
      {{0x10, 40, 0, u""}, {0x30, 41, 4, u""}, {0x30, 42, 5, u""}, {0xA0, 44, 1, u"$I30"}});
  v.SetCluster(120, list);
  RecordBuilder folder(kRecord, 3);
  folder.StandardInformation(1, 2).NonResident(0x20, Runs({{120, 1}}), list.size());
  v.SetRecord(40, folder.Build());
  RecordBuilder dosName(kRecord, 1), longName(kRecord, 1);
  dosName.FileName(u"BIGFOL~1", 5, 2, 0x10000000, 4);
  longName.FileName(u"Big folder", 5, 1, 0x10000000, 5);
  v.SetRecord(41, dosName.Build());
  v.SetRecord(42, longName.Build());
  RecordBuilder huge(kRecord, 3);
  huge.NonResident(0x20, Runs({{120, 80}}), 80 * kCluster);
  v.SetRecord(43, huge.Build());

  RecordBuilder inside, elsewhere;
  inside.FileName(u"inside.txt", 40).ResidentData({'i'});
  elsewhere.FileName(u"elsewhere.txt", 43).ResidentData({'e'});
  v.SetRecord(50, inside.Build());
  v.SetRecord(51, elsewhere.Build());

  ScanResult r = OpenAndScan(v);
  auto byName = ByName(r);
  ASSERT_EQ(2u, byName.size());
  ASSERT_EQ(1u, byName.count(u"inside.txt"));
  EXPECT_EQ(u"Big folder\\", byName[u"inside.txt"]->fileFullPath);
  EXPECT_EQ(u"", byName[u"elsewhere.txt"]->fileFullPath);
}

}  // namespace
