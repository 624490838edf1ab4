/*
 * Looks up the scan-mode page's controls, preselects one option from the saved setting and reports
 * the selected option as a number. InitWidget must run first, because the click handlers,
 * GetScanMode and LoadLastScanMode all work on the pointers it fills. Controls missing from the
 * layout stay null and are skipped.
 */
#include "dui/WizardModeScanWidget.h"

#include "dui/PageUtil.h"
#include "dui/VesterlyFrame.h"
#include "Profile/ProfileService.h"

namespace ui {

void WizardModeScanWidget::InitWidget() {
  optQuickScan_ = FindOption(paintManager_, u"optQuickScan");
  optDeepScan_ = FindOption(paintManager_, u"optDeepScan");
  optFormatedScan_ = FindOption(paintManager_, u"optFormatedScan");
  selectMask_ = paintManager_->FindControl(u"selectMaskContent");
  errDeleteContent_ = paintManager_->FindControl(u"errDeleteContent");
  deepScanContent_ = paintManager_->FindControl(u"DeepScanContent");
  formatScanContent_ = paintManager_->FindControl(u"FormatScanContent");
  wizdStep_ = paintManager_->FindControl(u"wizdStepScanMode");

  owner_->BindClick(u"optQuickScan", [this](uibase::TNotifyUI&) { MoveMask(errDeleteContent_); });
  owner_->BindClick(u"optDeepScan", [this](uibase::TNotifyUI&) { MoveMask(deepScanContent_); });
  owner_->BindClick(u"optFormatedScan",
                    [this](uibase::TNotifyUI&) { MoveMask(formatScanContent_); });

  auto* frame = dynamic_cast<VesterlyFrame*>(owner_);
  // With no VesterlyFrame as owner the step control is shown too; standard mode alone hides it.
  if (wizdStep_)
    wizdStep_->SetVisible(!frame || frame->GetMode() != VesterlyFrame::kStandardMode);
  LoadLastScanMode();
}

int32_t WizardModeScanWidget::GetScanMode(int32_t* mode) {
  const struct {
    uibase::COptionUI* option;
    int32_t value;
  } options[] = {{optQuickScan_, 0}, {optDeepScan_, 1}, {optFormatedScan_, 2}};
  // When nothing is selected, *mode keeps the caller's value, so check the return value before
  // using it.
  for (const auto& o : options) {
    if (o.option && o.option->IsSelected()) {
      *mode = o.value;
      return 0;
    }
  }
  return -1;
}

void WizardModeScanWidget::LoadLastScanMode() {
  const int last = ProfileService::GetInstance()->GetInteger("LastSelectScanMode");
  // Any setting other than 1 or 2, such as 0 or 7, falls back to the quick scan.
  uibase::COptionUI* option = last == 1 ? optDeepScan_ : last == 2 ? optFormatedScan_
                                                                    : optQuickScan_;
  if (option)
    option->Selected(true, true);
}

void WizardModeScanWidget::MoveMask(uibase::CControlUI* content) {
  if (!content || !optQuickScan_ || !selectMask_)
    return;
  selectMask_->SetVisible(true);
  selectMask_->SetPos(content->GetPos());
  selectMask_->Invalidate();
}

}  // namespace ui
