/*
 * Checks that the files a tree node counts and the files it shows when it filters the results are
 * the same. A fixture builds file records in memory, files them into the type, date and folder
 * trees through AddToTrees, and then hands a node's data to CollectFiles to get back the records
 * the node selects. The trees must be attached to the model before the first record is added,
 * which SetUp does after loading the extension table. Other tests cover what stays out of a tree:
 * deep scan files, files without a volume or parent folder, and files without a time, the last
 * also through a write and read of a result file.
 */
#include "dui/ResultFilter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/at_exit.h"
#include "base/files/scoped_temp_dir.h"
#include "base/strings/utf_string_conversions.h"
#include "base/time/time.h"
#include "common/string_hash.h"
#include "dui/ResultTreeModel.h"
#include "model/FileExtensionManager.h"
#include "model/PartitionerManager.h"
#include "model/RecoverFileInfo.h"
#include "model/ScanResultFile.h"
#include "model/ScanResultStore.h"

namespace {

// Takes the date as UTC. An impossible date fails the running test but a value still comes back,
// because EXPECT_TRUE does not leave the function.
uint64_t FileTimeOf(int year, int month, int day) {
  base::Time::Exploded e;
  e.year = year;
  e.month = month;
  e.day_of_month = day;
  e.hour = 23;  // late in the day: no zone may move it
  base::Time t;
  EXPECT_TRUE(base::Time::FromUTCExploded(e, &t));
  return t.ToFileTime();
}

class ResultFilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FileExtensionManager::GetInstance()->LoadFrom(
        base::FilePath(TOLVANE_PROGRAM_DIR).Append(std::string_view("data/Extension.dat"))));
    // The model works on trees it is given, so the fixture owns them and attaches all three before
    // a test adds a file.
    model_.InitDateTree(&dates_);
    model_.SetFolderTree(&folders_);
    model_.InitTypeTree(&types_);
  }
  // Files a test put in the store are its own and gone by now.
  void TearDown() override { ScanResultStore::GetInstance()->Clear(); }

  // A file on |volume| in the folder |record| (5: the volume's root) below
  // the root folder.
  RecoverFileInfo* Add(const char* name, const char16_t* ext, const char16_t* volume,
                       uint32_t record, int year, int month, int day) {
    auto& f = files_.emplace_back(std::make_unique<RecoverFileInfo>());
    f->fileName = base::UTF8ToUTF16(name);
    f->fileExt = ext;
    f->partitionName = volume;
    f->creationTime = FileTimeOf(year, month, day);
    // The high half is the sequence number; it never selects another folder.
    f->curDirectoryFileReferenceNumber = (int64_t{0x8001} << 48) | record;
    // A file directly in the volume's root gets no chain entry and so belongs to the volume node
    // itself. A file in folder 40 gets one entry that links record 40, named dir40, to the root.
    if (record != ResultTreeModel::kRootRecord) {
      PathChainEntry e;
      e.parentRecord = ResultTreeModel::kRootRecord;
      e.dirRecord = record;
      e.dirName = u"dir" + base::UTF8ToUTF16(std::to_string(record));
      f->pathChain.push_back(e);
    }
    // The plain pointers stay valid while files_ grows, because the vector moves its unique_ptrs
    // and not the records they own.
    all_.push_back(f.get());
    result_filter::AddToTrees(&model_, *f, false);
    return f.get();
  }

  // Data has to be the node type of the given tree, as the item data is cast without a check. A
  // null node fails the test and yields an empty list, so the remaining cases still run.
  template <typename Data>
  std::vector<RecoverFileInfo*> Shown(KUIMulStatusTree& tree, HTREEITEM node) {
    EXPECT_NE(node, nullptr);
    std::vector<RecoverFileInfo*> out;
    if (node)
      result_filter::CollectFiles(all_, *reinterpret_cast<Data*>(tree.GetItemData(node)), &out);
    return out;
  }

  // Every node of |tree| below |item| shows as many files as it counts.
  template <typename Data>
  void ExpectCountsMatchFilters(KUIMulStatusTree& tree, HTREEITEM item) {
    // The loop walks the siblings and the recursion goes one level down; a null item ends both.
    // The ASSERT below leaves only the current call, so the levels above go on with their own
    // siblings.
    for (; item; item = tree.GetNextSiblingItem(item)) {
      auto* data = reinterpret_cast<Data*>(tree.GetItemData(item));
      ASSERT_NE(data, nullptr);
      std::vector<RecoverFileInfo*> out;
      result_filter::CollectFiles(all_, *data, &out);
      EXPECT_EQ(static_cast<int32_t>(out.size()), data->count)
          << base::UTF16ToUTF8(tree.GetItemText(item));
      ExpectCountsMatchFilters<Data>(tree, tree.GetChildItem(item));
    }
  }

  // The trees are declared before the model that points to them, so they are destroyed after it.
  KUIMulStatusTree types_, dates_, folders_;
  ResultTreeModel model_;
  std::vector<std::unique_ptr<RecoverFileInfo>> files_;
  std::vector<RecoverFileInfo*> all_;
};

