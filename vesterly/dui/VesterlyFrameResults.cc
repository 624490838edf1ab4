// The main window's result commands: restore of the ticked files, saving and
// loading of result files.
#include <utility>
#include <vector>

#include "controller/AbstractRecoverController.h"
#include "dui/DuiMessageBox.h"
#include "dui/PageUtil.h"
#include "dui/RestoreProgressDialog.h"
#include "dui/ScanResultDialogs.h"
#include "dui/SetingDialog.h"
#include "dui/VesterlyFrame.h"
#include "dui/WidgetFactory.h"
#include "Profile/ProfileService.h"
#include "uibase/tab_layout.h"

namespace ui {

namespace {

constexpr char16_t kSetRestoreFolderFirst[] =
    u"您还尚未设置文件恢复路径,请先设置恢复路径,\r\n才能进行数据恢复，是否进行设置?";

}  // namespace

WizardModeResultWidget* VesterlyFrame::ResultPage() {
  return static_cast<WizardModeResultWidget*>(GetWidget(kResultPageId));
}

void VesterlyFrame::SelectScanTab(int item) {
  uibase::CControlUI* control = m_PaintManager.FindControl(u"ScanTab");
  if (auto* tab = control ? static_cast<uibase::CTabLayoutUI*>(control->GetInterface(u"TabLayout"))
                          : nullptr)
    tab->SelectItem(item);
}

void VesterlyFrame::BindResultCommands() {
  BindClick(u"btnRestoreFiles", [this](uibase::TNotifyUI&) { OnRestoreFiles(); });
  BindClick(u"btnSaveScanResultButton", [this](uibase::TNotifyUI&) { OnSaveScanResult(); });
  BindClick(u"btnLoadPrevScanButton", [this](uibase::TNotifyUI&) { OnLoadPrevScan(); });
}

void VesterlyFrame::OnRestoreFiles() {
  // The settings window sets "FristRun" once it has been closed.
  if (ProfileService::GetInstance()->GetInteger("FristRun") == 0) {
    if (DuiMessageBox::Show(m_hWnd, kSetRestoreFolderFirst, 4) == 1)
      SetingDialog::ShowDialog(this);
    return;
  }
  WizardModeResultWidget* page = ResultPage();
  if (!page)
    return;
  std::vector<RecoverFileInfo*> files;
  page->GetCheckedFiles(&files);
  if (files.empty()) {
    ShowMessage(u"请先选择需要恢复的数据");
    return;
  }
  // Refused with a message while an earlier restore still runs.
  RestoreProgressDialog::StartRestore(m_hWnd, std::move(files));
}

void VesterlyFrame::OnSaveScanResult() {
  if (ExportScanResult(m_hWnd))
    ShowMessage(u"导出数据成功!");
}

void VesterlyFrame::OnLoadPrevScan() {
  AbstractRecoverController* controller = Controller();
  const bool scanning = controller && controller->IsScanning();
  // The window moves to the results with the first file; the rest are only
  // stored (an import can hold a great many files).
  bool shown = false;
  const ImportedFileCallback onFile = [this, &shown](PartitionerInfo* volume,
                                                     RecoverFileInfo* file) {
    if (!shown) {
      shown = true;
      OnImportedFile(volume, file);
    } else if (AbstractRecoverController* controller = Controller()) {
      controller->AddFoundFile(volume, file);
    }
  };
  if (ImportScanResult(m_hWnd, onFile, scanning))
    ShowMessage(u"导入数据完成!");
}

void VesterlyFrame::OnImportedFile(PartitionerInfo* volume, RecoverFileInfo* file) {
  ShowImportedResults();
  if (AbstractRecoverController* controller = Controller())
    controller->AddFoundFile(volume, file);
}

void VesterlyFrame::ShowImportedResults() {
  step_ = kResultStep;
  SelectStepTab();
  ApplyButtonSet(kResultSet);
  SelectScanTab(1);
  SetVisible(btnLoadPrevScan_, false);
  SetVisible(btnSaveScanResult_, true);
  SetEnabled(btnSaveScanResult_, false);
  // Imported files are restored like scanned ones; "next" leads nowhere here.
  SetVisible(btnNext_, false);
  SetVisible(btnRestoreFiles_, true);
  SetEnabled(btnRestoreFiles_, true);
}

}  // namespace ui
