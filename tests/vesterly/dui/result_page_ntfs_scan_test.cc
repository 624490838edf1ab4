// The result page fed by a real quick scan of a small NTFS image: the
// deleted files arrive in the trees by type, folder and date with their
// counts, the tree filters and the search show the right files, ticks
// survive filters, searches and view switches, and select all ticks only
// what is shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "base/files/file_util.h"
#include "base/files/scoped_temp_dir.h"
#include "base/strings/string_number_conversions.h"
#include "base/strings/utf_string_conversions.h"
#include "base/time/time.h"
#include "controller/RecoverController.h"
#include "dui/ResultTreeModel.h"
#include "dui/SearchEdit.h"
#include "dui/ThumbBar.h"
#include "dui/VesterlyBaseWindow.h"
#include "model/PartitionerManager.h"
#include "tests/support/run_program.h"
#include "tests/support/wait_until.h"
#include "tests/vesterly/controller/controller_test_util.h"
#include "tests/vesterly/dui/preview_test_support.h"
#include "tests/vesterly/dui/result_page_fixture.h"
#include "tests/vesterly/model/ntfs_test_support.h"

namespace ui {
namespace {

// Hands the scan's events to the page as the main window does.
class ScanToPage : public VesterlyBaseWindow {
 public:
  const char16_t* GetWindowClassName() const override { return u"ScanToPage"; }
  base::string16 GetSkinFile() override { return base::string16(); }
  void OnFileFound(PartitionerInfo*, RecoverFileInfo* file) override {
    files.push_back(file);
    page->ShowFirstResult();
    page->UpdateResultUI(file);
  }
  void OnScanFinished() override { Finish(); }
  void OnScanStopped() override { Finish(); }
  void Finish() {
    page->OnScanFinished();
    finished = true;
  }
  WizardModeResultWidget* page = nullptr;
  std::vector<RecoverFileInfo*> files;
  bool finished = false;
};

class ResultPageNtfsScanTest : public result_page_test::ResultPageFixture {
 protected:
  ResultPageNtfsScanTest() : sleeperOverride_(&sleeper_) {}
  void SetUp() override {
    ResultPageFixture::SetUp();
    if (HasFatalFailure())
      return;
    ASSERT_TRUE(image_.CreateUniqueTempDir() && work_.CreateUniqueTempDir());
    const int made = test_support::RunProgram(
        {"bash", TOLVANE_SOURCE_DIR "/tests/fixtures/make_ntfs_image.sh", image_.GetPath().value()},
        nullptr);
    if (made == 77)
      GTEST_SKIP() << "FUSE, mkfs.ntfs or ntfs-3g is not available here";
    ASSERT_EQ(made, 0);
  }
  void TearDown() override {
    // Clearing the store frees the records it owns.
    ResultPageFixture::TearDown();
    unsetenv(plat::kMachineEnvironmentVariable);
    plat::ReloadMachineForTesting();
  }

  // Scans the image as volume D: into the page, as the main window would.
  bool Scan() {
    const base::FilePath ntfs = image_.GetPath().Append(std::string_view("ntfs.img"));
    int64_t size = 0;
    EXPECT_TRUE(base::GetFileSize(ntfs, &size));
    EXPECT_TRUE(UseImageAsVolumeD(work_.GetPath(), ntfs, static_cast<uint64_t>(size)));
    volume_.SetName(u"D:");
    volume_.SetRootPath(u"D:\\");
    volume_.SetFileSystemType(kFileSystemNtfs);
    controller_.InitEngine();
    controller_.SetUiTaskRunner(env_.loop().task_runner());
    observer_.page = page_;
    controller_.SetScanObserver(&observer_);
    ScanParams params;
    params.mode = 0;
    params.fileType = 0;
    params.scope = 0;
    EXPECT_TRUE(controller_.StartScan({&volume_}, &params));
    EXPECT_TRUE(test_support::WaitUntil([this] { return observer_.finished; },
                                        [this] { env_.RunUntilIdle(); },
                                        std::chrono::seconds(120)));
    // The drain timer moves the queued files into the trees.
    env_.Advance(600);
    return !HasFailure();
  }