// The count is built up by AddToTrees and the list by CollectFiles, so this compares two separate
// paths. The six files mix upper and lower case, two volumes, a missing extension and three years.
TEST_F(ResultFilterTest, EveryNodeShowsTheFilesItCounts) {
  Add("a.jpg", u"jpg", u"C:", 40, 2019, 3, 1);
  Add("b.JPG", u"JPG", u"C:", 40, 2019, 3, 1);
  Add("c.doc", u"doc", u"C:", 41, 2019, 7, 2);
  Add("d.docx", u"docx", u"E:", 40, 2020, 1, 1);
  Add("e", u"", u"E:", 5, 2020, 1, 1);
  Add("f.zzq", u"zzq", u"C:", 5, 2021, 12, 31);
  ExpectCountsMatchFilters<TypeNodeData>(types_, model_.TypeRoot());
  ExpectCountsMatchFilters<DateNodeData>(dates_, model_.DateRoot());
}

TEST_F(ResultFilterTest, NodesShowTheirFiles) {
  RecoverFileInfo* jpg = Add("a.jpg", u"jpg", u"C:", 40, 2019, 3, 1);
  RecoverFileInfo* JPG = Add("b.JPG", u"JPG", u"C:", 40, 2019, 3, 1);
  RecoverFileInfo* doc = Add("c.doc", u"doc", u"C:", 41, 2019, 7, 2);
  RecoverFileInfo* docx = Add("d.docx", u"docx", u"E:", 40, 2020, 1, 1);
  RecoverFileInfo* bare = Add("e", u"", u"E:", 5, 2020, 1, 1);
  RecoverFileInfo* rootC = Add("f.zzq", u"zzq", u"C:", 5, 2019, 12, 31);
  using Files = std::vector<RecoverFileInfo*>;
  // The folder tree is searched by volume as well as record number, and the volume key is the hash
  // of its name cut to 32 bits.
  const uint32_t c = static_cast<uint32_t>(APHash(u"C:"));
  const uint32_t e = static_cast<uint32_t>(APHash(u"E:"));
  // Shown runs while the table is being built, so the six files have to be added before it. The
  // vectors compare in order, so each expected list follows the order of the Add calls. The year
  // 2019, for example, gives the two pictures of March, the document of July and the file of 31
  // December, and leaves out the two files of 2020.
  struct {
    const char* what;
    Files shown;
    Files expected;
  } cases[] = {
      {"type root", Shown<TypeNodeData>(types_, model_.TypeRoot()), all_},
      {"pictures", Shown<TypeNodeData>(types_, model_.FindCategory(1)), {jpg, JPG}},
      {"jpg in either case", Shown<TypeNodeData>(types_, model_.FindExtension(1, u"jpg")),
       {jpg, JPG}},
      // An extension node is its extension, not a part of a longer one.
      {"doc", Shown<TypeNodeData>(types_, model_.FindExtension(3, u"doc")), {doc}},
      {"no extension", Shown<TypeNodeData>(types_, model_.FindExtension(6, u".unknow")), {bare}},
      {"date root", Shown<DateNodeData>(dates_, model_.DateRoot()), all_},
      {"a year on both volumes", Shown<DateNodeData>(dates_, model_.FindYear(2019)),
       {jpg, JPG, doc, rootC}},
      {"a day", Shown<DateNodeData>(dates_, model_.FindDay(2020, 1, 1)), {docx, bare}},
      // Folder 40 exists on both volumes: each node shows its own volume's.
      {"folder 40 of C:", Shown<FolderNodeData>(folders_, model_.FindFolder(c, 40)), {jpg, JPG}},
      {"folder 40 of E:", Shown<FolderNodeData>(folders_, model_.FindFolder(e, 40)), {docx}},
      {"root of C:", Shown<FolderNodeData>(folders_, model_.FindVolume(c)), {rootC}},
      {"root of E:", Shown<FolderNodeData>(folders_, model_.FindVolume(e)), {bare}},
  };
  for (const auto& k : cases)
    EXPECT_EQ(k.shown, k.expected) << k.what;
}

// The file has a volume and a parent folder, so only the deep scan flag can keep it out of the
// folder tree.
TEST_F(ResultFilterTest, DeepScanFilesOnlyTheType) {
  RecoverFileInfo f;
  f.fileName = u"x.jpg";
  f.fileExt = u"jpg";
  f.partitionName = u"C:";
  f.curDirectoryFileReferenceNumber = 40;
  result_filter::AddToTrees(&model_, f, true);
  EXPECT_EQ(types_.GetItemText(model_.TypeRoot()), u"全部分类(1)");
  EXPECT_EQ(dates_.GetItemText(model_.DateRoot()), u"所有时间(0)");
  EXPECT_EQ(folders_.GetCount(), 0);
}

