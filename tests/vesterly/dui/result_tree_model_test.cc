/*
 * Feeds file types, dates and folder chains into one model that fills three trees, then reads back
 * node texts, order and counts, and asks the data attached to nodes which files they match. The
 * trees must be handed to the model before anything is added. Most tests use made-up entries on
 * trees that have no window; one draws the trees into a picture, and the last scans a real NTFS
 * image and compares the trees with totals counted separately from the same files.
 */
#include "dui/ResultTreeModel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/files/file_util.h"
#include "base/files/scoped_temp_dir.h"
#include "base/strings/string_number_conversions.h"
#include "base/strings/utf_string_conversions.h"
#include "common/file_display_format.h"
#include "common/string_hash.h"
#include "model/AbstractFileSystemModeler.h"
#include "model/ContentCipher.h"
#include "model/FileExtensionManager.h"
#include "model/FileSystemModelerFactory.h"
#include "model/PartitionerManager.h"
#include "model/RestoreFileUtil.h"
#include "uibase/image_list.h"
#include "tests/support/run_program.h"
#include "tests/vesterly/dui/result_ui_test_util.h"
#include "tests/vesterly/model/ntfs_test_support.h"

namespace {

// Builds one step of a folder path: the folder's own record, its name and the record it lies in.
// dirLabel is left alone, so a test that needs the parent's name sets it afterwards.
PathChainEntry Entry(uint32_t parent, uint32_t record, const char16_t* name) {
  PathChainEntry e;
  e.parentRecord = parent;
  e.dirRecord = record;
  e.dirName = name;
  return e;
}

// The texts of a node's children, in order.
std::vector<base::string16> Children(KUIMulStatusTree& tree, HTREEITEM item) {
  std::vector<base::string16> texts;
  // A null item starts at the top level, which is how the folder tree's volumes are listed.
  for (HTREEITEM c = tree.GetChildItem(item); c; c = tree.GetNextSiblingItem(c))
    texts.push_back(tree.GetItemText(c));
  return texts;
}

// Gives each test fresh trees already attached to a fresh model, so no counts carry over.
class ResultTreeModelTest : public ::testing::Test {
 protected:
  ResultTreeModelTest() {
    model_.InitDateTree(&dates_);
    model_.SetFolderTree(&folders_);
    model_.InitTypeTree(&types_);
  }
  // The trees are declared before the model, so they are destroyed after it and outlive it.
  KUIMulStatusTree types_, dates_, folders_;
  ResultTreeModel model_;
};

TEST_F(ResultTreeModelTest, TypeNodesCountEveryFileOnceAtEachLevel) {
  struct File {
    int category;
    const char16_t* ext;
  } files[] = {{1, u"jpg"}, {1, u"JPG"}, {2, u"mp3"}, {1, u"jpg"}, {2, u"mp3"}, {6, u".unknow"}};
  // The root exists and shows zero before the first file arrives.
  EXPECT_EQ(types_.GetItemText(model_.TypeRoot()), u"全部分类(0)");
  for (const File& f : files)
    model_.AddType(f.category, f.ext);
  EXPECT_EQ(types_.GetItemText(model_.TypeRoot()), u"全部分类(6)");
  EXPECT_EQ(Children(types_, model_.TypeRoot()),
            (std::vector<base::string16>{u"图片(3)", u"音乐(2)", u"其他(1)"}));
  // JPG and jpg share the node named after the first one.
  EXPECT_EQ(Children(types_, model_.FindCategory(1)), std::vector<base::string16>{u"jpg(3)"});
  // Lookup ignores case just as adding does; otherwise JPG and jpg would split into two nodes.
  EXPECT_EQ(model_.FindExtension(1, u"Jpg"), model_.FindExtension(1, u"jpg"));
  EXPECT_EQ(types_.GetItemText(model_.FindExtension(6, u".unknow")), u".unknow(1)");
  // The filter's match is the counting rule.
  auto* jpg = reinterpret_cast<TypeNodeData*>(types_.GetItemData(model_.FindExtension(1, u"jpg")));
  // Item data is an integer holding a pointer to the node's record; stopping on null keeps the
  // calls below from dereferencing it.
  ASSERT_NE(jpg, nullptr);
  EXPECT_TRUE(jpg->Matches(1, u"JPG"));
  EXPECT_FALSE(jpg->Matches(1, u"jpeg"));
  EXPECT_FALSE(jpg->Matches(2, u"jpg"));
  EXPECT_EQ(jpg->count, 3);
}

TEST_F(ResultTreeModelTest, DateNodesHaveAYearAndADayLevel) {
  model_.AddDate(2019, 3, 5);
  model_.AddDate(2019, 3, 5);
  model_.AddDate(2019, 11, 20);
  model_.AddDate(291, 1, 1);  // a year equal to the root's mark is a year like any other
  EXPECT_EQ(dates_.GetItemText(model_.DateRoot()), u"所有时间(4)");
  // Years stand in the order they were first met, not sorted, so 291 follows 2019. Each year sums
  // its days: 2 + 1 = 3.
  EXPECT_EQ(Children(dates_, model_.DateRoot()), (std::vector<base::string16>{u"2019(3)", u"291(1)"}));
  EXPECT_EQ(Children(dates_, model_.FindYear(2019)),
            (std::vector<base::string16>{u"3月5日(2)", u"11月20日(1)"}));
  auto* day = reinterpret_cast<DateNodeData*>(dates_.GetItemData(model_.FindDay(2019, 11, 20)));
  ASSERT_NE(day, nullptr);
  EXPECT_TRUE(day->Matches(2019, 11, 20));
  // A day node compares the year as well, since the same month and day can occur under several
  // years.
  EXPECT_FALSE(day->Matches(2018, 11, 20));
}

TEST_F(ResultTreeModelTest, FoldersAreKeyedByVolumeAndRecord) {
  // A chain runs from the root down: record 5 is the volume's root folder, and each later entry
  // names the previous record as its parent. Users (40) lies in the root, and Ann (41) lies in
  // Users.
  const std::vector<PathChainEntry> ann = {Entry(5, 40, u"Users"), Entry(40, 41, u"Ann")};
  const std::vector<PathChainEntry> bob = {Entry(5, 40, u"Users"), Entry(40, 42, u"Bob")};
  model_.AddFolder(1, u"C:", ann);
  model_.AddFolder(1, u"C:", ann);
  model_.AddFolder(1, u"C:", bob);
  // The same records on another volume make nodes of their own.
  model_.AddFolder(2, u"D:", ann);
  // A record equal to a volume key is no folder of that volume.
  model_.AddFolder(1, u"C:", {Entry(5, 2, u"Two")});
  // Adding the same chain twice leaves one node per folder, and folder texts carry no count.
  EXPECT_EQ(Children(folders_, nullptr), (std::vector<base::string16>{u"C:", u"D:"}));
  HTREEITEM users = model_.FindFolder(1, 40);
  EXPECT_EQ(Children(folders_, model_.FindVolume(1)), (std::vector<base::string16>{u"Users", u"Two"}));
  EXPECT_EQ(Children(folders_, users), (std::vector<base::string16>{u"Ann", u"Bob"}));
  EXPECT_EQ(Children(folders_, model_.FindVolume(2)), std::vector<base::string16>{u"Users"});
  // Record 41 exists on both volumes, so a lookup by record alone would mix up two folders.
  EXPECT_NE(model_.FindFolder(2, 41), model_.FindFolder(1, 41));

  struct Case {
    HTREEITEM node;
    uint32_t volume;
    // An NTFS file reference: the low 48 bits are the record number, the high 16 the sequence
    // number. 0x0003000000000000 | 40 therefore still means record 40.
    int64_t parent;
    bool match;
  } cases[] = {
      {model_.FindFolder(1, 41), 1, 41, true},
      // The folder's own record, whatever file made the node.
      {users, 1, 40, true},
      {users, 1, 41, false},
      {users, 2, 40, false},
      // The sequence number in the high bits does not count; no sign widening.
      {users, 1, int64_t{0x0003000000000000} | 40, true},
      // A volume node shows the files of its root folder.
      {model_.FindVolume(1), 1, int64_t{0x0005000000000005}, true},
      {model_.FindVolume(1), 2, 5, false},
  };
  for (const Case& c : cases) {
    auto* data = reinterpret_cast<FolderNodeData*>(folders_.GetItemData(c.node));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->Matches(c.volume, c.parent), c.match)
        << base::UTF16ToUTF8(folders_.GetItemText(c.node)) << " " << c.volume << " " << c.parent;
  }
}

