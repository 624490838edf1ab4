// The result page inside the main window: a real scan's files in its trees
// and views, the restore button, export and import, going home during a
// scan, and the menu and tree messages that the window hands to the page.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/strings/string_number_conversions.h"
#include "base/strings/utf_string_conversions.h"
#include "controller/RecoverController.h"
#include "controller/RestoreController.h"
#include "controller/ScanController.h"
#include "dui/DisplayListUI.h"
#include "dui/FoundFileQueue.h"
#include "dui/RestoreProgressDialog.h"
#include "dui/ResultTreeModel.h"
#include "dui/ThumbBar.h"
#include "dui/ThumbViewTileLayout.h"
#include "dui/VesterlyFrame.h"
#include "dui/WizardModeResultWidget.h"
#include "model/RecoverFileInfo.h"
#include "model/RestoreFileUtil.h"
#include "model/ScanCacheContent.h"
#include "model/ScanResultStore.h"
#include "Profile/ProfileService.h"
#include "result_window_fixture.h"
#include "uibase/menu.h"
#include "uibase/paint_manager.h"
#include "uibase/progress.h"
#include "uibase/render_engine.h"
#include "uibase/tab_layout.h"
#include "uibase/window_system.h"
#include "tests/support/wait_until.h"

namespace windows_test {
namespace {

namespace fs = std::filesystem;
using ui::RestoreProgressDialog;
using ui::VesterlyFrame;

// Compared character by character with the box, so the line break and the mix of narrow and wide
// punctuation have to match exactly.
constexpr char16_t kSetRestoreFolderFirst[] =
    u"您还尚未设置文件恢复路径,请先设置恢复路径,\r\n才能进行数据恢复，是否进行设置?";

// Gives -1 when there is no tab layout of that name, so a comparison with an expected page fails
// instead of a null pointer being followed.
int CurSel(uibase::test::UiDriver& d, const char16_t* tab) {
  auto* layout = d.FindAs<uibase::CTabLayoutUI>(tab, u"TabLayout");
  return layout ? layout->GetCurSel() : -1;
}

// |format| with its "%d" replaced by |n|.
base::string16 Count(const char16_t* format, size_t n) {
  // Replaces the first "%d" only: "全部分类(%d)" with 3 gives "全部分类(3)". |format| must contain one,
  // because replace() throws when find() has found nothing.
  base::string16 text = format;
  return text.replace(text.find(u"%d"), 2, base::NumberToString16(n));
}

std::string Utf8(const base::string16& text) { return base::UTF16ToUTF8(text); }

// These two read the store itself, so the tests can hold the page's texts against numbers that do
// not come from the page.
size_t Found() { return ScanResultStore::GetInstance()->GetFileCount(); }
size_t Ticked() { return ScanResultStore::GetInstance()->GetCheckedCount(); }

// Sends the menu item |name| to the window as the library's menus do.
void SendMenuItem(uibase::HWND hwnd, const base::string16& name) {
  // A plain array whose address travels in the message. It is not freed here, because the pointer
  // is handed over with the message.
  auto* text = new char16_t[name.size() + 1];
  std::copy(name.begin(), name.end(), text);
  text[name.size()] = 0;
  uibase::SendMessage(hwnd, uibase::WM_MENUCLICK, reinterpret_cast<uibase::WPARAM>(text), 0);
}

class NtfsResultWindowTest : public ResultWindowTest {
 public:
  // Set in the constructor, which gtest runs before SetUp, so the whole of the set-up sees the
  // flag.
  NtfsResultWindowTest() { ntfs_ = true; }
};

TEST_F(NtfsResultWindowTest, AScanShowsItsFilesAndRestoresTheTickedOnesByteForByte) {
  OpenWindow();
  // The call returns the texts of the boxes it met; an empty text means that the scan raised none.
  EXPECT_EQ(ScanVolumeD(), u"");
  Settle();
  EXPECT_EQ(frame()->GetStep(), VesterlyFrame::kResultStep);
  EXPECT_EQ(CurSel(driver(), u"tabWidzardModeMain"), 4);
  EXPECT_EQ(CurSel(driver(), u"ScanTab"), 1);
  EXPECT_TRUE(Visible(u"ShowToDeepScan"));
  EXPECT_FALSE(Visible(u"scanProgressCtl"));

  // Every deleted file is found, counted in the trees and the caption, and
  // listed.
  const size_t n = Found();
  std::set<std::string> found;
  for (RecoverFileInfo* file : ScanResultStore::GetInstance()->GetAllFiles()) {
    // Brings the path into the form of DeletedFiles(): "D:\docs\a.txt" loses its first three
    // characters and becomes "docs/a.txt".
    std::string path = Utf8(file->fileFullPath + file->fileName).substr(3);
    std::replace(path.begin(), path.end(), '\\', '/');
    found.insert(path);
  }
  // Checks one direction only: the scan may find more than the deleted files, but it may not miss
  // one of them.
  for (const std::string& deleted : DeletedFiles())
    EXPECT_TRUE(found.count(deleted)) << deleted;
  EXPECT_EQ(TypeRootText(), Count(u"全部分类(%d)", n));
  EXPECT_EQ(Find(u"ScanTitle")->GetText(), Count(u"已扫描到文件：%d个", n));
  const std::vector<RecoverFileInfo*> rows = RowFiles();
  ASSERT_FALSE(rows.empty());
  // Compares addresses: the first row shows the store's own first object, not a copy of it.
  EXPECT_EQ(rows.front(), ScanResultStore::GetInstance()->GetAllFiles().front());
  EXPECT_TRUE(Visible(u"btnRestoreFiles"));
  EXPECT_TRUE(Find(u"btnRestoreFiles")->IsEnabled());
  EXPECT_TRUE(Find(u"btnSaveScanResultButton")->IsEnabled());
  Shot("main_window_results_list");

  // Thumbnails: the tiles get their pictures, texts or icons from the worker.
  driver().Click(u"optThumbView");
  auto* tiles = driver().FindAs<ui::ThumbViewTileLayout>(u"fileThumbTile", u"ThumbViewTileLayout");
  ASSERT_NE(tiles, nullptr);
  // Without tiles the count of placeholders would be 0 and the check below would pass without
  // having seen a picture.
  ASSERT_GT(tiles->GetCount(), 0);
  auto placeholders = [&] {
    int waiting = 0;
    for (int i = 0; i < tiles->GetCount(); ++i) {
      uibase::CControlUI* c =
          frame()->GetPaintManager()->FindSubControlByName(tiles->GetItemAt(i), u"labThumb");
      auto* cell = c ? static_cast<ThumbBar*>(c->GetInterface(u"ThumbBar")) : nullptr;
      // A tile without a thumbnail cell counts as waiting too, so an incomplete tile cannot pass
      // for a finished one.
      waiting += !cell || cell->paint_mode() == ThumbBar::kPlaceholder;
    }
    return waiting;
  };
  // The loop has to run between the polls, as the worker's results reach the tiles on this thread.
  test_support::WaitUntil([&] { return placeholders() == 0; }, [this] { env_->RunUntilIdle(); });
  // Counts again after the wait, whose outcome is not looked at, so a wait that ended too early
  // shows up here.
  EXPECT_EQ(placeholders(), 0) << "of " << tiles->GetCount() << " tiles";
  Shot("main_window_results_thumbnails");
  driver().Click(u"optListView");

  // Six names, the number written out in the status text below. "empty.txt" is among them on
  // purpose: a file without content has to be restored as well.
  const std::vector<base::string16> ticked = {u"tiny.txt", u"many.bin", u"文件名.txt",
                                              u"a.bin", u"sparse.bin", u"empty.txt"};
  for (const base::string16& name : ticked)
    TickRow(name);
  ASSERT_EQ(Ticked(), ticked.size());
  EXPECT_EQ(Find(u"BottomStatus")->GetText(),
            Count(u"已勾选：6个,合计%d个", n));

  // The restore window shows the first file (19 bytes) half done; a second restore is
  // refused until the first has ended.
  sleeper_.HoldAt(RestoreController::kProgressStepWait, 51);
  driver().Click(u"btnRestoreFiles");
  ASSERT_TRUE(sleeper_.WaitUntilHeld());
  // Lets the progress sent so far reach the window; the restore itself stands still, so the texts
  // below cannot change while they are read.
  env_->RunUntilIdle();
  RestoreProgressDialog* dialog = RestoreProgressDialog::GetInstance();
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(uibase::IsWindowVisible(dialog->GetHWND()));
  uibase::test::UiDriver restore(dialog->GetPaintManager());
  EXPECT_EQ(restore.Find(u"mainTitle")->GetText(), u"正在恢复中...");
  EXPECT_EQ(restore.Find(u"labFileName")->GetText(), u"正在恢复tiny.txt,总大小19B,已恢复47%");
  EXPECT_EQ(restore.FindAs<uibase::CProgressUI>(u"restoreProgress", u"Progress")->GetValue(), 47);
  Shot("main_window_restore_progress", dialog->GetHWND());
  // Clicked while the first restore is still held, which is what makes the refusal certain and not
  // a matter of timing.
  EXPECT_EQ(AnswerBoxes([&] { driver().Click(u"btnRestoreFiles"); }),
            RestoreProgressDialog::kRestoreBusyText);
  // Has to follow all checks of the half-done state; from here on the restore runs to its end.
  sleeper_.Release();
  FinishRestore();
  EXPECT_EQ(restore.Find(u"mainTitle")->GetText(), u"数据恢复完成");

  std::set<std::string> expected;
  for (const base::string16& name : ticked)
    expected.insert(Utf8(name));
  // An exact set, so a file restored without being ticked fails the test just as a missing one
  // does.
  EXPECT_EQ(RestoredNames(), expected);
  // The original bytes are looked up for the found file itself, and the restored ones by its name.
  for (RecoverFileInfo* file : ScanResultStore::GetInstance()->GetCheckedFiles())
    EXPECT_EQ(Restored(Utf8(file->fileName)), Original(*file)) << Utf8(file->fileName);
}

// Counts of thousands of files fit the status line, left of the help link,
// also in the smallest window.
TEST_F(ResultWindowTest, TheTickStatusShowsWholeBesideTheHelpLink) {
  OpenWindow();
  EXPECT_EQ(ScanVolumeD(), u"");
  Settle();
  // The two zeros for the position are ignored because of SWP_NOMOVE; only the size becomes 900 by
  // 600.
  uibase::SetWindowPos(frame()->GetHWND(), nullptr, 0, 0, 900, 600,
                       uibase::SWP_NOMOVE | uibase::SWP_NOZORDER);
  uibase::CControlUI* status = Find(u"BottomStatus");
  // Written straight into the control, as the small test volume cannot supply counts of this
  // length. The loop then runs so that the positions read below belong to the new size.
  status->SetText(u"已勾选：20000个,合计20000个");
  env_->RunUntilIdle();
  const uibase::RECT text = status->GetPos();
  const uibase::RECT link = Find(u"LineButton")->GetPos();
  // Measures the text in the control's own font on a single line, so the control's width can be
  // compared with what the text really needs.
  const uibase::SIZE needed = uibase::CRenderEngine::GetTextSize(
      status->GetManager(), status->GetText(), status->GetFont(), uibase::DT_SINGLELINE);
  EXPECT_GE(text.right - text.left, needed.cx);
  // The two comparisons fix the order from left to right: status, link, export button, with no
  // overlap.
  EXPECT_LE(text.right, link.left);
  EXPECT_LE(link.right, Find(u"btnSaveScanResultButton")->GetPos().left);
}

// Three ways in which the button must hold back. Answering "no" leaves the folder unset, answering
// "yes" opens the settings and confirms the folder but still restores nothing, and with the folder
// set an empty selection gets its own message.
TEST_F(ResultWindowTest, TheRestoreButtonStartsNothingUntilTheFolderIsSetAndAFileTicked) {
  struct Case {
    const char* what;
    int fristRun;
    bool tick;
    const char16_t* answer;
    const char16_t* texts;
    // Whether a window with the folder's edit field appeared among the boxes.
    bool settingsOpened;
    int fristRunAfter;
  } cases[] = {
      {"folder not set, no", 0, true, u"btnCancel", kSetRestoreFolderFirst, false, 0},
      {"folder not set, yes", 0, true, u"btnOk", kSetRestoreFolderFirst, true, 1},
      {"nothing ticked", 1, false, u"btnOk", u"请先选择需要恢复的数据", false, 1},
  };
  OpenWindow();
  // Entered directly instead of scanned: the test needs rows to tick, not contents to restore.
  AddFoundFile(u"report.doc", u"D:\\docs\\");
  AddFoundFile(u"photo.jpg", u"D:\\docs\\");
  Settle();
  ASSERT_TRUE(Visible(u"btnRestoreFiles"));
  for (const Case& c : cases) {
    // Set again for each case, because answering "yes" changes it from 0 to 1.
    ProfileService::GetInstance()->SetInteger("FristRun", c.fristRun);
    // Both menu items give a fixed state whatever was ticked before, so the cases do not depend on
    // each other's order.
    SendMenuItem(frame()->GetHWND(), c.tick ? u"AllSelected" : u"NotSelect");
    ASSERT_EQ(Ticked(), c.tick ? 2u : 0u) << c.what;
    bool settings = false;
    const base::string16 texts =
        AnswerBoxes([&] { driver().Click(u"btnRestoreFiles"); }, c.answer,
                    [&](uibase::test::UiDriver& box) { settings |= !!box.Find(u"path_edit"); });
    // Lets a restore that was started by mistake come to its end, so its window or files would be
    // seen by the checks below.
    FinishRestore();
    EXPECT_EQ(texts, c.texts) << c.what;
    EXPECT_EQ(settings, c.settingsOpened) << c.what;
    EXPECT_EQ(ProfileService::GetInstance()->GetInteger("FristRun"), c.fristRunAfter) << c.what;
    EXPECT_FALSE(uibase::IsWindowVisible(RestoreProgressDialog::GetInstance()->GetHWND()))
        << c.what;
    EXPECT_EQ(RestoredNames(), std::set<std::string>{}) << c.what;
  }
}

TEST_F(ResultWindowTest, ExportThenImportFillsThePageAgainAndItsFilesRestore) {
  OpenWindow();
  EXPECT_EQ(ScanVolumeD(), u"");
  Settle();
  const size_t n = Found();
  ASSERT_GT(n, 0u);
  // A multiset, because two found files can have the same path and name; a set would hide the loss
  // of one of them.
  std::multiset<std::string> scanned;
  for (RecoverFileInfo* file : ScanResultStore::GetInstance()->GetAllFiles())
    scanned.insert(Utf8(file->fileFullPath + file->fileName));

  const std::string resultFile = work_ + "/scan.KZT";
  // Runs for each box that opens. Only the file dialog has the name field, so the test for null
  // passes over the message that follows it. The same helper serves export and import, which makes
  // both use one file.
  auto typeName = [&](uibase::test::UiDriver& d) {
    if (uibase::CControlUI* name = d.Find(u"editName"))
      name->SetText(base::UTF8ToUTF16(resultFile));
  };
  EXPECT_EQ(AnswerBoxes([&] { driver().Click(u"btnSaveScanResultButton"); }, u"btnOk", typeName),
            u"导出数据成功!");
  ASSERT_TRUE(fs::exists(resultFile));

  driver().Click(u"btnHome");
  Settle();
  // The page and the store have to be empty before the import; otherwise the files seen afterwards
  // could be left over from the scan.
  EXPECT_EQ(Found(), 0u);
  EXPECT_EQ(TypeRootText(), u"全部分类(0)");
  EXPECT_TRUE(RowFiles().empty());

  EXPECT_EQ(AnswerBoxes([&] { driver().Click(u"btnLoadPrevScanButton"); }, u"btnOk", typeName),
            u"导入数据完成!");
  Settle();
  EXPECT_EQ(frame()->GetStep(), VesterlyFrame::kResultStep);
  EXPECT_EQ(CurSel(driver(), u"tabWidzardModeMain"), 4);
  EXPECT_EQ(CurSel(driver(), u"ScanTab"), 1);
  EXPECT_EQ(Found(), n);
  std::multiset<std::string> imported;
  for (RecoverFileInfo* file : ScanResultStore::GetInstance()->GetAllFiles())
    imported.insert(Utf8(file->fileFullPath + file->fileName));
  EXPECT_EQ(imported, scanned);
  EXPECT_EQ(TypeRootText(), Count(u"全部分类(%d)", n));
  EXPECT_EQ(Find(u"ScanTitle")->GetText(), Count(u"已扫描到文件：%d个", n));
  EXPECT_FALSE(RowFiles().empty());
  EXPECT_TRUE(Visible(u"btnHome"));
  EXPECT_FALSE(Visible(u"btnNext"));
  EXPECT_FALSE(Visible(u"btnLoadPrevScanButton"));
  EXPECT_TRUE(Visible(u"btnSaveScanResultButton"));
  // Shown but disabled: results that come from a file are not offered for export again, while
  // restoring them stays possible.
  EXPECT_FALSE(Find(u"btnSaveScanResultButton")->IsEnabled());
  EXPECT_TRUE(Visible(u"btnRestoreFiles"));
  EXPECT_TRUE(Find(u"btnRestoreFiles")->IsEnabled());

  // The imported files read their contents from this run's scan cache.
  driver().Click(u"checkSelectAll");
  ASSERT_EQ(Ticked(), n);
  // The texts are not compared here; a box that opens is simply answered so that the restore can
  // go on.
  AnswerBoxes([&] { driver().Click(u"btnRestoreFiles"); });
  FinishRestore();
  int compared = 0;
  for (RecoverFileInfo* file : ScanResultStore::GetInstance()->GetAllFiles()) {
    const std::string original = Original(*file);
    if (original.empty())
      continue;  // a folder, an empty file or a name the volume no longer holds whole
    EXPECT_EQ(Restored(Utf8(file->fileName)), original) << Utf8(file->fileName);
    ++compared;
  }
  // Keeps the loop from passing by skipping: at least five files must have had known contents and
  // been compared.
  EXPECT_GE(compared, 5);
}

// A result file whose data file was cut short: the import says how many files
// it cannot restore and lists them without content; their restore fails with
// the reason, the others restore byte for byte.
TEST_F(ResultWindowTest, AnImportWhoseDataFileIsCutShortTellsWhatItCannotRestore) {
  OpenWindow();
  EXPECT_EQ(ScanVolumeD(), u"");
  Settle();
  const size_t n = Found();
  // The listed files with a content, in the order they were stored: the
  // data file keeps the first one's and those stored before it.
  std::vector<RecoverFileInfo*> listed;
  // Taken from the rows and not from the store, since these files are ticked and previewed by row
  // later.
  for (RecoverFileInfo* file : RowFiles()) {
    // A folder is restored as nothing, whatever its content.
    if (file->fileIndex != RecoverFileInfo::kNoFileIndex &&
        !(file->fileAttributes & RestoreController::kFolderAttribute))
      listed.push_back(file);
  }
  // |fileIndex| is the place of a content in the data file, so after sorting, everything behind
  // the kept file is also stored behind it.
  std::sort(listed.begin(), listed.end(),
            [](RecoverFileInfo* a, RecoverFileInfo* b) { return a->fileIndex < b->fileIndex; });
  // The first of them whose original is known is kept.
  size_t first = 0;
  // The bound is tested first, so the search stops at the end of the list when no original is
  // known.
  while (first < listed.size() && Original(*listed[first]).empty())
    ++first;
  // Requires two more files behind the kept one: with five listed files, |first| may be at most 2.
  // The check on |refused| near the end relies on this.
  ASSERT_LE(first + 3, listed.size());
  RecoverFileInfo* keptFile = listed[first];
  // Name and bytes are copied now, because going home empties the store that owns the objects in
  // |listed|.
  const std::string kept = Utf8(keptFile->fileName);
  const std::string keptBytes = Original(*keptFile);
  // The first position behind the kept content: its start, its stored size and the trailer. A
  // content of 200 bytes stored at 4096 ends at 4296 plus the trailer.
  const int64_t cut = keptFile->fileIndex + keptFile->zipedDataSize + kContentTrailerSize;
  std::set<std::string> lost;
  for (size_t i = first + 1; i < listed.size(); ++i)
    lost.insert(Utf8(listed[i]->fileName));
  // Later checks tell kept and lost files apart by name alone, so the kept name must not occur
  // among the lost ones.
  ASSERT_EQ(lost.count(kept), 0u);
  size_t cutOff = 0;
  // Counts over the whole store, not just the rows, because the number in the import message
  // covers files that the list does not show at the moment.
  for (RecoverFileInfo* file : ScanResultStore::GetInstance()->GetAllFiles())
    cutOff += file->fileIndex >= cut;

  const std::string resultFile = work_ + "/scan.KZT";
  auto typeName = [&](uibase::test::UiDriver& d) {
    if (uibase::CControlUI* name = d.Find(u"editName"))
      name->SetText(base::UTF8ToUTF16(resultFile));
  };
  EXPECT_EQ(AnswerBoxes([&] { driver().Click(u"btnSaveScanResultButton"); }, u"btnOk", typeName),
            u"导出数据成功!");
  // Cut short (with a part of the next content).
  const std::string cache = RestoreFileUtil::GetInstance()->GetFilePath().value();
  // Done after the export and before the import. The extra 100 bytes leave the beginning of a
  // later content in the file, so a check of where a content starts would not be enough; its end
  // has to be inside as well.
  fs::resize_file(cache, static_cast<uintmax_t>(cut + 100));

  driver().Click(u"btnHome");
  Settle();
  EXPECT_EQ(AnswerBoxes([&] { driver().Click(u"btnLoadPrevScanButton"); }, u"btnOk", typeName),
            u"导入数据完成!其中" + base::NumberToString16(cutOff) +
                u"个文件的数据不在数据文件中，这些文件无法预览和恢复。");
  Settle();
  // The files without data stay in the list; the import may drop their contents but not their
  // entries.
  EXPECT_EQ(Found(), n);
  size_t withContent = 0;
  for (RecoverFileInfo* file : ScanResultStore::GetInstance()->GetAllFiles()) {
    if (file->fileIndex == RecoverFileInfo::kNoFileIndex)
      continue;
    ++withContent;
    // What still has a place in the data file must start before the cut, and none of the lost
    // names may have kept one.
    EXPECT_LT(file->fileIndex, cut) << Utf8(file->fileName);
    EXPECT_EQ(lost.count(Utf8(file->fileName)), 0u) << Utf8(file->fileName);
  }
  EXPECT_GE(withContent, 1u);
  EXPECT_TRUE(Find(u"btnRestoreFiles")->IsEnabled());

  // The preview of a lost file says that its content is not available, and why.
  base::string16 shown;
  // Takes the first lost name in the order of the set; any of them would do, since all lie behind
  // the cut.
  AnswerBoxes([&] { ClickInRow(base::UTF8ToUTF16(*lost.begin()), u"filePreview"); }, u"btnClose2",
              [&](uibase::test::UiDriver& preview) {
                // The callback may see windows without this label. The two labels are joined with
                // a blank, which is the blank in the expected text below.
                if (uibase::CControlUI* reason = preview.Find(u"labNoContentReason"))
                  shown = preview.Find(u"labNoContent")->GetText() + u" " + reason->GetText();
                Shot("preview_lost_file", preview.hwnd());
              });
  EXPECT_EQ(shown, base::string16(u"文件数据不可用 原因：") +
                       ContentErrorText(ContentError::kNotInDataFile));

  // The kept one is restored, the others refused with their reason.
  TickRow(base::UTF8ToUTF16(kept));
  for (const std::string& name : lost)
    TickRow(base::UTF8ToUTF16(name));
  // Ticked with its files, their folder counts as restored (nothing to write).
  size_t refused = 0;
  // Makes sure that the ticks cover the kept file and lost ones only, and counts the files that
  // have to be refused. The count is taken from the store because ticking can reach more entries
  // than the rows clicked.
  for (RecoverFileInfo* file : ScanResultStore::GetInstance()->GetCheckedFiles()) {
    if (file->fileAttributes & RestoreController::kFolderAttribute)
      continue;
    EXPECT_TRUE(Utf8(file->fileName) == kept || lost.count(Utf8(file->fileName)))
        << Utf8(file->fileName);
    refused += Utf8(file->fileName) != kept;
  }
  // Follows from the check on |listed| above: with fewer refusals the plural case of the closing
  // title would not be tried.
  ASSERT_GE(refused, 2u);
  AnswerBoxes([&] { driver().Click(u"btnRestoreFiles"); });
  FinishRestore();
  // A refused file must not leave anything in the folder, not even an empty file under its name.
  EXPECT_EQ(RestoredNames(), std::set<std::string>{kept});
  EXPECT_EQ(Restored(kept), keptBytes);
  RestoreProgressDialog* dialog = RestoreProgressDialog::GetInstance();
  ASSERT_NE(dialog, nullptr);
  uibase::test::UiDriver restore(dialog->GetPaintManager());
  EXPECT_EQ(restore.Find(u"mainTitle")->GetText(),
            u"数据恢复完成," + base::NumberToString16(refused) + u"个文件恢复失败");
  const base::string16 label = restore.Find(u"labFileName")->GetText();
  // Searched for as parts, because the label may hold more than these two texts.
  EXPECT_NE(label.find(u"恢复失败:"), base::string16::npos) << Utf8(label);
  EXPECT_NE(label.find(ContentErrorText(ContentError::kNotInDataFile)), base::string16::npos)
      << Utf8(label);
  Shot("restore_progress_refused_file", dialog->GetHWND());
}

// The path and time trees must be filled from an import as well when the last scan request was a
// deep one. The scan itself is an ordinary one; only its request is changed by hand before going
// home.
TEST_F(ResultWindowTest, FilesImportedAfterADeepScanFillThePathAndTimeTrees) {
  OpenWindow();
  EXPECT_EQ(ScanVolumeD(), u"");
  Settle();
  const size_t n = Found();
  ASSERT_GT(n, 0u);
  const std::string resultFile = work_ + "/scan.KZT";
  auto typeName = [&](uibase::test::UiDriver& d) {
    if (uibase::CControlUI* name = d.Find(u"editName"))
      name->SetText(base::UTF8ToUTF16(resultFile));
  };
  EXPECT_EQ(AnswerBoxes([&] { driver().Click(u"btnSaveScanResultButton"); }, u"btnOk", typeName),
            u"导出数据成功!");
  // The request as a deep scan leaves it; going home does not change it.
  frame()->GetScanParams()->mode = 1;
  driver().Click(u"btnHome");
  Settle();
  EXPECT_EQ(AnswerBoxes([&] { driver().Click(u"btnLoadPrevScanButton"); }, u"btnOk", typeName),
            u"导入数据完成!");
  Settle();
  // Ends the test early when the import is incomplete, as the number in the time tree is compared
  // with |n| below.
  ASSERT_EQ(Found(), n);
  EXPECT_TRUE(Visible(u"optPathFilter"));
  EXPECT_TRUE(Visible(u"optTimeFilter"));
  EXPECT_EQ(Page()->tree(2)->GetItemText(Page()->tree_model()->DateRoot()),
            Count(u"所有时间(%d)", n));
}

TEST_F(ResultWindowTest, GoingHomeEmptiesTheSearchBox) {
  OpenWindow();
  EXPECT_EQ(ScanVolumeD(), u"");
  Settle();
  // At least two files are needed, or the final check could not tell the whole list from the
  // single match of an old search.
  ASSERT_GT(Found(), 1u);
  uibase::CControlUI* search = Find(u"editSearch");
  ASSERT_NE(search, nullptr);
  // A copy of the name; the file object goes when the store is emptied on the way home.
  const base::string16 name = ScanResultStore::GetInstance()->GetAllFiles().front()->fileName;
  search->SetText(name);
  Settle();
  // Proves that the search was really at work before going home; an edit field that was filled but
  // not used would make the test pointless.
  ASSERT_FALSE(ScanResultStore::GetInstance()->GetSearchResults().empty());
  driver().Click(u"btnHome");
  Settle();
  EXPECT_EQ(search->GetText(), u"");
  // The next results are shown whole, not searched for the old text.
  EXPECT_EQ(ScanVolumeD(), u"");
  Settle();
  // Were the old text still in force, the list would be narrowed to its matches.
  EXPECT_GT(RowFiles().size(), 1u);
}

TEST_F(ResultWindowTest, ImportIsRefusedWhileAScanRuns) {
  ProfileService::GetInstance()->SetInteger("WizdMode", 0);
  OpenWindow();
  driver().Click(u"RecoverDeletedFileButton");
  SelectRow(0);
  driver().Click(u"btnNext");
  // Has to be set before the click that starts the scan, so that the thread is caught in its first
  // wait and the scan is surely running when the import is tried.
  sleeper_.HoldNextScan();
  ASSERT_TRUE(driver().Click(u"btnNext"));
  ASSERT_TRUE(sleeper_.WaitUntilHeld());
  env_->RunUntilIdle();
  // Standard mode keeps the load button during a scan.
  ASSERT_TRUE(Visible(u"btnLoadPrevScanButton"));
  EXPECT_EQ(AnswerBoxes([&] { driver().Click(u"btnLoadPrevScanButton"); }),
            u"正在扫描，请先停止扫描再导入数据。");
  sleeper_.Release();
  // The thread must have ended before the loop runs, so that everything it sent is handled in the
  // next line and nothing of the scan is left for the tear-down. A box shown at the scan's end is
  // answered there and its text is of no interest.
  controller_->GetScanController()->WaitForThread();
  AnswerBoxes([&] { env_->RunUntilIdle(); });
}

TEST_F(ResultWindowTest, GoingHomeDuringAScanEmptiesThePageAndDropsTheFilesStillToCome) {
  OpenWindow();
  SelectRow(3);
  driver().Click(u"btnNext");
  driver().Click(u"btnNext");
  // The scan is held before its fourth file.
  sleeper_.HoldAt(ScanController::kFileFoundWait, 4);
  driver().Click(u"btnStartScan");
  ASSERT_TRUE(sleeper_.WaitUntilHeld());
  env_->RunUntilIdle();
  // Called directly instead of waiting for the timer. It moves the queued files to the page, which
  // leaves the queue empty for the next step.
  Page()->OnDrainTimer();
  EXPECT_EQ(TypeRootText(), u"全部分类(3)");
  EXPECT_EQ(CurSel(driver(), u"ScanTab"), 1);
  // One more waits in the queue when the user goes home.
  AddFoundFile(u"late.doc", u"D:\\");
  // Exactly one: the three scanned files have left the queue, so the file that must be dropped is
  // the one just added.
  ASSERT_EQ(FoundFileQueue::GetInstance()->size(), 1u);

  // The order is the point of the test: the user goes home while the scan thread is still held,
  // and only then is the thread let go to finish. Its remaining files and its end must then bring
  // up no box.
  driver().Click(u"btnHome");
  EXPECT_EQ(AnswerBoxes([&] {
              sleeper_.Release();
              controller_->GetScanController()->WaitForThread();
            }),
            u"");
  Settle();
  // Neither the queued file nor those found after the release may have come through.
  EXPECT_EQ(Found(), 0u);
  EXPECT_EQ(TypeRootText(), u"全部分类(0)");
  EXPECT_TRUE(RowFiles().empty());
  // Page 0 again, where it was 1 during the scan; with the texts and buttons below, this shows the
  // window as it is before a scan.
  EXPECT_EQ(CurSel(driver(), u"ScanTab"), 0);
  EXPECT_EQ(Find(u"ScanTitle")->GetText(), u"已扫描到文件：0个");
  EXPECT_EQ(frame()->GetStep(), VesterlyFrame::kDiskStep);
  EXPECT_FALSE(Visible(u"btnRestoreFiles"));
  EXPECT_TRUE(Visible(u"btnNext"));
}

// The first half sends menu items to the main window and watches the ticks in the store; the
// second half clicks in the type tree and watches the filter. Both start from three files entered
// without a scan.
TEST_F(ResultWindowTest, MenuItemsOfNoOtherOwnerAndTreeClicksReachTheResultPage) {
  OpenWindow();
  AddFoundFile(u"a.jpg", u"D:\\pictures\\");
  AddFoundFile(u"b.doc", u"D:\\docs\\");
  AddFoundFile(u"c.doc", u"D:\\docs\\");
  Settle();
  ASSERT_EQ(RowFiles().size(), 3u);

  struct Step {
    // The steps build on each other. "UnSelect" inverts the ticks: after "NotSelect" it turns 0
    // into 3, and at the end 3 into 0. The unknown item in between must leave the 3 as they are.
    const char16_t* item;
    size_t ticked;
  } steps[] = {
      {u"AllSelected", 3}, {u"NotSelect", 0}, {u"UnSelect", 3},
      {u"NoSuchItem", 3},  {u"UnSelect", 0},
  };
  for (const Step& s : steps) {
    SendMenuItem(frame()->GetHWND(), s.item);
    EXPECT_EQ(Ticked(), s.ticked) << Utf8(s.item);
    EXPECT_EQ(Find(u"BottomStatus")->GetText(), Count(u"已勾选：%d个,合计3个", s.ticked))
        << Utf8(s.item);
  }

  // A click on a type node's label filters the views by it; a tick of a
  // node's box changes no file's tick.
  KUIMulStatusTree* types = Page()->tree(0);
  ASSERT_TRUE(uibase::IsWindowVisible(types->GetHWND()));
  uibase::HTREEITEM node = types->GetChildItem(Page()->tree_model()->TypeRoot());
  // Compares only the beginning of the label, so text that follows the word does not matter. The
  // walk ends with null when no such node exists.
  while (node && types->GetItemText(node).rfind(u"文档", 0) != 0)
    node = types->GetNextSiblingItem(node);
  ASSERT_NE(node, nullptr);
  uibase::WindowSystem* ws = uibase::WindowSystem::Get();
  // The tree is a window with its own coordinates, while the driver clicks in those of the main
  // window, so the difference of the origins is added. With the tree at (110, 250), the window at
  // (100, 50) and a point (20, 30) in the tree, the click goes to (30, 230).
  const uibase::POINT tree = ws->ClientOrigin(types->GetHWND());
  const uibase::POINT window = ws->ClientOrigin(frame()->GetHWND());
  auto at = [&](const uibase::RECT& rc, bool label) {
    // A label is clicked 4 pixels from its left edge, where its text begins; a box is clicked in
    // its middle.
    return uibase::POINT{tree.x - window.x + (label ? rc.left + 4 : (rc.left + rc.right) / 2),
                         tree.y - window.y + (rc.top + rc.bottom) / 2};
  };
  uibase::RECT rc{};
  ASSERT_TRUE(types->GetStateIconRect(node, &rc));
  // The box comes before the label, while no filter is set, so the check that it sets none means
  // something. The last step above left no file ticked, so a tick that spread to files would show
  // too.
  driver().ClickAt(at(rc, false));
  EXPECT_EQ(Ticked(), 0u);
  EXPECT_FALSE(Page()->filter_active());
  ASSERT_TRUE(types->GetLabelRect(node, &rc));
  driver().ClickAt(at(rc, true));
  EXPECT_TRUE(Page()->filter_active());
  std::set<base::string16> shown;
  for (RecoverFileInfo* file : RowFiles())
    shown.insert(file->fileName);
  // Only the two documents remain; the picture is filtered out. A set is enough because the three
  // names differ.
  EXPECT_EQ(shown, (std::set<base::string16>{u"b.doc", u"c.doc"}));
}

}  // namespace
}  // namespace windows_test