  RecoverFileInfo* FoundFile(const base::string16& name) {
    for (RecoverFileInfo* file : observer_.files)
      if (file->fileName == name)
        return file;
    ADD_FAILURE() << "not found: " << base::UTF16ToUTF8(name);
    return nullptr;
  }
  // The names of the files the views page through, sorted.
  std::set<base::string16> ShownNames() {
    std::set<base::string16> names;
    for (RecoverFileInfo* file : page_->ShownFiles())
      names.insert(file->fileName);
    return names;
  }
  // The child of |parent| whose label is |text| (the first top-level item
  // for a null parent).
  HTREEITEM Child(KUIMulStatusTree* tree, HTREEITEM parent, const base::string16& text) {
    HTREEITEM item = parent ? tree->GetChildItem(parent) : tree->GetRootItem();
    for (; item; item = tree->GetNextSiblingItem(item))
      if (tree->GetItemText(item) == text)
        return item;
    return nullptr;
  }
  HTREEITEM Path(KUIMulStatusTree* tree, const std::vector<base::string16>& labels) {
    HTREEITEM item = nullptr;
    for (const base::string16& label : labels) {
      item = Child(tree, item, label);
      if (!item)
        return nullptr;
    }
    return item;
  }
  void Click(const char16_t* treeName, HTREEITEM item) {
    page_->OnTreeItemClicked(new TreeItemNotify{treeName, item, 0});
  }
  int RowOf(RecoverFileInfo* file) {
    for (int i = 0; i < list_->GetCount(); ++i)
      if (RowFile(i) == file)
        return i;
    return -1;
  }
  int Placeholders() {
    int waiting = 0;
    for (int i = 0; i < tiles_->GetCount(); ++i) {
      uibase::CControlUI* c =
          host_.GetPaintManager()->FindSubControlByName(tiles_->GetItemAt(i), u"labThumb");
      auto* cell = c ? static_cast<ThumbBar*>(c->GetInterface(u"ThumbBar")) : nullptr;
      waiting += !cell || cell->paint_mode() == ThumbBar::kPlaceholder;
    }
    return waiting;
  }
  std::set<base::string16> TickedNames() {
    std::vector<RecoverFileInfo*> files;
    page_->GetCheckedFiles(&files);
    std::set<base::string16> names;
    for (RecoverFileInfo* file : files)
      names.insert(file->fileName);
    return names;
  }