TEST_F(ResultTreeModelTest, AFolderMetBeforeItsOwnEntryGetsAPlaceholder) {
  // Parent 77 is neither the root nor an entry of the chain, so the model has to create that node
  // itself, taking its text from dirLabel.
  PathChainEntry orphan = Entry(77, 78, u"inner");
  orphan.dirLabel = u"outer";
  model_.AddFolder(1, u"C:", {orphan});
  HTREEITEM outer = model_.FindFolder(1, 77);
  ASSERT_NE(outer, nullptr);
  EXPECT_EQ(folders_.GetItemText(outer), u"outer");
  EXPECT_EQ(reinterpret_cast<FolderNodeData*>(folders_.GetItemData(outer))->kind, 4);
  EXPECT_EQ(Children(folders_, outer), std::vector<base::string16>{u"inner"});
}

TEST_F(ResultTreeModelTest, ResetLeavesTwoEmptyRootsAndNoFolders) {
  model_.AddType(1, u"jpg");
  model_.AddDate(2020, 1, 2);
  model_.AddFolder(1, u"C:", {Entry(5, 40, u"Users")});
  model_.Reset();
  // The roots are fetched from the trees here, not from the model, to show that one item is really
  // left in each. The folder tree has no fixed root and drops to zero.
  EXPECT_EQ(types_.GetCount(), 1);
  EXPECT_EQ(types_.GetItemText(types_.GetRootItem()), u"全部分类(0)");
  EXPECT_EQ(dates_.GetCount(), 1);
  EXPECT_EQ(dates_.GetItemText(dates_.GetRootItem()), u"所有时间(0)");
  EXPECT_EQ(folders_.GetCount(), 0);
  // Lookups must be emptied together with the trees, or they would return handles of deleted
  // items.
  EXPECT_EQ(model_.FindCategory(1), nullptr);
  // Adding works again without another Init call, and the count restarts at 1 instead of going on
  // to 2.
  model_.AddType(1, u"jpg");
  EXPECT_EQ(Children(types_, model_.TypeRoot()), std::vector<base::string16>{u"图片(1)"});
}

