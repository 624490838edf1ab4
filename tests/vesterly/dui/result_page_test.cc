/*
 * Tests the result page in a headless window: how found files reach the trees, rows and tiles, and
 * how filters, searches, ticks, progress and thumbnails behave. Find stores made-up records and
 * reports them to the page, which queues them. The tests then call the timer handlers directly,
 * OnDrainTimer to move queued files into the trees and OnRefreshTimer to load rows, so nothing
 * depends on real time passing. Ticks are kept in the shared ScanResultStore, which the base
 * fixture empties before and after each test. Clicks and text changes are followed by RunUntilIdle
 * where their effects arrive through the message loop.
 */
#include "dui/WizardModeResultWidget.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <memory>
#include <string>
#include <vector>

#include "base/strings/utf_string_conversions.h"
#include "controller/RecoverController.h"
#include "dui/DisplayListUI.h"
#include "dui/FoundFileQueue.h"
#include "dui/IconBar.h"
#include "dui/ResultTreeModel.h"
#include "dui/ScanParams.h"
#include "dui/SearchEdit.h"
#include "dui/ThumbBar.h"
#include "dui/ThumbViewTileLayout.h"
#include "dui/TreeViewLayout.h"
#include "dui/WindowBase.h"
#include "model/FileExtensionManager.h"
#include "model/PartitionerManager.h"
#include "model/RecoverFileInfo.h"
#include "model/ScanProgressMeter.h"
#include "model/ScanResultStore.h"
#include "tests/vesterly/dui/result_page_fixture.h"
#include "tests/vesterly/dui/result_ui_test_util.h"
#include "base/synchronization/waitable_event.h"
#include "base/threading/platform_thread.h"
#include "tests/vesterly/controller/controller_test_util.h"
#include "uibase/button.h"
#include "uibase/dialog_builder.h"
#include "uibase/menu.h"
#include "uibase/option.h"
#include "uibase/progress.h"
#include "uibase/tab_layout.h"
#include "tests/support/wait_until.h"

