// The result page's filters (tree nodes and the search box), ticks,
// select-all, the list of ticked files and the menus of a file.

#include "dui/WizardModeResultWidget.h"

#include "Profile/ProfileService.h"
#include "base/strings/string_number_conversions.h"
#include "common/string_util.h"
#include "dui/DisplayListUI.h"
#include "dui/DuiMessageBox.h"
#include "dui/FileInfoPreviewDialog.h"
#include "dui/ResultFilter.h"
#include "dui/ResultTreeModel.h"
#include "dui/RestoreProgressDialog.h"
#include "dui/SetingDialog.h"
#include "dui/ThumbViewTileLayout.h"
#include "dui/WindowBase.h"
#include "model/RecoverFileInfo.h"
#include "model/ScanResultStore.h"
#include "uibase/menu.h"
#include "uibase/option.h"
#include "uibase/tab_layout.h"
#include "uibase/window_system.h"

namespace ui {

namespace {

// Rows, tiles and the file menu's items carry their file's pointer in the tag. A null control or a
// tag of 0 gives null, so callers test the result.
RecoverFileInfo* FileOf(uibase::CControlUI* control) {
  return control ? reinterpret_cast<RecoverFileInfo*>(control->GetTag()) : nullptr;
}

constexpr uibase::DWORD kMenuAlignment = 6;

}  // namespace

void WizardModeResultWidget::OnFilterTabClick(int item) {
  if (pathTreeTab_)
    pathTreeTab_->SelectItem(item);
}

void WizardModeResultWidget::OnTreeItemTicked(TreeItemNotify* record) {
  // A tree's own check boxes tick nodes only.
  delete record;
}

// Item data is a plain integer holding the address of a node's data. The tree's name decides both
// which tree is read and which type the address is cast to, so the two must be changed together.
// The handler owns the record and deletes it.
void WizardModeResultWidget::OnTreeItemClicked(TreeItemNotify* record) {
  if (!record)
    return;
  const base::string16& name = record->treeName;
  auto dataOf = [record](KUIMulStatusTree* tree) {
    // A missing tree gives 0, which the branches below treat as nothing to filter by.
    return tree ? tree->GetItemData(record->item) : 0;
  };
  if (StringCompareNoCase(name, u"TreeFormat") == 0) {
    if (auto data = dataOf(formatTree_.get()))
      FilterByType(reinterpret_cast<const TypeNodeData*>(data));
  } else if (StringCompareNoCase(name, u"TreePath") == 0) {
    if (auto data = dataOf(pathTree_.get()))
      FilterByFolder(reinterpret_cast<const FolderNodeData*>(data));
  } else if (StringCompareNoCase(name, u"TreeDatetime") == 0) {
    if (auto data = dataOf(dateTree_.get()))
      FilterByDate(reinterpret_cast<const DateNodeData*>(data));
  }
  // Deleted last because name refers into the record.
  delete record;
}

// The files of all found files that a tree node stands for, by the rule
// that counted them under it.
template <typename Data>
static std::vector<RecoverFileInfo*> FilesUnder(const Data& node) {
  // The search runs over all files and not over the current results, so a second node click
  // replaces the first filter instead of narrowing it.
  std::vector<RecoverFileInfo*> found;
  result_filter::CollectFiles(ScanResultStore::GetInstance()->GetAllFiles(), node, &found);
  return found;
}

// Puts a node's files where search results are kept and then runs the same steps as a finished
// search. The views are emptied before the list is replaced, because their loaded counts are
// positions in the old list.
void WizardModeResultWidget::ShowFiltered(std::vector<RecoverFileInfo*> files) {
  filterActive_ = true;
  OnSearchStarting();
  ScanResultStore* store = ScanResultStore::GetInstance();
  {
    // The lock covers only the replacement and is released before OnSearchResultsReady reads the
    // list again through ShownFiles.
    base::AutoLock hold(store->GetSearchLock());
    store->GetSearchResults() = std::move(files);
  }
  OnSearchResultsReady();
}

void WizardModeResultWidget::FilterByType(const TypeNodeData* data) {
  if (data)
    ShowFiltered(FilesUnder(*data));
}

void WizardModeResultWidget::FilterByFolder(const FolderNodeData* data) {
  if (data)
    ShowFiltered(FilesUnder(*data));
}

void WizardModeResultWidget::FilterByDate(const DateNodeData* data) {
  if (data)
    ShowFiltered(FilesUnder(*data));
}

void WizardModeResultWidget::OnSearchStarting() { ClearViews(); }

void WizardModeResultWidget::OnSearchResultsReady() {
  // Set before counting and loading, since ShownFiles picks its list by this flag.
  filterActive_ = true;
  CountShownTicked();
  OnRefreshTimer();
}

void WizardModeResultWidget::OnSearchCleared() {
  // With the flag down, ShownFiles returns all files again. The views are then emptied, the ticks
  // recounted and the first page loaded from the full list, without waiting for the next timer
  // tick.
  filterActive_ = false;
  ClearViews();
  CountShownTicked();
  OnRefreshTimer();
}

// Recounts from the store. This is needed whenever the shown list or many ticks change at once;
// single ticks are followed by TickFile, which adjusts the number by one.
void WizardModeResultWidget::CountShownTicked() {
  ScanResultStore* store = ScanResultStore::GetInstance();
  int32_t n = 0;
  for (RecoverFileInfo* file : ShownFiles())
    n += store->IsChecked(file) ? 1 : 0;
  shownTicked_ = n;
}

void WizardModeResultWidget::TickFile(RecoverFileInfo* file, bool ticked) {
  ScanResultStore* store = ScanResultStore::GetInstance();
  // Leaving when the state is already right keeps shownTicked_ exact: ticking a ticked file again
  // would otherwise count it twice.
  if (!file || store->IsChecked(file) == ticked)
    return;
  if (ticked)
    store->CheckFile(file);
  else
    store->UncheckFile(file);
  // Stepping by one relies on the file being among the shown files, as it is when it comes from a
  // row or tile.
  shownTicked_ += ticked ? 1 : -1;
  // A new generation tells SyncViewTicks that the views may be out of step with the store.
  ++tickGeneration_;
}

void WizardModeResultWidget::OnItemOptionClick(uibase::TNotifyUI& msg) {
  auto* option = static_cast<uibase::COptionUI*>(
      msg.pSender ? msg.pSender->GetInterface(u"Option") : nullptr);
  if (!option)
    return;
  // A tile's option holds its file, a row's option lies in the row that does.
  uibase::CControlUI* holder = option;
  // Climbs to the nearest control with a tag, stopping at the list itself or at the top. If no
  // file is found, TickFile does nothing.
  while (holder && !holder->GetTag() && holder != listFile_)
    holder = holder->GetParent();
  // The click is sent before the option changes its state.
  TickFile(FileOf(holder), !option->IsSelected());
  UpdateTickStatus();
}

void WizardModeResultWidget::UpdateTickStatus() {
  const int32_t shown = static_cast<int32_t>(ShownFiles().size());
  // An empty list does not count as fully selected: 5 ticked of 5 shown gives true, 0 of 0 gives
  // false.
  selectAll_ = shown > 0 && shownTicked_ >= shown;
  if (checkSelectAll_ && checkSelectAll_->IsSelected() != selectAll_)
    checkSelectAll_->Selected(selectAll_, true);
  ScanResultStore* store = ScanResultStore::GetInstance();
  // Both numbers come from the store and not from the shown list, unlike the select-all state
  // above.
  ShowTickStatus(store->GetCheckedCount(), store->GetFileCount());
}

void WizardModeResultWidget::ShowTickStatus(size_t ticked, size_t total) {
  if (auto* status = paintManager_ ? paintManager_->FindControl(u"BottomStatus") : nullptr)
    status->SetText(u"已勾选：" + base::NumberToString16(ticked) + u"个,合计" +
                    base::NumberToString16(total) + u"个");
}

void WizardModeResultWidget::OnSelectAllClick() {
  // The click comes before the box changes; the box then follows the ticks.
  SetSelectAll(!selectAll_);
  // SetSelectAll has just brought selectAll_ and the box up to date, but the click still has to
  // flip the box. Setting it to the opposite makes that flip land on the right state: when 5 of 5
  // files become ticked, selectAll_ is true, the box is set to false here and the click turns it
  // to true.
  if (checkSelectAll_)
    checkSelectAll_->Selected(!selectAll_, false);
}

void WizardModeResultWidget::SetSelectAll(bool value) {
  // Only the shown files are passed, so a filter limits what select-all changes.
  ScanResultStore::GetInstance()->SetChecked(ShownFiles(), value);
  ++tickGeneration_;
  // The recount must come before UpdateTickStatus, which compares shownTicked_ with the number of
  // shown files.
  CountShownTicked();
  TickAllInView(value);
  UpdateTickStatus();
}

void WizardModeResultWidget::TickAllInView(bool value) {
  // Rows and tiles both hold shown files: each view follows.
  if (listFile_) {
    // Covers the rows loaded so far; a row added later reads its tick from the store in
    // AddListRow.
    for (int i = 0; i < listFile_->GetCount(); ++i)
      SetRowTicked(i, value);
  }
  if (fileThumbTile_)
    fileThumbTile_->TickAll(value);
}

void WizardModeResultWidget::SetRowTicked(int row, bool value) {
  // A missing list, or a row without this option, is passed over.
  if (uibase::COptionUI* tick = ItemOption(listFile_ ? listFile_->GetItemAt(row) : nullptr,
                                         u"optSelect"))
    tick->Selected(value, true);
}

void WizardModeResultWidget::SyncViewTicks(int32_t viewKind) {
  // Rows and tiles made since show their file's tick already; the others
  // change only when ticks changed since the view was last in line.
  uint64_t& syncedAt = viewKind == 0 ? listSyncedAt_ : thumbSyncedAt_;
  // Each view remembers the generation it last matched. If the list matched at 5 and two ticks in
  // the tiles raised the generation to 7, the next switch to the list goes through its rows once;
  // another switch without new ticks returns here.
  if (syncedAt == tickGeneration_)
    return;
  syncedAt = tickGeneration_;
  ScanResultStore* store = ScanResultStore::GetInstance();
  if (viewKind == 0 && listFile_) {
    for (int i = 0; i < listFile_->GetCount(); ++i) {
      if (RecoverFileInfo* file = FileOf(listFile_->GetItemAt(i)))
        SetRowTicked(i, store->IsChecked(file));
    }
  } else if (viewKind == 1 && fileThumbTile_) {
    for (int i = 0; i < fileThumbTile_->GetCount(); ++i) {
      if (RecoverFileInfo* file = FileOf(fileThumbTile_->GetItemAt(i)))
        fileThumbTile_->SetTileTicked(i, store->IsChecked(file));
    }
  }
}

void WizardModeResultWidget::GetCheckedFiles(std::vector<RecoverFileInfo*>* files) {
  if (!files)
    return;
  // Replaces whatever the caller's vector held with the store's ticked files, whether or not the
  // current filter shows them.
  const auto& ticked = ScanResultStore::GetInstance()->GetCheckedFiles();
  files->assign(ticked.begin(), ticked.end());
}

// The slot owns the menu, so the returned pointer is good only until the next call with the same
// slot. A window still open from the last call is destroyed before its object is replaced; the
// IsWindow test covers one that has closed already.
uibase::CMenuWnd* WizardModeResultWidget::OpenMenu(std::unique_ptr<uibase::CMenuWnd>* slot,
                                                   const char16_t* xml) {
  if (*slot && uibase::IsWindow((*slot)->GetHWND()))
    uibase::DestroyWindow((*slot)->GetHWND());
  *slot = std::make_unique<uibase::CMenuWnd>();
  uibase::POINT pt{};
  uibase::GetCursorPos(&pt);
  (*slot)->Init(nullptr, xml, pt, paintManager_, nullptr, kMenuAlignment);
  return slot->get();
}

void WizardModeResultWidget::OnSelectMenuButton() { OpenMenu(&selectMenu_, u"ListMenu.xml"); }

void WizardModeResultWidget::OnItemMenu(uibase::TNotifyUI& msg) {
  uibase::CControlUI* sender = msg.pSender;
  if (!sender)
    return;
  RecoverFileInfo* file = nullptr;
  const base::string16 name = sender->GetName();
  // In a tile the event comes from the picture or the caption, and AddThumbTile tags both with the
  // file.
  if (name == u"labThumb" || name == u"optName") {
    file = FileOf(sender);
  } else if (sender == listFile_) {
    // The row under the mouse, else the selected one.
    for (int i = 0; i < listFile_->GetCount() && !file; ++i) {
      // Hidden rows are skipped, and the loop ends at the first row that yields a file.
      uibase::CControlUI* row = listFile_->GetItemAt(i);
      if (row && row->IsVisible() && uibase::PtInRect(row->GetPos(), msg.ptMouse))
        file = FileOf(row);
    }
    if (!file && listFile_->GetCurSel() >= 0)
      file = FileOf(listFile_->GetItemAt(listFile_->GetCurSel()));
  }
  if (file)
    ShowFileMenu(file);
}

void WizardModeResultWidget::ShowFileMenu(RecoverFileInfo* file) {
  uibase::CMenuWnd* window = OpenMenu(&fileMenu_, u"ContextMenu.xml");
  if (uibase::CMenuUI* menu = window->GetMenuUI()) {
    uibase::CPaintManagerUI* pm = window->GetPaintManager();
    // The items carry the file to OnMenuCommand, which gets only the clicked element and reads the
    // file back from its tag.
    for (const char16_t* item : {u"menuRestore", u"menuPreview"}) {
      if (uibase::CControlUI* c = pm->FindSubControlByName(menu, item))
        c->SetTag(reinterpret_cast<uibase::UINT_PTR>(file));
    }
  }
}

void WizardModeResultWidget::OnMenuCommand(const base::string16& itemName,
                                           uibase::CControlUI* element) {
  if (StringCompareNoCase(itemName, u"AllSelected") == 0) {
    SetSelectAll(true);
  } else if (StringCompareNoCase(itemName, u"NotSelect") == 0) {
    SetSelectAll(false);
  } else if (StringCompareNoCase(itemName, u"UnSelect") == 0) {
    // Acts on the select-all state and not file by file: with 3 of 5 ticked, selectAll_ is false
    // and all 5 become ticked.
    SetSelectAll(!selectAll_);
  } else if (StringCompareNoCase(itemName, u"menuRestore") == 0) {
    if (RecoverFileInfo* file = FileOf(element))
      RestoreOne(file);
  } else if (StringCompareNoCase(itemName, u"menuPreview") == 0) {
    if (RecoverFileInfo* file = FileOf(element))
      PreviewFile(file);
  }
}

void WizardModeResultWidget::RestoreOne(RecoverFileInfo* file) {
  uibase::HWND parent = owner_ ? owner_->GetHWND() : nullptr;
  // While this setting is 0 no restore starts. The user is offered the settings dialog, and the
  // function returns even after that dialog was shown, so the restore has to be asked for again.
  if (ProfileService::GetInstance()->GetInteger("FristRun") == 0) {
    if (DuiMessageBox::Show(parent,
                            u"您还尚未设置文件恢复路径,请先设置恢复路径,\r\n才能进行数据恢复，是否进行设置?",
                            4) == 1)
      SetingDialog::ShowDialog(owner_);
    return;
  }
  // Refused with a message while another restore runs.
  RestoreProgressDialog::StartRestore(parent, {file});
}

void WizardModeResultWidget::PreviewFile(RecoverFileInfo* file) {
  FileInfoPreviewDialog::ShowDialog(owner_, file);
}

void WizardModeResultWidget::OnThumbLabelClick(uibase::TNotifyUI& msg) {
  if (RecoverFileInfo* file = FileOf(msg.pSender))
    PreviewFile(file);
}

void WizardModeResultWidget::OnFilePreviewClick(uibase::TNotifyUI& msg) {
  uibase::CControlUI* parent = msg.pSender ? msg.pSender->GetParent() : nullptr;
  uibase::CControlUI* row = parent ? parent->GetParent() : nullptr;
  // The row is expected two levels above the clicked control. The class is checked before the tag
  // is read as a file pointer, so a control nested differently is ignored.
  if (!row || base::string16(row->GetClass()) != u"ListContainerElementUI")
    return;
  if (RecoverFileInfo* file = FileOf(row))
    PreviewFile(file);
}

}  // namespace ui
