/*
 * Runs the main window as a small state machine: the mode and the step decide which tab is
 * selected and which buttons are shown. InitWindow finds the controls and restores the stored
 * mode; OnNextStep and OnBack walk through disk, scan mode and file type pages, gathering the scan
 * request in scanParams_ and volumes_. StartScanStep hands that request to the controller, whose
 * events then update the result page, the title and the buttons. GoHome and StartDeepScanStep
 * abandon the running scan before they change the pages, so that its events do not disturb the new
 * state.
 */
#include "dui/VesterlyFrame.h"

#include "app/RecoverApp.h"
#include "base/strings/stringprintf.h"
#include "controller/AbstractRecoverController.h"
#include "dui/CDisplayTreeViewUI.h"
#include "dui/DisplayListUI.h"
#include "dui/DuiMessageBox.h"
#include "dui/FoundFileQueue.h"
#include "dui/IconBar.h"
#include "dui/PageUtil.h"
#include "dui/RestoreProgressDialog.h"
#include "dui/SearchEdit.h"
#include "dui/ThumbBar.h"
#include "dui/ThumbViewTileLayout.h"
#include "dui/TreeViewLayout.h"
#include "dui/WidgetFactory.h"
#include "dui/WizardModeDiskListWidget.h"
#include "dui/WizardModeFileTypeWidget.h"
#include "dui/WizardModeScanWidget.h"
#include "model/PartitionerManager.h"
#include "model/ScanResultStore.h"
#include "Profile/ProfileService.h"
#include "uibase/label.h"
#include "uibase/menu.h"
#include "uibase/tab_layout.h"