namespace ui {
namespace {

using uibase::test::UiDriver;
using uibase::test::UiTestEnvironment;

class ResultPageTest : public result_page_test::ResultPageFixture {
 protected:
  // |n| found files, reported as the controller does; named f0.jpg, f1.doc, ...
  void Find(int n) {
    // The types repeat every four files, so of 40 files ten are pictures, ten documents, ten mp3
    // files and ten have no extension.
    static const char16_t* kExt[] = {u"jpg", u"doc", u"mp3", u""};
    for (int i = 0; i < n; ++i) {
      auto& f = files_.emplace_back(std::make_unique<RecoverFileInfo>());
      // The index runs on across calls: after Find(20), a Find(4) makes f20.jpg to f23. The type,
      // name, times and size all follow from it.
      const int k = static_cast<int>(files_.size()) - 1;
      f->fileExt = kExt[k % 4];
      f->fileName = u"f" + base::UTF8ToUTF16(std::to_string(k)) + (f->fileExt.empty() ? u"" : u"." + f->fileExt);
      f->fileFullPath = u"C:\\docs\\";
      f->partitionName = u"C:";
      f->curDirectoryFileReferenceNumber = 40;
      // File times count units of 100 nanoseconds, so each file is created one day after the one
      // before it, and changed one hour after its creation.
      f->creationTime = 132000000000000000ull + k * 864000000000ull;
      f->changeTime = f->creationTime + 36000000000ull;
      // The first file has size 0, which the thumbnail test relies on.
      f->dataSize = 1000 * k;
      ScanResultStore::GetInstance()->AddFile(&volume_, f.get());
      page_->UpdateResultUI(f.get());
    }
  }
  // One tick takes a limited batch, so a single call would not be enough for a long queue.
  void DrainAll() {
    while (!FoundFileQueue::GetInstance()->empty())
      page_->OnDrainTimer();
  }
  PartitionerInfo volume_;
  // The store, the page and the thumbnail worker hold plain pointers to these records. The base
  // TearDown stops the worker and clears the store before the members are destroyed.
  std::vector<std::unique_ptr<RecoverFileInfo>> files_;
};

// A tick moves at most 1000 files, so 2500 files take three ticks and the last one moves 500.
TEST_F(ResultPageTest, FilesReachTheTreesInBatchesAndTheDrainStopsAfterTheScan) {
  Find(2500);
  EXPECT_TRUE(page_->timers_started());
  const char16_t* expected[] = {u"全部分类(1000)", u"全部分类(2000)", u"全部分类(2500)"};
  for (const char16_t* text : expected) {
    page_->OnDrainTimer();
    EXPECT_EQ(page_->tree(0)->GetItemText(page_->tree_model()->TypeRoot()), text);
  }
  page_->OnScanFinished();
  // The end of the scan does not stop the drain by itself. The timer goes on until a tick finds
  // the queue empty after the scan has ended.
  EXPECT_TRUE(page_->drain_timer_running());
  page_->OnDrainTimer();
  EXPECT_FALSE(page_->drain_timer_running());
  // A later file (an import) starts both timers again.
  Find(1);
  EXPECT_TRUE(page_->timers_started());
  EXPECT_TRUE(page_->drain_timer_running());
}

TEST_F(ResultPageTest, ThePageOfTheListAndMoreTilesNearTheEnd) {
  Find(100);
  // A row is 20 pixels high. The host layout is 640 high with two labels of 24, which leaves room
  // for at most 29 rows, so 100 files are more than three pages and the list cannot simply run out
  // of files.
  const int rows = (list_->GetPos().bottom - list_->GetPos().top) / 20;
  ASSERT_GT(rows, 5);
  page_->OnRefreshTimer();
  EXPECT_EQ(list_->GetCount(), rows);
  EXPECT_EQ(page_->list_loaded(), rows);
  // The list holds exactly one page now, which still lets one more page load. With two pages
  // loaded the next tick adds nothing.
  page_->OnRefreshTimer();
  EXPECT_EQ(list_->GetCount(), 2 * rows) << "exactly a page is not yet more than a page";
  page_->OnRefreshTimer();
  EXPECT_EQ(list_->GetCount(), 2 * rows) << "more than a page loads nothing";
  EXPECT_EQ(RowFile(0), files_[0].get());
  // The tile counts add up from case to case. Position 1601 of 2000 is near enough to the end to
  // load 12 tiles, 1600 is not and leaves them at 12, and 1999 loads the next 12.
  struct {
    int32_t pos, range, tiles;
  } scrolls[] = {{1601, 2000, 12}, {1600, 2000, 12}, {1999, 2000, 24}};
  for (const auto& s : scrolls) {
    // The first argument selects the view, 1 being the tiles, and the last is how many tiles to
    // add.
    page_->OnScrollEnd(1, s.pos, s.range, 12);
    EXPECT_EQ(tiles_->GetCount(), s.tiles) << s.pos;
  }
  EXPECT_EQ(page_->list_loaded(), 2 * rows) << "each view keeps its own count";
  // A glide loads as soon as one of its steps comes near the end.
  page_->OnScrollStep(1, 1700, 2000, 12);
  EXPECT_EQ(tiles_->GetCount(), 36);
  page_->OnScrollStep(1, 1000, 2000, 12);
  EXPECT_EQ(tiles_->GetCount(), 36);
}

TEST_F(ResultPageTest, RowAndTileTexts) {
  Find(1);
  files_[0]->fileName = u"holiday_2019";
  files_[0]->fileExt = u"jpg";
  // The name and extension are changed before this call because the row takes its texts when it is
  // made.
  page_->OnRefreshTimer();
  // Fills the tiles while the list is the view on show, so both texts can be compared for the same
  // file. The row joins name and extension, the tile has the name alone.
  page_->LoadMoreRows(1, 12, 0);
  auto* pm = host_.GetPaintManager();
  EXPECT_EQ(pm->FindSubControlByName(list_->GetItemAt(0), u"fileName")->GetText(), u"holiday_2019.jpg");
  EXPECT_EQ(pm->FindSubControlByName(list_->GetItemAt(0), u"filePath")->GetText(), u"C:\\docs\\");
  EXPECT_EQ(pm->FindSubControlByName(tiles_->GetItemAt(0), u"optName")->GetText(), u"holiday_2019");
  EXPECT_EQ(pm->FindSubControlByName(tiles_->GetItemAt(0), u"labThumb")->GetTag(),
            reinterpret_cast<uibase::UINT_PTR>(files_[0].get()));
}

// The first time is 13001846649 seconds after the start of 1601. Less the 11644473600 seconds up
// to 1970 that is 1357373049 in Unix time, which is 08:04:09 UTC on 5 January 2013. A zero time
// has to give an empty text and not a date in 1601.
TEST_F(ResultPageTest, ARowShowsItsFileTimeAndNoDateWithoutOne) {
  const struct {
    uint64_t time;
    const char16_t* text;
  } kCases[] = {
      {130018466490000000ull, u"2013-01-05 08:04:09"},
      {0, u""},  // a carved file
  };
  Find(2);
  for (int i = 0; i < 2; ++i)
    files_[i]->changeTime = kCases[i].time;
  page_->OnRefreshTimer();
  ASSERT_EQ(list_->GetCount(), 2);
  for (int row = 0; row < 2; ++row) {
    // The row is matched to its case through the file it carries, so the order of the rows does
    // not matter.
    const int k = RowFile(row) == files_[0].get() ? 0 : 1;
    EXPECT_EQ(host_.GetPaintManager()
                  ->FindSubControlByName(list_->GetItemAt(row), u"fileLastModifyTime")
                  ->GetText(),
              kCases[k].text)
        << row;
  }
}

TEST_F(ResultPageTest, RowsShowTheIconOfTheirTypeSharedPerExtension) {
  Find(8);  // jpg, doc, mp3, none, jpg, ...
  page_->OnRefreshTimer();
  ASSERT_EQ(list_->GetCount(), 8);
  // Returns null when the control is not an IconBar, so the ASSERT in the loop reports the row
  // instead of the test crashing.
  auto icon = [&](int row) -> cairo_surface_t* {
    auto* bar = static_cast<IconBar*>(host_.GetPaintManager()
        ->FindSubControlByName(list_->GetItemAt(row), u"icoFile")->GetInterface(u"IconBar"));
    return bar ? bar->GetIcon() : nullptr;
  };
  for (int row = 0; row < 8; ++row) {
    ASSERT_NE(icon(row), nullptr) << row;
    EXPECT_EQ(cairo_image_surface_get_width(icon(row)), 16) << row;
  }
  EXPECT_EQ(icon(0), icon(4)) << "one icon per extension";
  // Compares the bytes of all 16 pixel rows. Cairo requires a flush before the pixels of a surface
  // are read directly, and the strides must agree or the two buffers could not be compared as one
  // block.
  auto samePixels = [](cairo_surface_t* a, cairo_surface_t* b) {
    cairo_surface_flush(a);
    cairo_surface_flush(b);
    return cairo_image_surface_get_stride(a) == cairo_image_surface_get_stride(b) &&
           memcmp(cairo_image_surface_get_data(a), cairo_image_surface_get_data(b),
                  cairo_image_surface_get_stride(a) * 16) == 0;
  };
  EXPECT_FALSE(samePixels(icon(0), icon(1))) << "a picture and a document look different";
  EXPECT_EQ(icon(3), icon(7)) << "files without an extension share the .tmp icon";
  // The icons outlive the rows that showed them.
  page_->OnSearchStarting();
  page_->OnSearchCleared();
  EXPECT_NE(icon(0), nullptr);
}

TEST_F(ResultPageTest, FiltersFillTheTilesWhileTheListIsHidden) {
  Find(40);
  DrainAll();
  page_->OnRefreshTimer();
  env_.RunUntilIdle();
  // Read while the list is still visible, because a hidden list has no height to derive a page
  // from.
  const int rows = list_->GetVisibleRowCount();
  // The page must be larger than 12, the number of tiles loaded at a time elsewhere, or the last
  // check could not tell the two apart.
  ASSERT_GT(rows, 12);
  page_->OnShowThumbnails();
  env_.RunUntilIdle();
  ASSERT_EQ(list_->GetPos().bottom - list_->GetPos().top, 0) << "a hidden list has no height";
  page_->OnTreeItemClicked(new TreeItemNotify{u"TreeFormat", page_->tree_model()->FindCategory(1), 0});
  EXPECT_EQ(tiles_->GetCount(), 10) << "the ten pictures";
  page_->OnSearchCleared();
  EXPECT_EQ(tiles_->GetCount(), rows) << "a page of the list's size";
}

TEST_F(ResultPageTest, ProgressPauseAndCaption) {
  PartitionerInfo c, e, f;
  c.SetRootPath(u"C:\\");
  c.SetFileSystemType(kFileSystemNtfs);
  c.SetFreeSizeText(u"10GB");
  c.SetTotalSizeText(u"50GB");
  e.SetRootPath(u"E:\\");
  e.SetFileSystemType(kFileSystemExFat);
  e.SetFreeSizeText(u"1GB");
  e.SetTotalSizeText(u"2GB");
  f.SetRootPath(u"F:\\");
  f.SetFreeSizeText(u"0GB");
  f.SetTotalSizeText(u"1GB");
  // The null entry must be skipped: four entries give three lines of caption.
  host_.volumes = {&c, nullptr, &e, &f};
  page_->OnScanStarted();
  // Each volume is named by the file system it holds; F: holds none known.
  EXPECT_EQ(Text(u"ScanDiskInfo"),
            u"[C:\\] NTFS 10GB - 50GB\r\n[E:\\] exFAT 1GB - 2GB\r\n[F:\\] 未知 0GB - 1GB\r\n");
  // The bar drops the fraction and shows 37 while the text rounds to 38%. The 3725 seconds are 1
  // hour, 2 minutes and 5 seconds.
  page_->UpdateScanProgress(37.6, 3725);
  auto* bar = driver_->FindAs<uibase::CProgressUI>(u"scanProgress", u"Progress");
  EXPECT_EQ(bar->GetValue(), 37);
  EXPECT_EQ(bar->GetText(), u"{f 0}{c #141d14}{b}扫描进度：38%{/b}{/c}{x 220}{c #141d14}预计剩余时间：01:02:05 {/c}{/f}");
  // The button switches between the two commands, and its tooltip names what the next click will
  // do: resume while paused, pause while running.
  driver_->Click(u"btnPauseResume");
  EXPECT_FALSE(page_->scan_running());
  EXPECT_EQ(driver_->Find(u"btnPauseResume")->GetToolTip(), u"继续");
  driver_->Click(u"btnPauseResume");
  EXPECT_EQ(host_.controller.calls, (std::vector<std::string>{"pause", "resume"}));
  EXPECT_EQ(driver_->Find(u"btnPauseResume")->GetToolTip(), u"暂停");
  page_->ShowFirstResult();
  page_->OnScanFinished();
  EXPECT_TRUE(driver_->Find(u"ShowToDeepScan")->IsVisible());
  EXPECT_FALSE(driver_->Find(u"labBottomTips")->IsVisible());
  EXPECT_FALSE(driver_->Find(u"scanProgressCtl")->IsVisible());
}

// The text rounds to the nearest whole number but is held at 99% until the scan is complete, so
// 99.5 does not read 100%. The bar cuts the fraction off in all cases.
TEST_F(ResultPageTest, TheProgressTextReadsOneHundredOnlyAtTheEnd) {
  struct Case {
    double percent;
    int bar;
    const char16_t* shown;
  } cases[] = {
      {0, 0, u"0%"},         {37.4, 37, u"37%"},   {37.6, 37, u"38%"},
      {99.4, 99, u"99%"},    {99.5, 99, u"99%"},   {99.99, 99, u"99%"},
      {100, 100, u"100%"},
  };
  auto* bar = driver_->FindAs<uibase::CProgressUI>(u"scanProgress", u"Progress");
  ASSERT_NE(bar, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.percent);
    page_->UpdateScanProgress(c.percent, 61);
    EXPECT_EQ(bar->GetValue(), c.bar);
    EXPECT_EQ(bar->GetText(), u"{f 0}{c #141d14}{b}扫描进度：" + base::string16(c.shown) +
                                  u"{/b}{/c}{x 220}{c #141d14}预计剩余时间：00:01:01 {/c}{/f}");
  }
}

// Zero seconds is a real value and reads 00:00:00. Only the special value for an unknown time
// gives dashes.
TEST_F(ResultPageTest, TheTimeLeftIsShownOnceItIsKnown) {
  struct Case {
    int seconds;
    const char16_t* shown;
  } cases[] = {
      {3725, u"01:02:05"},
      {0, u"00:00:00"},
      {ScanProgressMeter::kUnknownSecondsLeft, u"--:--:--"},
  };
  auto* bar = driver_->FindAs<uibase::CProgressUI>(u"scanProgress", u"Progress");
  ASSERT_NE(bar, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    page_->UpdateScanProgress(12, c.seconds);
    EXPECT_EQ(bar->GetText(), u"{f 0}{c #141d14}{b}扫描进度：12%{/b}{/c}{x 220}{c #141d14}预计剩余时间：" +
                                  base::string16(c.shown) + u" {/c}{/f}");
  }
}

TEST_F(ResultPageTest, ResetEmptiesTheViewsAndTheCounts) {
  Find(30);
  DrainAll();
  page_->OnRefreshTimer();
  // Leaves the page in the thumbnail view, so that the reset has to bring back the list as well as
  // empty both views.
  page_->OnShowThumbnails();
  page_->ResetResult();
  EXPECT_EQ(list_->GetCount(), 0);
  EXPECT_EQ(tiles_->GetCount(), 0);
  EXPECT_EQ(page_->view_mode(), WizardModeResultWidget::kListMode);
  EXPECT_EQ(Text(u"ScanTitle"), u"已扫描到文件：0个");
  EXPECT_EQ(page_->tree(0)->GetItemText(page_->tree_model()->TypeRoot()), u"全部分类(0)");
  EXPECT_NE(Text(u"scanProgress").find(u"0%"), base::string16::npos);
  // No time left is known before a scan has run.
  EXPECT_NE(Text(u"scanProgress").find(u"--:--:--"), base::string16::npos);
}

// The old values have to be gone as soon as the scan starts, before the first progress report of
// the new one.
TEST_F(ResultPageTest, ANewScanStartsBlankNotWithTheLastScansProgress) {
  page_->UpdateScanProgress(73, 12);
  ASSERT_NE(Text(u"scanProgress").find(u"00:00:12"), base::string16::npos);
  page_->OnScanStarted();
  EXPECT_NE(Text(u"scanProgress").find(u"0%"), base::string16::npos);
  EXPECT_EQ(Text(u"scanProgress").find(u"73%"), base::string16::npos);
  EXPECT_NE(Text(u"scanProgress").find(u"--:--:--"), base::string16::npos);
}

TEST_F(ResultPageTest, DeepScanShowsOnlyTheTypeTree) {
  // Has to be set before the scan starts on the page, which reads the mode from the controller.
  host_.controller.params.mode = 1;
  page_->OnScanStarted();
  page_->ShowFirstResult();
  ASSERT_TRUE(driver_->Find(u"optTypeFilter")->IsVisible());
  EXPECT_FALSE(driver_->Find(u"optPathFilter")->IsVisible()) << "before any file is found";
  EXPECT_FALSE(driver_->Find(u"optTimeFilter")->IsVisible());
  // These files have both a folder and a creation time, so it is the scan mode that keeps the two
  // tabs hidden and the date count at zero.
  Find(4);
  DrainAll();
  EXPECT_FALSE(driver_->Find(u"optPathFilter")->IsVisible());
  EXPECT_FALSE(driver_->Find(u"optTimeFilter")->IsVisible());
  EXPECT_EQ(page_->tree(2)->GetItemText(page_->tree_model()->DateRoot()), u"所有时间(0)");
}

// A deep scan after a quick scan looked at through the time tree shows the
// type tree, not the hidden time tab's tree.
TEST_F(ResultPageTest, ANewScanStartsOnTheTypeTree) {
  Find(4);
  DrainAll();
  ClickOption(driver_->FindAs<uibase::COptionUI>(u"optTimeFilter", u"Option"));
  env_.RunUntilIdle();
  ASSERT_TRUE(driver_->Find(u"layoutTreeViewDateTime")->IsVisible());
  page_->ResetResult();
  // OnScanStarted is not called here, so the return to the type tree has to come from the reset or
  // from the files that follow.
  host_.controller.params.mode = 1;
  Find(4);
  DrainAll();
  EXPECT_TRUE(driver_->FindAs<uibase::COptionUI>(u"optTypeFilter", u"Option")->IsSelected());
  EXPECT_EQ(driver_->FindAs<uibase::CTabLayoutUI>(u"PathTreeTab", u"TabLayout")->GetCurSel(), 0);
}

// The status line counts the page's own files: none after going home, all
// of them when the scan ends before the next refresh.
TEST_F(ResultPageTest, TheTickStatusFollowsResetAndTheScanEnd) {
  Find(5);
  DrainAll();
  page_->OnRefreshTimer();
  env_.RunUntilIdle();
  for (int i : {0, 3})
    ClickOption(RowTick(i));
  EXPECT_EQ(Text(u"BottomStatus"), u"已勾选：2个,合计5个");
  page_->ResetResult();
  // The store is cleared only after this check, so the line has to be right before that happens.
  EXPECT_EQ(Text(u"BottomStatus"), u"已勾选：0个,合计0个");
  ScanResultStore::GetInstance()->Clear();
  ScanResultStore::GetInstance()->ClearChecked();
  Find(3);
  DrainAll();
  // No refresh comes between the new files and the end of the scan, so ending the scan has to
  // bring the total up to date itself.
  page_->OnScanFinished();
  EXPECT_EQ(Text(u"BottomStatus"), u"已勾选：0个,合计3个");
}

// Ticks belong to the files: they survive view switches, filters and
// searches, and select-all ticks only what is shown.
TEST_F(ResultPageTest, TicksFollowTheFiles) {
  Find(40);
  DrainAll();
  page_->OnRefreshTimer();
  env_.RunUntilIdle();
  for (int i : {0, 1, 4})
    ClickOption(RowTick(i));
  ScanResultStore* store = ScanResultStore::GetInstance();
  EXPECT_EQ(store->GetCheckedFiles(),
            (ScanResultStore::FileList{files_[0].get(), files_[1].get(), files_[4].get()}));
  EXPECT_EQ(Text(u"BottomStatus"), u"已勾选：3个,合计40个");

  page_->OnShowThumbnails();
  for (int i = 0; i < tiles_->GetCount(); ++i)
    EXPECT_EQ(tiles_->IsTileTicked(i), i == 0 || i == 1 || i == 4) << i;

  // The pictures node (files 0, 4, 8, ...): select all ticks its ten files.
  TreeItemNotify* click = new TreeItemNotify{u"treeformat", page_->tree_model()->FindCategory(1), 0};
  // The tree name is in lower case here and in mixed case in other tests, as is the select-all
  // command below: both are matched without regard to case.
  page_->OnTreeItemClicked(click);
  EXPECT_TRUE(page_->filter_active());
  EXPECT_EQ(page_->ShownFiles().size(), 10u);
  EXPECT_TRUE(tiles_->IsTileTicked(0)) << "file 0 stays ticked under the filter";
  page_->OnMenuCommand(u"allselected", nullptr);
  EXPECT_TRUE(SelectAllBox());
  std::vector<RecoverFileInfo*> restore;
  page_->GetCheckedFiles(&restore);
  // Files 0, 1 and 4 were ticked by hand. Files 0 and 4 are pictures too, so adding the ten
  // pictures to the three gives 11 and not 13.
  EXPECT_EQ(restore.size(), 11u) << "ten pictures and file 1";
  for (RecoverFileInfo* f : restore)
    EXPECT_TRUE(f == files_[1].get() || f->fileExt == u"jpg");

  // Back to all files: the select-all box shows that not all are ticked.
  page_->OnSearchCleared();
  EXPECT_FALSE(page_->filter_active());
  EXPECT_FALSE(SelectAllBox());
  // This command works as a switch: while some files are not ticked it ticks all of them, and only
  // when all are ticked does it clear them. It reaches all 40 files, not just those that have been
  // loaded as rows.
  page_->OnMenuCommand(u"UnSelect", nullptr);
  EXPECT_EQ(store->GetCheckedCount(), 40u);
  EXPECT_TRUE(SelectAllBox());
  page_->OnMenuCommand(u"UnSelect", nullptr);
  EXPECT_EQ(store->GetCheckedCount(), 0u);
  EXPECT_FALSE(SelectAllBox());
}

// The box follows the rows and the rows follow the box. It turns on with the last missing tick and
// off again with the first one removed.
TEST_F(ResultPageTest, TickingEveryShownFileTicksTheSelectAllBox) {
  Find(3);
  DrainAll();
  page_->OnRefreshTimer();
  env_.RunUntilIdle();
  ASSERT_EQ(list_->GetCount(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(SelectAllBox());
    ClickOption(RowTick(i));
  }
  EXPECT_TRUE(SelectAllBox());
  ClickOption(RowTick(1));
  EXPECT_FALSE(SelectAllBox());
  EXPECT_FALSE(RowTick(1)->IsSelected());
  // The box itself: one click ticks all, the next unticks all.
  driver_->Click(u"checkSelectAll");
  // Two of the three files were ticked before the click, so the box ticks what is missing and does
  // not flip each row.
  EXPECT_TRUE(SelectAllBox());
  EXPECT_EQ(ScanResultStore::GetInstance()->GetCheckedCount(), 3u);
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(RowTick(i)->IsSelected());
  driver_->Click(u"checkSelectAll");
  EXPECT_FALSE(SelectAllBox());
  EXPECT_EQ(ScanResultStore::GetInstance()->GetCheckedCount(), 0u);
}

TEST_F(ResultPageTest, ContextMenuOfTheRowUnderTheMouse) {
  Find(10);
  page_->OnRefreshTimer();
  env_.RunUntilIdle();
  uibase::CControlUI* third = list_->GetItemAt(2);
  uibase::TNotifyUI msg;
  msg.sType = u"menu";
  msg.pSender = list_;
  msg.ptMouse = UiDriver::CenterOf(third);
  // The selected row is made a different one from the row under the mouse, which proves that the
  // menu goes by the mouse position.
  list_->SelectItem(0);
  host_.Notify(msg);
  uibase::CMenuWnd* menu = page_->file_menu();
  ASSERT_NE(menu, nullptr);
  for (const char16_t* item : {u"menuRestore", u"menuPreview"}) {
    auto* element = menu->GetPaintManager()->FindControl(item);
    ASSERT_NE(element, nullptr);
    // The menu items carry the file in their tag, so a command reaches the right file even if the
    // selection changes.
    EXPECT_EQ(element->GetTag(), reinterpret_cast<uibase::UINT_PTR>(files_[2].get()));
  }
  // A menu command without an element does nothing.
  page_->OnMenuCommand(u"menuPreview", nullptr);
  page_->OnMenuCommand(u"menuRestore", nullptr);
}

TEST_F(ResultPageTest, AFilterStaysShownWhenTheScanEnds) {
  Find(20);
  DrainAll();
  page_->OnTreeItemClicked(new TreeItemNotify{u"TreeFormat", page_->tree_model()->FindCategory(3), 0});
  ASSERT_EQ(list_->GetCount(), 5);  // f1.doc, f5.doc, ...
  // Adds f20 to f23, and f21 is a document. It still must not join the five rows on show: the
  // filter keeps the files it had when the node was clicked.
  Find(4);
  page_->OnScanFinished();
  page_->OnRefreshTimer();
  EXPECT_TRUE(page_->filter_active());
  ASSERT_EQ(list_->GetCount(), 5);
  for (int i = 0; i < list_->GetCount(); ++i)
    EXPECT_EQ(RowFile(i)->fileExt, u"doc") << i;
}

TEST_F(ResultPageTest, TreeTicksAndOtherRecordsAreTakenOver) {
  Find(4);
  DrainAll();
  // The records come from new and are not deleted here, because the page takes them over. A tick
  // in the tree, an unknown tree name and a null record all leave the filter and the file ticks as
  // they were.
  page_->OnTreeItemTicked(new TreeItemNotify{u"TreeFormat", page_->tree_model()->TypeRoot(), 3});
  page_->OnTreeItemClicked(new TreeItemNotify{u"Unknown", nullptr, 0});
  page_->OnTreeItemClicked(nullptr);
  EXPECT_FALSE(page_->filter_active());
  EXPECT_EQ(ScanResultStore::GetInstance()->GetCheckedCount(), 0u);
}

TEST_F(ResultPageTest, Shots) {
  Find(60);
  DrainAll();
  // Brings the page to its finished state first, so the pictures show the layout a user sees after
  // a scan.
  page_->ShowFirstResult();
  page_->OnScanFinished();
  page_->OnRefreshTimer();
  env_.RunUntilIdle();
  for (int i : {1, 2, 5})
    ClickOption(RowTick(i));
  env_.RunUntilIdle();
  EXPECT_TRUE(driver_->SavePng(result_ui_test::ShotPath("result_page_list.png")));
  // The list shows the three ticks.
  EXPECT_EQ(ScanResultStore::GetInstance()->GetCheckedCount(), 3u);
  for (int i : {1, 2, 5})
    EXPECT_TRUE(RowTick(i)->IsSelected()) << i;
  page_->OnShowThumbnails();
  env_.RunUntilIdle();
  EXPECT_TRUE(driver_->SavePng(result_ui_test::ShotPath("result_page_thumbnails.png")));
}

}  // namespace
}  // namespace ui