// Each record lacks one of the two things a folder node needs: the first has parent 40 but no
// volume, the second has a volume but parent -1. Both still count by type and by date.
TEST_F(ResultFilterTest, FilesWithoutVolumeOrParentStayOutOfTheFolderTree) {
  RecoverFileInfo noVolume, noParent;
  noVolume.creationTime = noParent.creationTime = FileTimeOf(2020, 1, 1);
  noVolume.curDirectoryFileReferenceNumber = 40;
  noParent.partitionName = u"C:";
  noParent.curDirectoryFileReferenceNumber = -1;
  for (RecoverFileInfo* f : {&noVolume, &noParent})
    result_filter::AddToTrees(&model_, *f, false);
  EXPECT_EQ(folders_.GetCount(), 0);
  EXPECT_EQ(types_.GetItemText(model_.FindExtension(6, u".unknow")), u".unknow(2)");
  EXPECT_EQ(dates_.GetItemText(model_.DateRoot()), u"所有时间(2)");
}

TEST_F(ResultFilterTest, AFileWithoutATimeIsInNoDateGroupAfterAnImportAsDuringItsScan) {
  base::ShadowingAtExitManager exitManager;  // a store of this test's own
  base::ScopedTempDir temp;
  ASSERT_TRUE(temp.CreateUniqueTempDir());
  // What a deep scan finds: no time, no folder; beside it a dated file.
  PartitionerInfo volume;
  volume.SetName(u"D:");
  volume.SetRootPath(u"D:\\");
  RecoverFileInfo carved, dated;
  carved.fileName = u"f2048.jpg";
  carved.fileExt = u"jpg";
  carved.partitionName = u"D:\\";
  dated.fileName = u"a.jpg";
  dated.fileExt = u"jpg";
  dated.partitionName = u"D:\\";
  dated.creationTime = FileTimeOf(2019, 3, 1);
  dated.curDirectoryFileReferenceNumber = 5;
  // During the scan: typed, not dated.
  result_filter::AddToTrees(&model_, carved, true);
  EXPECT_EQ(dates_.GetItemText(model_.DateRoot()), u"所有时间(0)");
  EXPECT_EQ(dates_.GetChildItem(model_.DateRoot()), nullptr);

  ScanResultStore::GetInstance()->AddFile(&volume, &carved);
  ScanResultStore::GetInstance()->AddFile(&volume, &dated);
  const base::FilePath path = temp.GetPath().Append(std::string_view("deep.KZT"));
  ASSERT_TRUE(WriteScanResultFile(path));
  // Without this reset the carved file from the scan part would be counted again and the type root
  // would read 3, not 2.
  model_.Reset();
  std::vector<std::unique_ptr<RecoverFileInfo>> imported;
  // The callback becomes the owner of each record it receives and keeps it in the local list,
  // while all_ only points to it.
  ASSERT_TRUE(ReadScanResultFile(path, [&](PartitionerInfo*, RecoverFileInfo* file) {
    imported.emplace_back(file);
    all_.push_back(file);
    // As the page files an imported file, whatever the last scan was.
    result_filter::AddToTrees(&model_, *file, false);
  }));
  ASSERT_EQ(imported.size(), 2u);
  // The order in which the files come back is not assumed, so the carved one is found by its name.
  RecoverFileInfo* back = imported[0]->fileName == carved.fileName ? imported[0].get()
                                                                     : imported[1].get();
  EXPECT_EQ(back->creationTime, 0u);
  EXPECT_EQ(types_.GetItemText(model_.TypeRoot()), u"全部分类(2)");
  // Only the dated file has a date group; no "1601 › 1月1日".
  EXPECT_EQ(dates_.GetItemText(model_.DateRoot()), u"所有时间(1)");
  // A file time counts from the start of 1601, so a zero time taken for a real date would create
  // this year.
  EXPECT_EQ(model_.FindYear(1601), nullptr);
  ASSERT_NE(model_.FindDay(2019, 3, 1), nullptr);
  EXPECT_EQ(dates_.GetItemText(model_.FindDay(2019, 3, 1)), u"3月1日(1)");
  EXPECT_EQ(dates_.GetNextSiblingItem(dates_.GetChildItem(model_.DateRoot())), nullptr);
  ExpectCountsMatchFilters<DateNodeData>(dates_, model_.DateRoot());
  // The imported records are freed when this function returns, so the fixture must not keep
  // pointers to them.
  all_.clear();
}

}  // namespace