namespace ui {

namespace {

constexpr char16_t kTitle[] = u"Tolvane";
constexpr uibase::DWORD kScanTitleColor = 0xFFFFFFFF;

// Null when there is no control of that name or it does not answer to the kind. The kind must name
// the class T, because the cast from the interface pointer is not checked.
template <typename T>
T* FindAs(uibase::CPaintManagerUI& manager, const char16_t* name, const char16_t* kind) {
  uibase::CControlUI* control = manager.FindControl(name);
  return control ? static_cast<T*>(control->GetInterface(kind)) : nullptr;
}

// The pages are looked up by id at each use and may be null; callers test the pointer and
// otherwise go on without the page.
WizardModeDiskListWidget* DiskListPage() {
  return static_cast<WizardModeDiskListWidget*>(GetWidget(kDiskListPageId));
}

WizardModeScanWidget* ScanModePage() {
  return static_cast<WizardModeScanWidget*>(GetWidget(kScanModePageId));
}

WizardModeFileTypeWidget* FileTypePage() {
  return static_cast<WizardModeFileTypeWidget*>(GetWidget(kFileTypePageId));
}

}  // namespace

VesterlyFrame::VesterlyFrame() = default;

VesterlyFrame::~VesterlyFrame() = default;

AbstractRecoverController* VesterlyFrame::Controller() const {
  return RecoverApp::GetInstance()->GetRecoverController();
}

// Clearing the menu pointer after the delete keeps a later use from reaching freed memory.
void VesterlyFrame::OnFinalMessage(uibase::HWND /*hwnd*/) {
  delete appMenu_;
  appMenu_ = nullptr;
  // The restore-progress window lives as long as this window.
  RestoreProgressDialog::DestroyInstance();
}

void VesterlyFrame::InitWindow() {
  // OnSize leaves the maximise and restore buttons alone until this is set.
  initialized_ = true;
  SetIcon(108);
  uibase::SetWindowText(m_hWnd, kTitle);
  tabMain_ = FindAs<uibase::CTabLayoutUI>(m_PaintManager, u"tabWidzardModeMain", u"TabLayout");
  labTitleName_ = FindAs<uibase::CLabelUI>(m_PaintManager, u"labTitleName", u"Label");
  if (labTitleName_)
    labTitleName_->SetText(kTitle);

  btnNext_ = m_PaintManager.FindControl(u"btnNext");
  btnStartScan_ = m_PaintManager.FindControl(u"btnStartScan");
  btnRestoreFiles_ = m_PaintManager.FindControl(u"btnRestoreFiles");
  scanTitle_ = FindAs<uibase::CLabelUI>(m_PaintManager, u"ScanTitle", u"Label");
  bottomStatus_ = FindAs<uibase::CLabelUI>(m_PaintManager, u"BottomStatus", u"Label");
  btnHome_ = m_PaintManager.FindControl(u"btnHome");
  SetVisible(btnHome_, false);
  homeTips_ = m_PaintManager.FindControl(u"homeTips");
  SetVisible(homeTips_, true);
  btnBack_ = m_PaintManager.FindControl(u"btnBack");
  layoutBack_ = m_PaintManager.FindControl(u"layoutBack");
  btnLoadPrevScan_ = m_PaintManager.FindControl(u"btnLoadPrevScanButton");
  SetVisible(btnLoadPrevScan_, true);
  btnSaveScanResult_ = m_PaintManager.FindControl(u"btnSaveScanResultButton");
  SetVisible(btnSaveScanResult_, false);
  SetEnabled(btnSaveScanResult_, false);
  resultTips_ = m_PaintManager.FindControl(u"resultTips");
  SetVisible(resultTips_, false);
  labTextTips1_ = FindAs<uibase::CLabelUI>(m_PaintManager, u"labTextTips1", u"Label");
  btnProMode_ = m_PaintManager.FindControl(u"btnProMode");

  // Any stored value but 0 means wizard mode: no other value has pages.
  mode_ = ProfileService::GetInstance()->GetInteger("WizdMode") == 0 ? kStandardMode
                                                                      : kWizardMode;
  // Standard mode opens on the page of mode buttons, wizard mode directly on the disks.
  step_ = mode_ == kStandardMode ? kCustomStep : kDiskStep;
  UpdateModeTips();
  InitAllWidgets();
  // Created hidden here, so that OnRestoreStarted only has to show it.
  RestoreProgressDialog::CreateHidden(this, Controller());
  BindControlEvents();
  SetScanTitle(0);
  if (bottomStatus_)
    bottomStatus_->SetText(base::StringPrintf(u"已勾选：%d个,合计%d个", 0, 0));
  // UpdateModeTips has already selected this tab, but before InitAllWidgets ran; it is selected
  // again now that the pages are set up.
  SelectStepTab();
}

// Turns the class names of the layout into controls: the pages are tried first, then the program's
// own controls. Null means that the name is not one of them. A new control class needs its exact,
// case-sensitive name here.
uibase::CControlUI* VesterlyFrame::CreateControl(const base::string16& pstrClass) {
  if (BaseWidget* page = CreatePageForClass(pstrClass, this, &m_PaintManager))
    return page;
  if (pstrClass == u"IconBar")
    return new IconBar();
  if (pstrClass == u"DisplayList")
    return new DisplayListUI();
  if (pstrClass == u"ThumbViewTileLayout")
    return new ThumbViewTileLayout();
  if (pstrClass == u"ThumbBar")
    return new ThumbBar();
  if (pstrClass == u"SearchEdit")
    return new SearchEdit();
  if (pstrClass == u"DisplayTreeViewUI")
    return new CDisplayTreeViewUI();
  if (pstrClass == u"TreeViewLayout")
    return new TreeViewLayout();
  return nullptr;
}

// The step values serve as tab indexes too, so the order of the steps and of the tabs must agree.
void VesterlyFrame::SelectStepTab() {
  if (tabMain_ && (mode_ == kStandardMode || mode_ == kWizardMode))
    tabMain_->SelectItem(step_);
}

// Shows the buttons of one of three situations: choosing, ready to start, or results. Callers that
// need a different state for a single button set it after this call, as StartScanStep does for the
// load and save buttons.
void VesterlyFrame::ApplyButtonSet(ButtonSet set) {
  SetVisible(homeTips_, false);
  SetVisible(btnHome_, set == kResultSet);
  SetVisible(resultTips_, set == kResultSet);
  SetVisible(layoutBack_, set != kResultSet);
  SetVisible(btnBack_, set != kResultSet);
  // The result set leaves this button as it is; OnScanStarted hides it once the scan reports its
  // start.
  if (set != kResultSet)
    SetVisible(btnNext_, set == kSelectionSet);
  SetVisible(btnStartScan_, set == kStartSet);
  // The start set does not touch the load button, which keeps the state of the page before.
  if (set == kSelectionSet) {
    SetEnabled(btnLoadPrevScan_, false);
  } else if (set == kResultSet) {
    SetVisible(btnLoadPrevScan_, true);
    SetEnabled(btnLoadPrevScan_, true);
    SetVisible(btnSaveScanResult_, false);
  }
}

// Brings back the look of the mode's first page. The whole group is hidden first and the wizard's
// buttons are shown again afterwards, so the order of these calls matters.
void VesterlyFrame::UpdateModeTips() {
  SetVisible(homeTips_, true);
  for (uibase::CControlUI* c : {btnHome_, resultTips_, layoutBack_, btnBack_, btnStartScan_})
    SetVisible(c, false);
  const bool wizard = mode_ == kWizardMode;
  if (labTextTips1_) {
    labTextTips1_->SetVisible(true);
    labTextTips1_->SetText(wizard ? u"如果您不想使用向导模式，可以切换到"
                                  : u"如果您不想使用标准模式，可以切换到");
  }
  // The button names the mode it leads to, not the current one: in wizard mode it offers standard
  // mode.
  if (btnProMode_)
    btnProMode_->SetText(wizard ? u"标准模式" : u"向导模式");
  SetVisible(btnBack_, wizard);
  SetVisible(btnNext_, wizard);
  SetVisible(btnStartScan_, false);
  SelectStepTab();
}

// The volumes are kept when the user does not pass the disk page again, since CheckDiskSelection
// is what fills them from that page.
void VesterlyFrame::ResetScanRequest(bool keepVolumes) {
  scanParams_.Reset();
  if (!keepVolumes)
    volumes_.clear();
}

// Starts from an empty request, so a disk chosen on an earlier pass does not remain. Returns
// false, with a message, when the page answers -1; the caller then stays on its step.
bool VesterlyFrame::CheckDiskSelection() {
  scanModeSkipped_ = false;
  ResetScanRequest(false);
  WizardModeDiskListWidget* page = DiskListPage();
  if (page && page->GetSelection(&scanParams_, volumes_) == -1) {
    ShowMessage(u"请先选择需要恢复数据的磁盘!");
    return false;
  }
  return true;
}

// Leaves the current page only when its choice is valid. Wizard mode goes from disk to scan mode
// to file type and then scans; standard mode goes from disk to file type and then scans. The
// custom step is not handled here, since SelectCustomMode leads on from it.
void VesterlyFrame::OnNextStep() {
  if (mode_ == kWizardMode) {
    if (step_ == kDiskStep) {
      if (!CheckDiskSelection())
        return;
      ApplyButtonSet(kSelectionSet);
      // Scopes 1 and 2 skip the scan mode page and use mode 0. The flag records the skip, so that
      // OnBack returns from the file types to the disks and not to a page the user never saw.
      if (scanParams_.scope == 1 || scanParams_.scope == 2) {
        step_ = kFileTypeStep;
        scanModeSkipped_ = true;
        if (ScanModePage())
          scanParams_.mode = 0;
      } else {
        step_ = kScanModeStep;
      }
      SelectStepTab();
    } else if (step_ == kScanModeStep) {
      WizardModeScanWidget* page = ScanModePage();
      // The page writes its choice straight into the request; -1 means that nothing is chosen, and
      // the step does not change.
      if (page && page->GetScanMode(&scanParams_.mode) == -1) {
        ShowMessage(u"请先选择数据扫描模式!");
        return;
      }
      ApplyButtonSet(kStartSet);
      step_ = kFileTypeStep;
      SelectStepTab();
    } else if (step_ == kFileTypeStep) {
      WizardModeFileTypeWidget* page = FileTypePage();
      if (page && page->GetFileType(&scanParams_) == -1) {
        ShowMessage(u"请先选择数据扫描格式!");
        return;
      }
      StartScanStep();
    }
  } else if (mode_ == kStandardMode) {
    if (step_ == kDiskStep) {
      if (!CheckDiskSelection())
        return;
      ApplyButtonSet(kSelectionSet);
      step_ = kFileTypeStep;
      // Standard mode clears the file types chosen on an earlier pass each time it enters this
      // page.
      if (WizardModeFileTypeWidget* page = FileTypePage())
        page->ResetSelection();
      SelectStepTab();
    } else if (step_ == kFileTypeStep) {
      WizardModeFileTypeWidget* page = FileTypePage();
      if (page && page->GetFileType(&scanParams_) == -1) {
        ShowMessage(u"请先选择数据扫描格式!");
        return;
      }
      StartScanStep();
    }
  }
}

void VesterlyFrame::StartScanStep() {
  // The controller stops and joins a scan that still runs before it starts
  // this one; events of the old scan are dropped from then on. The new
  // scan's events come through the loop, after the page has moved on.
  AbstractRecoverController* controller = Controller();
  // Cleared before the scan starts, so that failures of an earlier scan do not show up in the
  // message at the end of this one.
  failedVolumes_.clear();
  cacheSpaceShort_ = false;
  // On a refusal the step and the buttons stay as they are, and the user can go back and choose
  // another disk.
  if (controller && !controller->StartScan(volumes_, &scanParams_)) {
    ShowMessage(u"所选磁盘上没有可以扫描的分区，无法开始扫描!");
    return;
  }
  step_ = kResultStep;
  SelectStepTab();
  ApplyButtonSet(kResultSet);
  SelectScanTab(0);
  if (mode_ == kWizardMode) {
    SetVisible(btnLoadPrevScan_, false);
    SetVisible(btnSaveScanResult_, true);
    // The save button is shown but stays disabled until OnScanFinished enables it.
    SetEnabled(btnSaveScanResult_, false);
  }
}

// Goes one step back and discards the request made so far. The step is changed first and the tab
// selected once at the end, for all branches.
void VesterlyFrame::OnBack() {
  // The one way back that ends on the scan mode page keeps the volumes: going on from there does
  // not read the disk page again. The other ways lead to the disk page or before it, where a new
  // selection is made. This has to be worked out before step_ changes.
  const bool keepVolumes =
      mode_ == kWizardMode && step_ == kFileTypeStep && !scanModeSkipped_;
  ResetScanRequest(keepVolumes);
  if (mode_ == kWizardMode) {
    if (step_ == kDiskStep) {
      SetVisible(btnStartScan_, false);
      SetVisible(btnNext_, true);
      SetEnabled(btnLoadPrevScan_, false);
      SetVisible(btnBack_, true);
    } else if (step_ == kScanModeStep || (step_ == kFileTypeStep && scanModeSkipped_)) {
      step_ = kDiskStep;
      SetVisible(btnStartScan_, false);
      SetVisible(btnNext_, true);
      SetVisible(btnBack_, false);
      SetEnabled(btnLoadPrevScan_, true);
      UpdateModeTips();
    } else if (step_ == kFileTypeStep) {
      step_ = kScanModeStep;
      SetVisible(btnStartScan_, false);
      SetVisible(btnNext_, true);
      SetEnabled(btnLoadPrevScan_, false);
    }
  } else if (mode_ == kStandardMode) {
    if (step_ == kDiskStep) {
      step_ = kCustomStep;
      UpdateModeTips();
      SetVisible(btnLoadPrevScan_, true);
      SetEnabled(btnLoadPrevScan_, true);
      SetVisible(btnSaveScanResult_, false);
      SetEnabled(btnSaveScanResult_, false);
    } else if (step_ == kFileTypeStep) {
      step_ = kDiskStep;
    }
  }
  SelectStepTab();
}

void VesterlyFrame::SwitchMode() {
  if (mode_ == kStandardMode) {
    mode_ = kWizardMode;
    step_ = kDiskStep;
    if (WizardModeDiskListWidget* page = DiskListPage())
      page->RefreshForMode();
  } else {
    mode_ = kStandardMode;
    step_ = kCustomStep;
  }
  // InitWindow reads this value at the next start, so the program opens in the mode last used.
  ProfileService::GetInstance()->SetInteger("WizdMode", mode_);
  SelectStepTab();
  UpdateModeTips();
}

// Called for a choice on the custom-mode page. The disk page gets the mode before it is refreshed,
// so that the refresh can take it into account; mode_ itself does not change.
void VesterlyFrame::SelectCustomMode(int32_t modeId) {
  ApplyButtonSet(kSelectionSet);
  step_ = kDiskStep;
  if (WizardModeDiskListWidget* page = DiskListPage()) {
    page->SetRecoverMode(modeId);
    page->RefreshForMode();
  }
  if (tabMain_)
    tabMain_->SelectItem(kDiskStep);
}

void VesterlyFrame::GoHome() {
  // The stopped scan's late events must not reach the pages reset below.
  if (AbstractRecoverController* controller = Controller())
    controller->AbandonScan();
  step_ = mode_ == kWizardMode ? kDiskStep : kCustomStep;
  SelectStepTab();
  // The page was given files of the result store by OnFileFound, so it is reset before the store
  // is cleared at the end.
  if (WizardModeResultWidget* page = ResultPage())
    page->ResetResult();
  // The custom-mode page of standard mode goes on by its mode buttons.
  SetVisible(btnNext_, mode_ == kWizardMode);
  SetVisible(btnStartScan_, false);
  SetVisible(btnRestoreFiles_, false);
  SetVisible(homeTips_, true);
  SetVisible(btnHome_, false);
  SetVisible(resultTips_, false);
  SetVisible(btnLoadPrevScan_, true);
  SetEnabled(btnLoadPrevScan_, true);
  SetVisible(btnSaveScanResult_, false);
  SetEnabled(btnSaveScanResult_, false);
  failedVolumes_.clear();
  cacheSpaceShort_ = false;
  // Files still waiting for the trees belong to the scan that was left.
  FoundFileQueue::GetInstance()->Clear();
  if (ScanResultStore* store = ScanResultStore::GetInstance()) {
    store->Clear();
    store->ClearChecked();
    store->ClearSearchResults();
  }
}

void VesterlyFrame::StartDeepScanStep() {
  // The dialog chose the volumes: a deep scan of them, whatever the mode,
  // goes on to the file types like any other scan.
  ResetScanRequest(true);
  // Has to follow ResetScanRequest, which resets the whole of scanParams_.
  scanParams_.mode = 1;
  // In wizard mode, Back from the file types now leads to the scan mode page and keeps the chosen
  // volumes.
  scanModeSkipped_ = false;
  // Without this, a late end event of the old scan could bring up the restore and save buttons
  // while the user is choosing file types.
  if (AbstractRecoverController* controller = Controller())
    controller->AbandonScan();
  ApplyButtonSet(kStartSet);
  step_ = kFileTypeStep;
  if (WizardModeFileTypeWidget* page = FileTypePage())
    page->ResetSelection();
  SelectStepTab();
}

void VesterlyFrame::ShowBackOnly() {
  SetVisible(btnBack_, true);
  SetVisible(btnNext_, false);
}

void VesterlyFrame::ShowMessage(const base::string16& text) {
  DuiMessageBox::Show(m_hWnd, text, 0);
}

void VesterlyFrame::SetScanTitle(size_t count) {
  if (!scanTitle_)
    return;
  scanTitle_->SetTextColor(kScanTitleColor);
  scanTitle_->SetText(base::StringPrintf(u"已扫描到文件：%d个", static_cast<int>(count)));
}

uibase::LRESULT VesterlyFrame::OnSize(uibase::UINT uMsg, uibase::WPARAM wParam,
                                      uibase::LPARAM lParam, uibase::BOOL& bHandled) {
  // The message is marked as not handled before the base class sees it, which gets the same flag
  // and may change it.
  bHandled = 0;
  uibase::CControlUI* btnMax = m_PaintManager.FindControl(u"btnMax");
  uibase::CControlUI* btnRestore = m_PaintManager.FindControl(u"btnRestore");
  // A window is either maximised or restored, so just one of the two buttons is shown; other
  // sizes, such as minimised, change neither.
  if (initialized_ && btnMax && btnRestore) {
    if (wParam == uibase::SIZE_MAXIMIZED) {
      btnRestore->SetVisible(true);
      btnMax->SetVisible(false);
    } else if (wParam == uibase::SIZE_RESTORED) {
      btnRestore->SetVisible(false);
      btnMax->SetVisible(true);
    }
  }
  return VesterlyBaseWindow::OnSize(uMsg, wParam, lParam, bHandled);
}

void VesterlyFrame::OnScanStarted() {
  step_ = kResultStep;
  if (WizardModeResultWidget* page = ResultPage())
    page->OnScanStarted();
  SetVisible(btnNext_, false);
  SetVisible(btnStartScan_, false);
  SetVisible(btnRestoreFiles_, true);
  // Visible but disabled during the scan; OnScanFinished enables it when there are files.
  SetEnabled(btnRestoreFiles_, false);
}

void VesterlyFrame::OnFileFound(PartitionerInfo* /*volume*/, RecoverFileInfo* file) {
  if (WizardModeResultWidget* page = ResultPage()) {
    page->UpdateResultUI(file);
    page->ShowFirstResult();
  }
  // The count follows the files as they come (imports have no end event).
  if (ScanResultStore* store = ScanResultStore::GetInstance())
    SetScanTitle(store->GetFileCount());
}

void VesterlyFrame::OnScanEvent(int32_t /*value*/) {}

void VesterlyFrame::OnVolumeScanFailed(PartitionerInfo* volume) {
  // The name is stored rather than the volume, so the message at the end does not depend on the
  // pointer.
  if (volume)
    failedVolumes_.push_back(volume->GetName());
}

void VesterlyFrame::OnCacheSpaceShort() {
  // Only noted here; OnScanFinished tells the user, after the other results are in place.
  cacheSpaceShort_ = true;
}

// Ends a scan whether it ran through or was stopped. The buttons and the page are brought up to
// date first and the messages come last, so the user sees the final state behind them.
void VesterlyFrame::OnScanFinished() {
  SetVisible(btnLoadPrevScan_, false);
  SetVisible(btnSaveScanResult_, true);
  SetEnabled(btnSaveScanResult_, true);
  SetVisible(btnNext_, false);
  SetVisible(btnStartScan_, false);
  SetVisible(btnRestoreFiles_, true);
  SetEnabled(btnRestoreFiles_, true);
  WizardModeResultWidget* page = ResultPage();
  if (page)
    page->OnScanFinished();
  ScanResultStore* store = ScanResultStore::GetInstance();
  const size_t count = store ? store->GetFileCount() : 0;
  // Without files the restore button enabled above is disabled again and the title keeps its last
  // count.
  if (count == 0) {
    if (page)
      page->ShowFirstResult();
    SetEnabled(btnRestoreFiles_, false);
  } else {
    SetScanTitle(count);
  }
  if (!failedVolumes_.empty()) {
    base::string16 names;
    // The separator goes before every name but the first: C and D become "C、D".
    for (const base::string16& name : failedVolumes_)
      names += (names.empty() ? u"" : u"、") + name;
    // Emptied before the message is shown, so that another end event cannot report the same
    // volumes twice.
    failedVolumes_.clear();
    // Unreadable volumes take precedence over the hint that nothing was found, which would mislead
    // when the scan could not read a disk.
    ShowMessage(base::StringPrintf(u"无法读取分区 %s，扫描失败", names.c_str()));
  } else if (count == 0) {
    ShowMessage(u"没有扫描到任何丢失数据，你可以试试深度扫描!");
  }
  if (cacheSpaceShort_) {
    cacheSpaceShort_ = false;
    // With no files at all there is nothing the warning could refer to, but the flag is cleared in
    // either case.
    if (count != 0)
      ShowMessage(u"扫描缓存所在磁盘的剩余空间不足，部分文件的数据未能保存，这些文件无法预览和恢复!");
  }
}

void VesterlyFrame::OnScanStopped() {
  // What a stopped scan has found so far can be saved and restored like a full result.
  OnScanFinished();
}

void VesterlyFrame::OnScanProgress(double percent, int32_t remainingSeconds) {
  if (WizardModeResultWidget* page = ResultPage())
    page->UpdateScanProgress(percent, remainingSeconds);
}

void VesterlyFrame::OnRestoreStarted() {
  RestoreProgressDialog::ShowInstance();
}

}  // namespace ui