namespace ui {
namespace {

TEST_F(ResultPageTest, LayoutsBuildWithoutBadAttributes) {
  for (const char16_t* file : {u"WizardModeResultWidget.xml", u"PathListTreeItem.xml",
                               u"ListViewItem.xml", u"ContextMenu.xml", u"ListMenu.xml"}) {
    // A new builder for each layout keeps the error counts apart, so a failure names the layout
    // that caused it. The host window is passed in to create the page's custom controls.
    uibase::CDialogBuilder builder;
    std::unique_ptr<uibase::CControlUI> root(
        builder.Create(file, nullptr, &host_, host_.GetPaintManager()));
    EXPECT_NE(root, nullptr) << base::UTF16ToUTF8(file);
    EXPECT_EQ(builder.GetAttributeErrors(), 0) << base::UTF16ToUTF8(file);
  }
}

TEST_F(ResultPageTest, ASearchKeepsTheTicksAndShowsOnlyItsFiles) {
  Find(30);
  DrainAll();
  page_->OnRefreshTimer();
  env_.RunUntilIdle();
  ClickOption(RowTick(3));  // f3
  auto* search = driver_->FindAs<SearchEdit>(u"editSearch", u"SearchEdit");
  ASSERT_NE(search, nullptr);
  search->SetText(u"f1");  // f1, f10 .. f19
  env_.RunUntilIdle();
  EXPECT_TRUE(page_->filter_active());
  ASSERT_EQ(list_->GetCount(), 11);
  // Ticks only the eleven files the search shows. File f3 does not match the search but keeps its
  // earlier tick, which makes twelve.
  page_->SetSelectAll(true);
  search->SetText(u"");
  env_.RunUntilIdle();
  EXPECT_FALSE(page_->filter_active());
  std::vector<RecoverFileInfo*> restore;
  page_->GetCheckedFiles(&restore);
  EXPECT_EQ(restore.size(), 12u) << "f3 and the eleven files the search showed";
  EXPECT_TRUE(RowTick(3)->IsSelected());
  EXPECT_FALSE(RowTick(2)->IsSelected());
  EXPECT_TRUE(RowTick(1)->IsSelected());
}

// Tiles made while the list is shown still get their thumbnails. A reset
// drops the last scan's thumbnails without waiting for the worker, which may
// be busy with a large picture; the same worker serves the next tiles.
TEST_F(ResultPageTest, ThumbnailsArriveBehindTheListAndResetDoesNotWaitForTheWorker) {
  // The worker is held in its pause after its second task.
  base::WaitableEvent held(true, false), release(true, false), resetBegins(true, false),
      resetDone(true, false);
  controller_test::RecordingSleeper sleeper;
  // Runs on the worker's thread in place of a real pause. The index starts at 0, so 1 is the
  // second pause, and there the worker waits until it is released.
  sleeper.onSleep = [&](size_t index) {
    if (index == 1) {
      held.Signal();
      release.Wait();
    }
  };
  // Declared after the sleeper it points to, so the override ends before the sleeper is destroyed.
  base::ScopedSleeperOverride sleeping(&sleeper);
  // Should the reset wait for the worker, the worker is let go after a while
  // and the test fails instead of hanging. Timed from the reset's start only:
  // what comes before may be slow on a loaded machine.
  std::atomic<bool> releasedByWatchdog{false};
  std::thread watchdog([&] {
    resetBegins.Wait();
    // If the reset returns within 30 seconds the flag stays false. In both cases the worker is
    // released afterwards, which the second half of the test needs.
    if (!resetDone.TimedWait(base::TimeDelta::FromSeconds(30)))
      releasedByWatchdog = true;
    release.Signal();
  });
  // An assertion that ends the test early lets the watchdog and the worker go.
  struct EndWatchdog {
    std::thread* watchdog;
    base::WaitableEvent* events[3];
    // Declared last of the helpers, so it runs before the events and the thread are destroyed. The
    // events are signalled before the join, or the thread could wait for ever, and a thread still
    // joinable at its destruction would end the whole program.
    ~EndWatchdog() {
      for (base::WaitableEvent* event : events) event->Signal();
      if (watchdog->joinable()) watchdog->join();
    }
  } endWatchdog{&watchdog, {&resetBegins, &resetDone, &release}};

  Find(2);  // f0.jpg of size 0 and f1.doc without stored contents
  page_->OnShowThumbnails();
  page_->OnShowList();
  auto cellOf = [&](int i) {
    return static_cast<ThumbBar*>(host_.GetPaintManager()
        ->FindSubControlByName(tiles_->GetItemAt(i), u"labThumb")->GetInterface(u"ThumbBar"));
  };
  ThumbBar* cell = cellOf(0);
  ASSERT_NE(cell, nullptr);
  // From here on the worker has finished both tasks and stands in its second pause, so the reset
  // below meets a worker that cannot answer.
  EXPECT_TRUE(held.TimedWait(base::TimeDelta::FromSeconds(30)));
  // The worker's result reaches the tile through the message loop, so the loop has to run while
  // the test waits.
  test_support::WaitUntil([&] { return cell->paint_mode() != ThumbBar::kPlaceholder; },
                          [this] { env_.RunUntilIdle(); });
  EXPECT_EQ(cell->paint_mode(), ThumbBar::kUnsupported);

  resetBegins.Signal();
  // The two signals enclose only this call, so the watchdog's 30 seconds measure the reset and
  // nothing else.
  page_->ResetResult();
  resetDone.Signal();
  EXPECT_FALSE(releasedByWatchdog) << "the reset waited for the worker";
  EXPECT_TRUE(page_->thumb_delegate()->IsRunning());
  EXPECT_EQ(tiles_->GetCount(), 0);
  // After the join the release has been signalled, so the worker is free again for the next tile.
  // The helper's destructor then finds nothing left to join.
  watchdog.join();

  // The next scan's tile gets its reply from the same worker.
  Find(1);
  page_->OnShowThumbnails();
  ASSERT_GT(tiles_->GetCount(), 0);
  // The reset removed the earlier tiles, so the old pointer must not be used again and the cell is
  // looked up anew.
  cell = cellOf(0);
  test_support::WaitUntil([&] { return cell->paint_mode() != ThumbBar::kPlaceholder; },
                          [this] { env_.RunUntilIdle(); });
  // Any result will do, since the point is that a reply arrives at all.
  EXPECT_NE(cell->paint_mode(), ThumbBar::kPlaceholder);
}

}  // namespace
}  // namespace ui
