/*
 * Runs the page that shows a scan's progress and the files it finds. InitWidget looks up the
 * controls, creates the tree windows for type, path and date, and binds the clicks. A scan is then
 * reported through OnScanStarted, UpdateScanProgress, ShowFirstResult and OnScanFinished, and
 * ResetResult takes the page back to its starting state. The scan itself belongs to the
 * controller, reached through the owner as a ResultPageHost, so pausing and stopping are only
 * passed on. A layout may lack a control, which is why the pointers are tested before use.
 */
#include "dui/WizardModeResultWidget.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "base/logging.h"
#include "base/strings/utf_string_conversions.h"
#include "controller/AbstractRecoverController.h"
#include "dui/DisplayListUI.h"
#include "dui/DuiMessageBox.h"
#include "dui/ResultTreeModel.h"
#include "dui/SearchEdit.h"
#include "dui/ThumbCellRegistry.h"
#include "dui/ThumbViewTileLayout.h"
#include "dui/TreeViewLayout.h"
#include "dui/WindowBase.h"
#include "model/PartitionerManager.h"
#include "model/VolumeFileSystemName.h"
#include "uibase/button.h"
#include "uibase/dialog_builder.h"
#include "uibase/gif_anim.h"
#include "uibase/label.h"
#include "uibase/menu.h"
#include "uibase/option.h"
#include "uibase/progress.h"
#include "uibase/tab_layout.h"