  preview_test::StoredFiles stored_;  // cipher, scan cache and extension table
  controller_test::RecordingSleeper sleeper_;
  base::ScopedSleeperOverride sleeperOverride_;
  base::ScopedTempDir image_, work_;
  PartitionerInfo volume_;
  RecoverController controller_;
  ScanToPage observer_;
};

using Names = std::set<base::string16>;

TEST_F(ResultPageNtfsScanTest, FoundFilesFillTheTreesAndTheViews) {
  ASSERT_TRUE(Scan());
  ASSERT_EQ(observer_.files.size(), 12u) << "the image's twelve deleted files";
  ResultTreeModel* model = page_->tree_model();

  // By type: six texts (documents), five .bin and one .dat (other).
  KUIMulStatusTree* types = page_->tree(0);
  EXPECT_EQ(types->GetItemText(model->TypeRoot()), u"全部分类(12)");
  EXPECT_EQ(types->GetItemText(model->FindCategory(3)), u"文档(6)");
  EXPECT_EQ(types->GetItemText(model->FindExtension(3, u"txt")), u"txt(6)");
  EXPECT_EQ(types->GetItemText(model->FindCategory(6)), u"其他(6)");
  EXPECT_EQ(types->GetItemText(model->FindExtension(6, u"bin")), u"bin(5)");
  EXPECT_EQ(types->GetItemText(model->FindExtension(6, u"dat")), u"dat(1)");

  // By date: all were made today.
  base::Time::Exploded now;
  base::Time::Now().UTCExplode(&now);
  KUIMulStatusTree* dates = page_->tree(2);
  EXPECT_EQ(dates->GetItemText(model->DateRoot()), u"所有时间(12)");
  EXPECT_EQ(dates->GetItemText(model->FindYear(now.year)),
            base::NumberToString16(now.year) + u"(12)");
  EXPECT_EQ(dates->GetItemText(model->FindDay(now.year, now.month, now.day_of_month)),
            base::NumberToString16(now.month) + u"月" + base::NumberToString16(now.day_of_month) +
                u"日(12)");

  // By folder: each folder shows the files that lay directly in it.
  KUIMulStatusTree* folders = page_->tree(1);
  const struct {
    std::vector<base::string16> path;
    Names files;
  } folderCases[] = {
      {{u"D:"}, {u"empty.txt", u"tiny.txt", u"Ünïcödé €.dat", u"😀.bin", u"sparse.bin"}},
      {{u"D:", u"docs"}, {u"straddle.bin", u"many.bin"}},
      {{u"D:", u"d1"}, {}},
      {{u"D:", u"d1", u"d2", u"d3"}, {u"nested.txt"}},
      {{u"D:", u"中文目录"}, {u"文件名.txt"}},
      {{u"D:", u"gone"}, {u"inner.txt"}},
      {{u"D:", u"gone", u"deeper"}, {u"more.txt"}},
      {{u"D:", u"frag"}, {u"a.bin"}},
  };
  for (const auto& c : folderCases) {
    const std::string where = base::UTF16ToUTF8(c.path.back());
    HTREEITEM node = Path(folders, c.path);
    ASSERT_NE(node, nullptr) << where;
    Click(u"TreePath", node);
    EXPECT_TRUE(page_->filter_active()) << where;
    EXPECT_EQ(ShownNames(), c.files) << where;
    EXPECT_EQ(list_->GetCount(), static_cast<int>(c.files.size())) << where;
  }

  // The type and date nodes show what they count.
  const struct {
    const char16_t* tree;
    HTREEITEM node;
    size_t count;
  } countCases[] = {
      {u"TreeFormat", model->FindExtension(3, u"txt"), 6},
      {u"TreeFormat", model->FindExtension(6, u"bin"), 5},
      {u"TreeFormat", model->FindCategory(6), 6},
      {u"TreeFormat", model->TypeRoot(), 12},
      {u"TreeDatetime", model->FindYear(now.year), 12},
  };
  for (const auto& c : countCases) {
    Click(c.tree, c.node);
    EXPECT_EQ(page_->ShownFiles().size(), c.count) << base::UTF16ToUTF8(c.tree);
  }

  // The search by name.
  auto* search = driver_->FindAs<SearchEdit>(u"editSearch", u"SearchEdit");
  ASSERT_NE(search, nullptr);
  const struct {
    const char16_t* text;
    Names files;
  } searches[] = {
      {u"文件", {u"文件名.txt"}},
      {u"e.t", {u"more.txt"}},
      {u".dat", {u"Ünïcödé €.dat"}},
      {u"TINY", {}},
  };
  for (const auto& s : searches) {
    search->SetText(s.text);
    env_.RunUntilIdle();
    EXPECT_EQ(ShownNames(), s.files) << base::UTF16ToUTF8(s.text);
    EXPECT_EQ(list_->GetCount(), static_cast<int>(s.files.size()));
  }
  search->SetText(u"");
  env_.RunUntilIdle();
  EXPECT_FALSE(page_->filter_active());
  EXPECT_EQ(list_->GetCount(), 12);
}

TEST_F(ResultPageNtfsScanTest, TicksSurviveFiltersSearchesAndViewSwitches) {
  ASSERT_TRUE(Scan());
  page_->OnRefreshTimer();
  env_.RunUntilIdle();
  ASSERT_EQ(list_->GetCount(), 12);
  RecoverFileInfo* tiny = FoundFile(u"tiny.txt");
  RecoverFileInfo* nested = FoundFile(u"nested.txt");
  ClickOption(RowTick(RowOf(tiny)));
  ClickOption(RowTick(RowOf(nested)));
  EXPECT_EQ(TickedNames(), (Names{u"tiny.txt", u"nested.txt"}));

  // The thumbnails show the same ticks; tiny.txt's tile shows its text.
  page_->OnShowThumbnails();
  env_.RunUntilIdle();
  ASSERT_EQ(tiles_->GetCount(), 12);
  ThumbBar* tinyCell = nullptr;
  for (int i = 0; i < tiles_->GetCount(); ++i) {
    auto* file = reinterpret_cast<RecoverFileInfo*>(tiles_->GetItemAt(i)->GetTag());
    EXPECT_EQ(tiles_->IsTileTicked(i), file == tiny || file == nested) << i;
    if (file == tiny)
      tinyCell = static_cast<ThumbBar*>(host_.GetPaintManager()
          ->FindSubControlByName(tiles_->GetItemAt(i), u"labThumb")->GetInterface(u"ThumbBar"));
  }
  ASSERT_NE(tinyCell, nullptr);
  const auto runLoop = [this] { env_.RunUntilIdle(); };
  EXPECT_TRUE(test_support::WaitUntil(
      [tinyCell] { return tinyCell->paint_mode() == ThumbBar::kText; }, runLoop));
  EXPECT_EQ(tinyCell->preview_text(), u"small resident text");
  // Every tile has its picture, text or icon before the shot.
  EXPECT_TRUE(test_support::WaitUntil(
      [this] { return page_->thumb_delegate()->pending_tasks() == 0 && Placeholders() == 0; },
      runLoop))
      << Placeholders() << " tiles still wait";
  EXPECT_EQ(Text(u"BottomStatus"), u"已勾选：2个,合计12个");
  EXPECT_TRUE(driver_->SavePng(result_ui_test::ShotPath("result_page_ntfs_thumbnails.png")));

  // Select all under the docs folder ticks its two files and keeps the others.
  Click(u"TreePath", Path(page_->tree(1), {u"D:", u"docs"}));
  ASSERT_EQ(tiles_->GetCount(), 2);
  EXPECT_FALSE(SelectAllBox());
  page_->OnMenuCommand(u"AllSelected", nullptr);
  EXPECT_TRUE(SelectAllBox());
  EXPECT_TRUE(tiles_->IsTileTicked(0) && tiles_->IsTileTicked(1));
  const Names afterSelectAll{u"tiny.txt", u"nested.txt", u"straddle.bin", u"many.bin"};
  EXPECT_EQ(TickedNames(), afterSelectAll);

  // A search, the list and all files again: the same four stay ticked.
  auto* search = driver_->FindAs<SearchEdit>(u"editSearch", u"SearchEdit");
  search->SetText(u".bin");
  env_.RunUntilIdle();
  EXPECT_EQ(ShownNames(), (Names{u"straddle.bin", u"many.bin", u"😀.bin", u"a.bin", u"sparse.bin"}));
  EXPECT_FALSE(SelectAllBox()) << "three of the five are not ticked";
  page_->OnShowList();
  search->SetText(u"");
  env_.RunUntilIdle();
  ASSERT_EQ(list_->GetCount(), 12);
  Names tickedRows;
  for (int i = 0; i < list_->GetCount(); ++i)
    if (RowTick(i)->IsSelected())
      tickedRows.insert(RowFile(i)->fileName);
  EXPECT_EQ(tickedRows, afterSelectAll);
  EXPECT_EQ(TickedNames(), afterSelectAll);
  EXPECT_EQ(Text(u"BottomStatus"), u"已勾选：4个,合计12个");

  // Unticking a row under a search unticks only that file.
  search->SetText(u"many");
  env_.RunUntilIdle();
  ASSERT_EQ(list_->GetCount(), 1);
  EXPECT_TRUE(SelectAllBox());
  ClickOption(RowTick(0));
  EXPECT_FALSE(SelectAllBox());
  EXPECT_EQ(TickedNames(), (Names{u"tiny.txt", u"nested.txt", u"straddle.bin"}));
}

}  // namespace
}  // namespace ui
