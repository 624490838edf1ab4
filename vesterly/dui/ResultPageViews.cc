// The result page's views: the found-file queue drained into the trees, the
// list and the tiles filled page by page, and the switch between them.

#include "dui/WizardModeResultWidget.h"

#include "base/strings/utf_string_conversions.h"
#include "common/file_display_format.h"
#include "controller/AbstractRecoverController.h"
#include "dui/DisplayListUI.h"
#include "dui/FoundFileQueue.h"
#include "dui/IconBar.h"
#include "dui/ResultFilter.h"
#include "dui/ResultPaging.h"
#include "dui/ResultTreeModel.h"
#include "dui/ScanParams.h"
#include "dui/ThumbBar.h"
#include "dui/ThumbCellRegistry.h"
#include "dui/ThumbViewTileLayout.h"
#include "dui/WindowBase.h"
#include "model/RecoverFileInfo.h"
#include "model/ScanResultStore.h"
#include "uibase/dialog_builder.h"
#include "uibase/label.h"
#include "uibase/option.h"
#include "uibase/skin_resources.h"
#include "uibase/tab_layout.h"

namespace ui {

namespace {

// SyncViewTicks writes these values as plain 0 and 1, so a change here must be made there too.
constexpr int32_t kListView = 0;
constexpr int32_t kTileView = 1;

}  // namespace

// Queues the file instead of adding it to the trees here; OnDrainTimer does that in batches. A
// null file only makes sure the timers run.
void WizardModeResultWidget::UpdateResultUI(RecoverFileInfo* file) {
  if (file)
    FoundFileQueue::GetInstance()->Push(file);
  StartTimers();
}

void WizardModeResultWidget::StartTimers() {
  // Called for each found file, so the flag keeps running timers from being started over and over.
  if (timersStarted_)
    return;
  refreshTimer_.Start(FROM_HERE, kRefreshPeriod, this, &WizardModeResultWidget::OnRefreshTimer);
  drainTimer_.Start(FROM_HERE, kDrainPeriod, this, &WizardModeResultWidget::OnDrainTimer);
  timersStarted_ = true;
}

void WizardModeResultWidget::OnDrainTimer() {
  FoundFileQueue* queue = FoundFileQueue::GetInstance();
  std::vector<RecoverFileInfo*> batch;
  if (queue->TakeUpTo(&batch)) {
    for (RecoverFileInfo* file : batch)
      AddFileToTrees(file);
    drainedSinceStop_ = true;
  }
  // An empty queue alone does not stop the timer. At least one batch must have been taken, and
  // timersStarted_ must be down; while it is set, more files may still be queued.
  if (queue->empty() && drainedSinceStop_ && !timersStarted_) {
    drainedSinceStop_ = false;
    drainTimer_.Stop();
  }
}

bool WizardModeResultWidget::IsDeepScan() const {
  AbstractRecoverController* controller = Controller();
  ScanParams* params = controller ? controller->GetScanParams() : nullptr;
  // Without a controller or scan parameters the scan counts as not deep.
  return params && params->mode == 1;
}

void WizardModeResultWidget::AddFileToTrees(RecoverFileInfo* file) {
  if (!file || !treeModel_)
    return;
  // An imported file has its folder and times, whatever the last scan was.
  const bool deep = IsDeepScan() && file->dataSource != 1;
  // A deep scan's files are added to the type tree only, so the options for the other two filters
  // are hidden along with them.
  if (optPathFilter_)
    optPathFilter_->SetVisible(!deep);
  if (optTimeFilter_)
    optTimeFilter_->SetVisible(!deep);
  result_filter::AddToTrees(treeModel_.get(), *file, deep);
}

// The loaded counts of both views are positions in the list returned here. Whoever changes
// filterActive_ or the list behind it must also call ClearViews, or paging would go on from a
// position in another list. The result is a reference into the store, not a copy.
const std::vector<RecoverFileInfo*>& WizardModeResultWidget::ShownFiles() const {
  ScanResultStore* store = ScanResultStore::GetInstance();
  return filterActive_ ? store->GetSearchResults() : store->GetAllFiles();
}

int32_t WizardModeResultWidget::PageRows() {
  const int32_t rows =
      listFile_ ? result_paging::RowsForHeight(listFile_->GetPos().bottom - listFile_->GetPos().top)
                : 0;
  // A hidden list (thumbnails shown) has an empty rectangle: the rows it
  // showed last stand for the page.
  if (rows > 0)
    lastPageRows_ = rows;
  // Before the list has ever been measured, one load of tiles, 12, stands for the page.
  return lastPageRows_ > 0 ? lastPageRows_ : result_paging::kTileLoad;
}

void WizardModeResultWidget::OnRefreshTimer() {
  const int32_t rows = PageRows();
  const bool thumbs = optThumbView_ && optThumbView_->IsSelected();
  // The 1 asks for rows only while the view is short of a page, so the timer fills the first
  // screen and leaves the rest to scrolling.
  LoadMoreRows(thumbs ? kTileView : kListView, rows, 1);
  UpdateTickStatus();
}

// Here have counts the items in the view, while loaded counts the source entries already gone
// through. They can differ, because a null entry adds no item but still moves the position on.
void WizardModeResultWidget::LoadMoreRows(int32_t viewKind, int32_t count, int32_t onlyWhenShort) {
  int32_t have = 0, loaded = 0;
  if (viewKind == kListView) {
    have = listFile_ ? listFile_->GetCount() : 0;
    loaded = listLoadedCount_;
  } else if (viewKind == kTileView) {
    have = fileThumbTile_ ? fileThumbTile_->GetCount() : 0;
    loaded = thumbLoadedCount_;
  }
  const std::vector<RecoverFileInfo*>& source = ShownFiles();
  result_paging::PageLoad load;
  // No plan means the view holds enough, and the loaded count stays as it was.
  if (!result_paging::PlanPageLoad(have, loaded, count, onlyWhenShort != 0,
                                   static_cast<int32_t>(source.size()), &load))
    return;
  for (int32_t i = load.begin; i < load.end; ++i) {
    if (source[i])
      AddFileToView(viewKind, source[i]);
  }
  // The position moves to the end of the range even if an item could not be built, so entries are
  // not tried twice. If the source has shrunk, it moves back.
  if (viewKind == kListView)
    listLoadedCount_ = load.end;
  else if (viewKind == kTileView)
    thumbLoadedCount_ = load.end;
}

void WizardModeResultWidget::OnScrollEnd(int32_t viewKind, int32_t pos, int32_t range,
                                         int32_t count) {
  // The 0 loads more even when the view already holds over a page.
  if (result_paging::NeedsMoreAfterScroll(pos, range))
    LoadMoreRows(viewKind, count, 0);
}

void WizardModeResultWidget::OnScrollStep(int32_t viewKind, int32_t pos, int32_t range,
                                          int32_t count) {
  // Rows load as soon as a glide nears the end, not only when it stops.
  OnScrollEnd(viewKind, pos, range, count);
}

void WizardModeResultWidget::AddFileToView(int32_t viewKind, RecoverFileInfo* file) {
  if (viewKind == kListView)
    AddListRow(file);
  else if (viewKind == kTileView)
    AddThumbTile(file);
}

// The caller passes the string that keeps this layout, one for rows and one for tiles, so the skin
// is read again only while that string is empty.
uibase::CControlUI* WizardModeResultWidget::BuildItem(const char* file, std::string* layout) {
  // Each layout is read from the skin once; rows and tiles are built often.
  if (layout->empty() && !uibase::SkinResources::Read(std::string(file), layout))
    layout->clear();
  uibase::CDialogBuilder builder;
  // If the read failed, the builder is given the file name instead, and the next call tries the
  // read again.
  if (layout->empty())
    return builder.Create(base::UTF8ToUTF16(file), nullptr, owner_, paintManager_);
  return builder.CreateFromString(*layout, owner_, paintManager_, nullptr, file);
}

void WizardModeResultWidget::AddListRow(RecoverFileInfo* file) {
  if (!listFile_)
    return;
  uibase::CControlUI* row = BuildItem("ListViewItem.xml", &rowLayout_);
  if (!row)
    return;
  listFile_->Add(row);
  uibase::CPaintManagerUI* pm = paintManager_;
  // The tick comes from the store, so a row loaded after a select-all or a filter change is right
  // from the start.
  if (uibase::COptionUI* tick = ItemOption(row, u"optSelect"))
    tick->Selected(ScanResultStore::GetInstance()->IsChecked(file), true);
  // A part the row layout lacks is left out without stopping the others.
  auto setText = [pm, row](const char16_t* name, const base::string16& text) {
    if (uibase::CControlUI* c = pm->FindSubControlByName(row, name))
      c->SetText(text);
  };
  setText(u"fileName", result_paging::RowDisplayName(file->fileName, file->fileExt));
  setText(u"fileSize", FormatFileSize(file->dataSize));
  setText(u"filePath", file->fileFullPath.empty() ? u"#未知路径#" : file->fileFullPath);
  // Carved files have no time: no date rather than 1601-01-01.
  setText(u"fileLastModifyTime",
          file->changeTime ? FormatFileTime(file->changeTime) : base::string16());
  if (uibase::CControlUI* c = pm->FindSubControlByName(row, u"icoFile")) {
    if (auto* icon = static_cast<IconBar*>(c->GetInterface(u"IconBar")))
      icon->SetIcon(rowIcons_.Get(file->fileExt));
  }
  // Clicks, the context menu, the preview and SyncViewTicks all find the row's file through this
  // tag.
  row->SetTag(reinterpret_cast<uibase::UINT_PTR>(file));
  if (uibase::CControlUI* preview = pm->FindSubControlByName(row, u"filePreview"))
    preview->SetToolTip(u"点击可以预览文件哦~");
}

// The tile appears at once with a waiting text, and the picture is asked for as a separate task
// whose reply comes to OnThumbnailReady.
void WizardModeResultWidget::AddThumbTile(RecoverFileInfo* file) {
  if (!fileThumbTile_)
    return;
  uibase::CControlUI* tile = BuildItem("ThumbViewItem.xml", &tileLayout_);
  if (!tile)
    return;
  fileThumbTile_->Add(tile);
  uibase::CPaintManagerUI* pm = paintManager_;
  const auto tag = reinterpret_cast<uibase::UINT_PTR>(file);
  ThumbBar* cell = nullptr;
  // If the layout has no picture control, the cell stays null and the ticket 0, and the task is
  // still added with these values.
  uint64_t ticket = 0;
  if (uibase::CControlUI* c = pm->FindSubControlByName(tile, u"labThumb")) {
    cell = static_cast<ThumbBar*>(c->GetInterface(u"ThumbBar"));
    c->SetContextMenuUsed(true);
    c->SetAttribute(u"valign", u"vcenter");
    c->SetText(u" 正在生成预览图片...");
    c->SetTag(tag);
    ticket = ThumbCellRegistry::GetInstance()->Add(cell);
  }
  if (uibase::COptionUI* name = ItemOption(tile, u"optName")) {
    name->SetContextMenuUsed(true);
    name->SetText(result_paging::TileCaption(file->fileName));
    // The caption needs its own tag because clicks and menus name it, not the tile, as their
    // sender.
    name->SetTag(tag);
    name->Selected(ScanResultStore::GetInstance()->IsChecked(file), true);
  }
  tile->SetTag(tag);
  // Set before the task is added, so a handler is in place when the reply comes.
  thumbDelegate_.SetReplyHandler([this](ThumbReply& reply) { OnThumbnailReady(reply); });
  thumbDelegate_.AddTask(file, cell, ticket);
}

void WizardModeResultWidget::OnThumbnailReady(ThumbReply& reply) { ApplyThumbReply(reply); }

void WizardModeResultWidget::ClearViews() {
  if (fileThumbTile_)
    fileThumbTile_->RemoveAll();
  if (listFile_)
    listFile_->RemoveAll();
  // The positions must return to 0 together with the items; otherwise the next load would skip the
  // start of the list.
  listLoadedCount_ = thumbLoadedCount_ = 0;
  // The registered picture cells belonged to the tiles just removed.
  ThumbCellRegistry::GetInstance()->Clear();
}

void WizardModeResultWidget::OnShowThumbnails() {
  viewMode_ = kThumbMode;
  ApplyViewMode();
  // Each switch adds up to 12 more tiles, even if some are there already.
  LoadMoreRows(kTileView, result_paging::kTileLoad, 0);
  // New tiles took their ticks from the store; this corrects the older ones, ticked or unticked
  // through the list meanwhile.
  SyncViewTicks(kTileView);
}

void WizardModeResultWidget::OnShowList() {
  viewMode_ = kListMode;
  ApplyViewMode();
  LoadMoreRows(kListView, result_paging::kListSwitchLoad, 0);
  SyncViewTicks(kListView);
}

// Shows one view and hides the other by viewMode_ alone, so callers set that first. Parts missing
// from the layout are skipped.
void WizardModeResultWidget::ApplyViewMode() {
  if (tabScanTab_)
    tabScanTab_->SelectItem(1);
  const bool thumbs = viewMode_ == kThumbMode;
  // OnRefreshTimer chooses the view to fill by this option and not by viewMode_, so the two must
  // stay in step.
  if (thumbs && optThumbView_)
    optThumbView_->Selected(true, true);
  if (layListTop_)
    layListTop_->SetVisible(thumbs);
  if (listFile_) {
    listFile_->SetAttribute(u"header", thumbs ? u"hidden" : u"show");
    listFile_->SetVisible(!thumbs);
  }
  if (!thumbs && optListView_)
    optListView_->Selected(true, true);
  if (fileThumbLayoutView_)
    fileThumbLayoutView_->SetVisible(thumbs);
  if (fileThumbTile_)
    fileThumbTile_->SetVisible(thumbs);
}

}  // namespace ui