namespace ui {

namespace {

// |text| without the line breaks that end it.
base::string16 WithoutLineBreak(base::string16 text) {
  while (!text.empty() && (text.back() == u'\r' || text.back() == u'\n'))
    text.pop_back();
  return text;
}

// Where the tree windows are made before their layouts place them.
constexpr uibase::RECT kTreeRect = {1, 78, 221, 543};
constexpr uibase::DWORD kTreeStyle = 0x56000000;
constexpr int kTreeItemHeight = 20;

template <typename T>
T* Find(uibase::CPaintManagerUI* pm, const char16_t* name) {
  // A missing control trips the check in debug builds and otherwise comes back as null. The cast
  // is unchecked, so T must be the class that the layout gives this name.
  uibase::CControlUI* control = pm ? pm->FindControl(name) : nullptr;
  DCHECK(control) << "result page control missing: " << base::UTF16ToUTF8(name);
  return static_cast<T*>(control);
}

void ShowControl(uibase::CControlUI* control, bool show) {
  if (control)
    control->SetVisible(show);
}

// The attribute lets the compiler check the arguments against the format.
base::string16 Format16(const char* format, ...) __attribute__((format(printf, 1, 2)));
base::string16 Format16(const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  // Output beyond 511 bytes is cut off, still with its terminator. The bytes are then read as
  // UTF-8.
  vsnprintf(buffer, sizeof(buffer), format, args);
  va_end(args);
  return base::UTF8ToUTF16(buffer);
}

}  // namespace

WizardModeResultWidget::WizardModeResultWidget(WindowBase* owner,
                                               uibase::CPaintManagerUI* paintManager)
    : BaseWidget(owner, paintManager) {
  thumbDelegate_.ClearTasks();
}

WizardModeResultWidget::~WizardModeResultWidget() {
  // The worker ends (joined) before anything it uses goes.
  thumbDelegate_.Stop();
  // The timers stop before the windows and the model are taken down, so that no tick runs on a
  // page half gone.
  refreshTimer_.Stop();
  drainTimer_.Stop();
  for (auto* menu : {&fileMenu_, &selectMenu_}) {
    // A menu may have closed its own window already, so the handle is tested before it is
    // destroyed.
    if (*menu && uibase::IsWindow((*menu)->GetHWND()))
      uibase::DestroyWindow((*menu)->GetHWND());
  }
  for (TreeViewLayout* layout : {treeLayoutFormat_, treeLayoutPath_, treeLayoutDate_}) {
    // The layouts let go of the tree windows first; they would otherwise keep pointers to windows
    // that end just below.
    if (layout)
      layout->SetHostedWindow(nullptr);
  }
  // The model holds bare pointers to the trees (see the end of CreateTrees), so it goes before
  // them.
  treeModel_.reset();
  for (auto* tree : {formatTree_.get(), pathTree_.get(), dateTree_.get()}) {
    if (tree && tree->GetHWND())
      uibase::DestroyWindow(tree->GetHWND());
  }
}

ResultPageHost* WizardModeResultWidget::Host() const {
  // Null when the owner is no result host. Controller() then gives null too, and the scan buttons
  // reach no controller.
  return dynamic_cast<ResultPageHost*>(owner_);
}

AbstractRecoverController* WizardModeResultWidget::Controller() const {
  ResultPageHost* host = Host();
  return host ? host->GetRecoverController() : nullptr;
}

uibase::COptionUI* WizardModeResultWidget::ItemOption(uibase::CControlUI* item,
                                                      const char16_t* name) const {
  // The search stays inside |item|, because list rows and tiles repeat the same control names and
  // a search of the whole page could find another row's option.
  uibase::CControlUI* c =
      item && paintManager_ ? paintManager_->FindSubControlByName(item, name) : nullptr;
  return c ? static_cast<uibase::COptionUI*>(c->GetInterface(u"Option")) : nullptr;
}

KUIMulStatusTree* WizardModeResultWidget::tree(int index) const {
  // The indexes are the ones that the filter tabs pass to OnFilterTabClick: 0 type, 1 path, 2
  // date.
  switch (index) {
    case 0: return formatTree_.get();
    case 1: return pathTree_.get();
    case 2: return dateTree_.get();
    default: return nullptr;
  }
}

void WizardModeResultWidget::InitWidget() {
  // The controls come first, since the handlers bound next work through the pointers found here.
  FindControls();
  BindControlEvents();
  ApplyViewMode();
}

void WizardModeResultWidget::FindControls() {
  uibase::CPaintManagerUI* pm = paintManager_;
  scanProgressCtl_ = Find<uibase::CContainerUI>(pm, u"scanProgressCtl");
  ShowControl(scanProgressCtl_, false);
  tabScanTab_ = Find<uibase::CTabLayoutUI>(pm, u"ScanTab");
  if (tabScanTab_)
    tabScanTab_->SelectItem(0);
  scanProgress_ = Find<uibase::CProgressUI>(pm, u"scanProgress");
  btnScanCtl_ = Find<uibase::CButtonUI>(pm, u"ScanBtnCtl");
  btnPauseResume_ = Find<uibase::CButtonUI>(pm, u"btnPauseResume");
  ShowControl(btnPauseResume_, true);
  btnStop_ = Find<uibase::CButtonUI>(pm, u"btnStop");
  filterCtl_ = Find<uibase::CContainerUI>(pm, u"filterCtl");
  listCtl_ = Find<uibase::CControlUI>(pm, u"listCtl");
  layListTop_ = Find<uibase::CContainerUI>(pm, u"layListTop");
  listFile_ = Find<DisplayListUI>(pm, u"listFile");
  if (listFile_) {
    // The page itself receives the list's display events, as it does those of the thumbnail tiles
    // below.
    listFile_->SetDisplayEventCbk(this);
    listFile_->SetContextMenuUsed(true);
  }
  listTopLeft_ = Find<uibase::CControlUI>(pm, u"ListTopLeft");
  checkSelectAll_ = Find<uibase::COptionUI>(pm, u"checkSelectAll");
  btnExpSelect_ = Find<uibase::CButtonUI>(pm, u"BtnExpSelect");
  verShowToDeepScan_ = Find<uibase::CContainerUI>(pm, u"ShowToDeepScan");
  ShowControl(verShowToDeepScan_, false);
  optThumbView_ = Find<uibase::COptionUI>(pm, u"optThumbView");
  optListView_ = Find<uibase::COptionUI>(pm, u"optListView");
  fileThumbLayoutView_ = Find<uibase::CContainerUI>(pm, u"fileThumbViewLayout");
  ShowControl(fileThumbLayoutView_, false);
  fileThumbTile_ = Find<ThumbViewTileLayout>(pm, u"fileThumbTile");
  if (fileThumbTile_)
    fileThumbTile_->SetDisplayEventCbk(this);
  labBottomTips_ = Find<uibase::CLabelUI>(pm, u"labBottomTips");
  ShowControl(labBottomTips_, true);
  // Needs filterCtl_, found above, and runs before the lookups that follow so that they can also
  // find controls it adds to the page.
  CreateTrees();
  pathTreeTab_ = Find<uibase::CTabLayoutUI>(pm, u"PathTreeTab");
  if (pathTreeTab_)
    pathTreeTab_->SelectItem(0);
  scanDiskInfo_ = Find<uibase::CLabelUI>(pm, u"ScanDiskInfo");
  scanGifAnim_ = Find<uibase::CGifAnimUI>(pm, u"searchGif");
  if (scanGifAnim_)
    scanGifAnim_->StopGif();
  optTypeFilter_ = Find<uibase::COptionUI>(pm, u"optTypeFilter");
  optPathFilter_ = Find<uibase::COptionUI>(pm, u"optPathFilter");
  optTimeFilter_ = Find<uibase::COptionUI>(pm, u"optTimeFilter");
  ShowControl(optPathFilter_, true);
  ShowControl(optTimeFilter_, true);
  // Matches the tab chosen above: the page opens on the type tree.
  SelectOption(u"optTypeFilter");

  searchEditHor_ = Find<uibase::CContainerUI>(pm, u"searchEditHor");
  uibase::CDialogBuilder builder;
  uibase::CControlUI* searchRoot = builder.Create(u"SearchEdit.xml", nullptr, owner_, nullptr);
  searchEdit_ = SearchEdit::FromLayout(searchRoot);
  if (searchEdit_)
    searchEdit_->SetSearchNotify(this);
  if (searchRoot && searchEditHor_)
    searchEditHor_->Add(searchRoot);
  else
    delete searchRoot;
}

void WizardModeResultWidget::CreateTrees() {
  // Added before the loop below, whose lookups search filterCtl_ for the tree layouts. The
  // container takes the new control over; without one it is deleted here.
  if (uibase::CControlUI* tabs = CreateFromXml(u"PathListTreeItem.xml")) {
    if (filterCtl_)
      filterCtl_->Add(tabs);
    else
      delete tabs;
  }
  uibase::CImageList* images = LoadTreeImageList();
  treeModel_ = std::make_unique<ResultTreeModel>();
  // The table holds the addresses of the members to fill, so that one loop sets up the three trees
  // alike. They share one image list.
  struct TreeSpec {
    std::unique_ptr<KUITraversableTreeCtrl<KUIMulStatusTree>>* tree;
    const char16_t* name;
    const char16_t* layoutName;
    TreeViewLayout** layout;
  } specs[] = {
      {&formatTree_, u"TreeFormat", u"layoutTreeViewFormat", &treeLayoutFormat_},
      {&pathTree_, u"TreePath", u"layoutTreeViewPath", &treeLayoutPath_},
      {&dateTree_, u"TreeDatetime", u"layoutTreeViewDateTime", &treeLayoutDate_},
  };
  uibase::HWND parent = owner_ ? owner_->GetHWND() : nullptr;
  for (const TreeSpec& spec : specs) {
    auto tree = std::make_unique<KUITraversableTreeCtrl<KUIMulStatusTree>>();
    // Without a parent window the tree gets no window of its own, but the object is still made, so
    // the model below always receives one.
    if (parent)
      tree->CreateChild(parent, kTreeRect, kTreeStyle);
    tree->SetTreeName(spec.name);
    tree->SetImageList(images);
    tree->SetItemHeight(kTreeItemHeight);
    // Hidden until a layout takes it over: at kTreeRect it would lie over other parts of the page.
    if (tree->GetHWND())
      tree->ShowWindow(false, false);
    uibase::CControlUI* layout =
        paintManager_ && filterCtl_
            ? paintManager_->FindSubControlByName(filterCtl_, spec.layoutName)
            : nullptr;
    *spec.layout = layout ? static_cast<TreeViewLayout*>(layout->GetInterface(u"TreeViewLayout"))
                          : nullptr;
    if (*spec.layout) {
      (*spec.layout)->SetHostedWindow(tree.get());
      // Follows the layout's visibility, so only a tree whose tab is in front shows.
      if (tree->GetHWND())
        tree->ShowWindow((*spec.layout)->IsVisible(), false);
    }
    *spec.tree = std::move(tree);
  }
  // The model is handed bare pointers while the page keeps ownership, which is why the destructor
  // resets the model first.
  treeModel_->InitDateTree(dateTree_.get());
  treeModel_->SetFolderTree(pathTree_.get());
  treeModel_->InitTypeTree(formatTree_.get());
}

void WizardModeResultWidget::BindControlEvents() {
  if (!owner_)
    return;
  WindowBase* w = owner_;
  // Binds a name without any action of the page's own; Notify still passes the click on to the
  // library.
  auto nothing = [](uibase::TNotifyUI&) {};
  w->BindClick(u"ScanBtnCtl", nothing);
  w->BindClick(u"btnPauseResume", [this](uibase::TNotifyUI&) { OnPauseResume(); });
  w->BindClick(u"btnStop", [this](uibase::TNotifyUI&) { OnStopScan(); });
  w->BindClick(u"optTypeFilter", [this](uibase::TNotifyUI&) { OnFilterTabClick(0); });
  w->BindClick(u"optPathFilter", [this](uibase::TNotifyUI&) { OnFilterTabClick(1); });
  w->BindClick(u"optTimeFilter", [this](uibase::TNotifyUI&) { OnFilterTabClick(2); });
  w->BindClick(u"optThumbView", [this](uibase::TNotifyUI&) { OnShowThumbnails(); });
  w->BindClick(u"optListView", [this](uibase::TNotifyUI&) { OnShowList(); });
  w->BindClick(u"btnSearch", nothing);
  w->BindClick(u"filePreview", [this](uibase::TNotifyUI& msg) { OnFilePreviewClick(msg); });
  w->BindClick(u"checkSelectAll", [this](uibase::TNotifyUI&) { OnSelectAllClick(); });
  w->BindClick(u"BtnExpSelect", [this](uibase::TNotifyUI&) { OnSelectMenuButton(); });
  // Rows and tiles repeat these names, so one binding serves them all and the handler needs |msg|
  // to learn which item was clicked.
  w->BindClick(u"optName", [this](uibase::TNotifyUI& msg) { OnItemOptionClick(msg); });
  w->BindClick(u"optSelect", [this](uibase::TNotifyUI& msg) { OnItemOptionClick(msg); });
  w->BindClick(u"labThumb", [this](uibase::TNotifyUI& msg) { OnThumbLabelClick(msg); });
  w->BindClick(u"btnToDeepScan", [this](uibase::TNotifyUI&) { OnToDeepScan(); });
  // The same handler serves the "menu" notification from a tile, from a file name and from the
  // list itself.
  for (const char16_t* name : {u"labThumb", u"optName", u"listFile"})
    w->BindEvent(u"menu", name, [this](uibase::TNotifyUI& msg) { OnItemMenu(msg); });
}

void WizardModeResultWidget::SelectOption(const char16_t* name) {
  if (auto* option = Find<uibase::COptionUI>(paintManager_, name))
    option->Selected(true, true);
}

void WizardModeResultWidget::OnScanStarted() {
  // Lets the next ShowFirstResult switch from the scanning view to the results.
  firstResultShown_ = false;
  if (tabScanTab_)
    tabScanTab_->SelectItem(0);
  ShowControl(scanProgressCtl_, true);
  // Blank: nothing of an earlier scan, no time left known yet.
  UpdateScanProgress(0, -1);
  if (scanGifAnim_)
    scanGifAnim_->PlayGif();
  // A deep scan fills the type tree only, whether or not it finds files.
  const bool deep = IsDeepScan();
  // Hides the path and date tabs for a deep scan; ResetResult shows them again.
  ShowControl(optPathFilter_, !deep);
  ShowControl(optTimeFilter_, !deep);
  BuildVolumeCaption();
}

void WizardModeResultWidget::BuildVolumeCaption() {
  base::string16 caption;
  if (ResultPageHost* host = Host()) {
    // Builds lines such as "[C:\] NTFS 120.5 GB - 465.8 GB", free space first and total second.
    // Null volumes are passed over.
    for (PartitionerInfo* volume : host->GetChosenVolumes()) {
      if (!volume)
        continue;
      // The disk list's size texts end with a line break: one line per volume.
      caption += u"[" + volume->GetRootPath() + u"] " + VolumeFileSystemName(*volume) + u" " +
                 WithoutLineBreak(volume->GetFreeSizeText()) + u" - " +
                 WithoutLineBreak(volume->GetTotalSizeText()) + u"\r\n";
    }
  }
  if (scanDiskInfo_)
    scanDiskInfo_->SetText(caption);
}

void WizardModeResultWidget::ShowFirstResult() {
  // Switches once per scan. Later calls return here, so they do not pull the user back from
  // another tab.
  if (firstResultShown_)
    return;
  firstResultShown_ = true;
  if (tabScanTab_)
    tabScanTab_->SelectItem(1);
}

void WizardModeResultWidget::UpdateScanProgress(double percent, int32_t seconds) {
  if (!scanProgress_)
    return;
  // The bar cuts the fraction off while the text rounds it: 45.6 sets the bar to 45 and reads
  // "46%". At 99.7 both stop at 99. As for the time, 3725 seconds read "01:02:05".
  scanProgress_->SetValue(static_cast<int>(percent));
  // A negative time left is not known yet.
  const base::string16 time =
      seconds < 0 ? base::string16(u"--:--:--")
                  : Format16("%02i:%02i:%02i", seconds / 3600, (seconds / 60) % 60, seconds % 60);
  // Rounded, but a scan that has not ended never reads 100%.
  const base::string16 percentText =
      Format16("%.0f%%", percent < 100 ? std::min(percent, 99.0) : percent);
  scanProgress_->SetText(u"{f 0}{c #141d14}{b}扫描进度：" + percentText +
                         u"{/b}{/c}{x 220}{c #141d14}预计剩余时间：" + time + u" {/c}{/f}");
}

void WizardModeResultWidget::OnScanFinished() {
  // Puts the flag back to running, so that the pause button is ready for the next scan even if
  // this one ended while paused.
  scanRunning_ = true;
  // A filter shown at the end stays: the views page through its list.
  SetRunningLook(true);
  firstResultShown_ = false;
  refreshTimer_.Stop();
  timersStarted_ = false;
  // The last files may have come after the last refresh.
  UpdateTickStatus();
  if (scanGifAnim_)
    scanGifAnim_->StopGif();
  ShowControl(scanProgressCtl_, false);
  if (scanProgress_)
    scanProgress_->SetValue(0);
  ShowControl(verShowToDeepScan_, true);
  ShowControl(labBottomTips_, false);
}

void WizardModeResultWidget::OnPauseResume() {
  if (AbstractRecoverController* controller = Controller()) {
    // The flag still holds the state before the click: running means that the click asks for a
    // pause. It flips only after the controller has been told.
    if (scanRunning_)
      controller->PauseScan();
    else
      controller->ResumeScan();
  }
  scanRunning_ = !scanRunning_;
  SetRunningLook(scanRunning_);
}

void WizardModeResultWidget::SetRunningLook(bool running) {
  if (btnPauseResume_) {
    // The button shows what a click would do, so a running scan shows the pause picture. Each file
    // is a strip of three images 27 pixels wide: normal, hot and pushed, then disabled.
    const base::string16 file =
        running ? u"file='result\\button_pause.png' " : u"file='result\\button_start.png' ";
    btnPauseResume_->SetAttribute(u"normalimage", file + u"source='0,0,27,27'");
    btnPauseResume_->SetAttribute(u"hotimage", file + u"source='27,0,54,27'");
    btnPauseResume_->SetAttribute(u"pushedimage", file + u"source='27,0,54,27'");
    btnPauseResume_->SetAttribute(u"disabledimage", file + u"source='54,0,81,27'");
    btnPauseResume_->SetAttribute(u"tooltip", running ? u"暂停" : u"继续");
  }
  if (scanGifAnim_) {
    if (running)
      scanGifAnim_->PlayGif();
    else
      scanGifAnim_->PauseGif();
  }
}

void WizardModeResultWidget::OnStopScan() {
  // Only passes the request on. The page's finished look is set by OnScanFinished, not here.
  if (AbstractRecoverController* controller = Controller())
    controller->StopScan();
}

void WizardModeResultWidget::OnToDeepScan() {
  if (DuiMessageBox::Show(owner_ ? owner_->GetHWND() : nullptr, u"您是否要切换到深度扫描?", 4) ==
      1) {
    // Any other answer leaves the page as it is. The page starts no deep scan itself but hands
    // over to the host.
    if (ResultPageHost* host = Host())
      host->GoHome();
  }
}

void WizardModeResultWidget::ResetResult() {
  // The views show every file again: so does the search box.
  if (searchEdit_)
    searchEdit_->Clear();
  if (tabScanTab_)
    tabScanTab_->SelectItem(0);
  ClearViews();
  if (scanDiskInfo_)
    scanDiskInfo_->SetText(u"");
  if (checkSelectAll_)
    checkSelectAll_->Selected(false, true);
  // Emptied after the views, as the files they showed are dropped with the reset.
  if (treeModel_)
    treeModel_->Reset();
  ShowControl(verShowToDeepScan_, false);
  ShowControl(labBottomTips_, true);
  UpdateScanProgress(0, -1);
  // The flags and the tick count go back together with the views, so that no filter or selection
  // of the old files carries over to the next scan.
  filterActive_ = false;
  selectAll_ = false;
  shownTicked_ = 0;
  // The found files go with the page's reset.
  ShowTickStatus(0, 0);
  timersStarted_ = false;
  // Set before ApplyViewMode, which takes no argument and goes by this member.
  viewMode_ = kListMode;
  // The views show the list mode they are now in, behind the scanning view.
  ApplyViewMode();
  // Chosen again so that the scanning view is in front whatever ApplyViewMode has selected.
  if (tabScanTab_)
    tabScanTab_->SelectItem(0);
  // The last scan's thumbnails are dropped; the worker is not waited for (it
  // may be decoding a large picture) and serves the next tiles.
  thumbDelegate_.DropStaleWork();
  firstResultShown_ = false;
  // Flag and button change together; if they differed, the next click would do the opposite of
  // what the button shows.
  scanRunning_ = true;
  SetRunningLook(true);
  if (auto* title = paintManager_ ? paintManager_->FindControl(u"ScanTitle") : nullptr) {
    title->SetAttribute(u"textcolor", u"#FFFFFFFF");
    title->SetText(u"已扫描到文件：0个");
  }
  // An earlier deep scan may have hidden these two tabs in OnScanStarted.
  ShowControl(optPathFilter_, true);
  ShowControl(optTimeFilter_, true);
  // A new scan starts on the type tree, the one tree a deep scan keeps.
  SelectOption(u"optTypeFilter");
  // SelectOption only ticks the option, so the handler bound to its click is called directly as
  // well.
  OnFilterTabClick(0);
  // The registry is a singleton that resetting the page's own members does not touch, so it is
  // emptied separately.
  ThumbCellRegistry::GetInstance()->Clear();
}

}  // namespace ui