TEST(ResultTreesShot, TheThreeTreesWithTheirIcons) {
  result_ui_test::ProgramFolder program;
  // The skin file has to be written before the environment opens its folder and the host window
  // loads Host.xml.
  result_ui_test::ResultSkin skin;
  skin.Write("Host.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<Window size="680,300"><VerticalLayout bkcolor="#FFF3F5F8"/></Window>)");
  uibase::test::UiTestEnvironment env(skin.path());
  result_ui_test::ResultHostWindow host(u"Host.xml");
  host.Create(nullptr, u"Host", uibase::WS_POPUP | uibase::WS_VISIBLE, 0);
  // Declared after the host, so these child trees are destroyed before their parent window.
  KUITraversableTreeCtrl<KUIMulStatusTree> types, folders, dates;
  KUIMulStatusTree* trees[] = {&types, &folders, &dates};
  for (int i = 0; i < 3; ++i) {
    // Each tree is 220 wide with a gap of 5: the left edges are 4, 229 and 454, and the last right
    // edge is 674, inside the 680 wide host.
    trees[i]->CreateChild(host.GetHWND(), uibase::RECT{4 + 225 * i, 4, 224 + 225 * i, 296},
                          uibase::WS_VISIBLE);
    trees[i]->SetImageList(LoadTreeImageList());
  }
  ASSERT_GE(LoadTreeImageList()->GetImageCount(), 8);
  ResultTreeModel model;
  model.InitDateTree(&dates);
  model.SetFolderTree(&folders);
  model.InitTypeTree(&types);
  struct File {
    int category;
    const char16_t* ext;
    int year, month, day;
    // An empty chain stands for a file directly in the volume's root folder.
    std::vector<PathChainEntry> chain;
  } files[] = {
      {1, u"jpg", 2019, 3, 5, {Entry(5, 40, u"用户"), Entry(40, 41, u"图片收藏")}},
      {1, u"png", 2019, 3, 5, {Entry(5, 40, u"用户"), Entry(40, 41, u"图片收藏")}},
      {3, u"docx", 2019, 11, 20, {Entry(5, 40, u"用户"), Entry(40, 42, u"工作文档")}},
      {2, u"mp3", 2021, 7, 1, {Entry(5, 50, u"Music")}},
      {4, u"mp4", 2021, 7, 2, {Entry(5, 51, u"视频")}},
      {5, u"zip", 2022, 1, 9, {}},
      {6, u".unknow", 2022, 1, 9, {}},
  };
  for (const File& f : files) {
    model.AddType(f.category, f.ext);
    model.AddDate(f.year, f.month, f.day);
    model.AddFolder(1, u"D:", f.chain);
  }
  model.AddFolder(2, u"E:", {Entry(5, 40, u"备份")});
  // Nodes are opened so that the picture also shows the levels below them.
  for (HTREEITEM i : {model.FindCategory(1), model.FindCategory(3)})
    types.Expand(i, true);
  dates.Expand(model.FindYear(2019), true);
  for (HTREEITEM i : {model.FindVolume(1), model.FindFolder(1, 40)})
    folders.Expand(i, true);
  types.SetCheckState(model.FindExtension(1, u"jpg"), 3);
  folders.SetCheckState(model.FindFolder(1, 41), 3);
  dates.SetCheckState(model.FindYear(2021), 3);
  types.SelectItem(model.FindCategory(3));
  uibase::test::UiDriver driver(host.GetPaintManager());
  // Passes once the picture is written; its pixels are not compared with anything.
  EXPECT_TRUE(driver.SavePng(result_ui_test::ShotPath("result_trees.png")));
}

// What the result page hands the model for one found file.
void AddFoundFile(ResultTreeModel& model, const RecoverFileInfo& file) {
  // Only the node text gets the substitute for an empty extension; the category is still looked up
  // with the original one, and a negative answer falls into category 6.
  const base::string16 ext = file.fileExt.empty() ? u".unknow" : file.fileExt;
  int category = FileExtensionManager::GetInstance()->GetCategory(file.fileExt);
  model.AddType(category < 0 ? 6 : category, ext);
  const std::string when = base::UTF16ToUTF8(FormatFileTime(file.creationTime));
  int year = 0, month = 0, day = 0;
  // Relies on fixed positions in the formatted time: year at 0, month at 5, day at 8, so
  // 2019-03-05 gives 2019, 3 and 5. A failed assertion leaves only this helper, after the type was
  // counted but before the date and folder are added.
  ASSERT_TRUE(base::StringToInt(when.substr(0, 4), &year) &&
              base::StringToInt(when.substr(5, 2), &month) &&
              base::StringToInt(when.substr(8, 2), &day)) << when;
  model.AddDate(year, month, day);
  // The volume key is the name's hash cut to 32 bits; lookups must make the same cast to find the
  // node.
  model.AddFolder(static_cast<uint32_t>(APHash(file.partitionName)), file.partitionName,
                  file.pathChain);
}

TEST_F(ResultTreeModelTest, CountsOfARealScan) {
  result_ui_test::ProgramFolder program;
  // The extension table must be loaded before any category is asked for.
  ASSERT_TRUE(FileExtensionManager::GetInstance()->LoadFrom(
      base::FilePath(TOLVANE_PROGRAM_DIR).Append(std::string_view("data/Extension.dat"))));
  base::ScopedTempDir dir, work;
  ASSERT_TRUE(dir.CreateUniqueTempDir() && work.CreateUniqueTempDir());
  const int made = test_support::RunProgram(
      {"bash", TOLVANE_SOURCE_DIR "/tests/fixtures/make_ntfs_image.sh", dir.GetPath().value()},
      nullptr);
  // The script's exit code 77 means the tools are missing, which skips the test; any other nonzero
  // code fails it.
  if (made == 77)
    GTEST_SKIP() << "FUSE, mkfs.ntfs or ntfs-3g is not available here";
  ASSERT_EQ(made, 0);
  // The key file and the restore utility are set up in the work folder before the reader is
  // created and scans.
  ContentCipher::Get()->LoadOrCreateKeyFile(work.GetPath());
  ASSERT_TRUE(RestoreFileUtil::GetInstance()->InitIn(work.GetPath(), [] { return uint64_t{5}; }));
  const base::FilePath image = dir.GetPath().Append(std::string_view("ntfs.img"));
  int64_t size = 0;
  ASSERT_TRUE(base::GetFileSize(image, &size));
  ASSERT_TRUE(UseImageAsVolumeD(work.GetPath(), image, static_cast<uint64_t>(size)));
  PartitionerInfo volume;
  volume.SetName(u"D:");
  volume.SetFileSystemType(kFileSystemNtfs);
  std::unique_ptr<AbstractFileSystemModeler> reader(CreateFileSystemModeler(&volume));
  ASSERT_TRUE(reader);
  std::vector<std::unique_ptr<RecoverFileInfo>> found;
  std::atomic<uint32_t> stop{0};
  reader->Scan(&volume, &stop, nullptr,
               [&found](RecoverFileInfo& info) {
                 info.partitionName = u"D:";  // as the found-file filter does
                 // Takes ownership of the file passed by reference, so the files outlive the
                 // callback and are freed with the vector.
                 found.emplace_back(&info);
               },
               [](double, int) {});
  reader->Close();
  // Guards against an empty scan, for which the loops below would pass without checking anything.
  ASSERT_GE(found.size(), 10u);

  std::map<int, int> perCategory;
  std::set<std::vector<uint32_t>> folders;
  for (const auto& f : found) {
    AddFoundFile(model_, *f);
    // Counts by the same fallback to 6 as the helper, but apart from the model, so the two results
    // can be compared.
    const int c = FileExtensionManager::GetInstance()->GetCategory(f->fileExt);
    ++perCategory[c < 0 ? 6 : c];
  }
  const int total = static_cast<int>(found.size());
  EXPECT_EQ(types_.GetItemText(model_.TypeRoot()), u"全部分类(" + base::NumberToString16(total) + u")");
  EXPECT_EQ(dates_.GetItemText(model_.DateRoot()), u"所有时间(" + base::NumberToString16(total) + u")");
  for (const auto& [category, count] : perCategory) {
    auto* data = reinterpret_cast<TypeNodeData*>(types_.GetItemData(model_.FindCategory(category)));
    ASSERT_NE(data, nullptr) << category;
    EXPECT_EQ(data->count, count) << category;
  }
  // Every file's folder is a node of volume D: that matches the file.
  const uint32_t key = static_cast<uint32_t>(APHash(u"D:"));
  for (const auto& f : found) {
    // The last chain entry is the folder that holds the file; without a chain, that is the
    // volume's root.
    const uint32_t record = f->pathChain.empty() ? ResultTreeModel::kRootRecord
                                                 : f->pathChain.back().dirRecord;
    HTREEITEM node = f->pathChain.empty() ? model_.FindVolume(key) : model_.FindFolder(key, record);
    ASSERT_NE(node, nullptr) << base::UTF16ToUTF8(f->fileFullPath + f->fileName);
    auto* data = reinterpret_cast<FolderNodeData*>(folders_.GetItemData(node));
    // The reference comes straight from the scan, so this ties the node found through the chain to
    // the parent the file itself records.
    EXPECT_TRUE(data->Matches(key, f->curDirectoryFileReferenceNumber))
        << base::UTF16ToUTF8(f->fileFullPath + f->fileName);
  }
}

}  // namespace
