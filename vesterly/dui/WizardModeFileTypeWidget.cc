/*
 * Handles the seven tick boxes of the file-type page and keeps the "all" box in step with the six
 * categories. InitWidget finds the boxes, binds their clicks and ticks them all; the click
 * handlers then adjust the other boxes, and GetFileType reads the result. Both handlers see a box
 * as it was before the click.
 */
#include "dui/WizardModeFileTypeWidget.h"

#include "dui/PageUtil.h"
#include "dui/ScanParams.h"
#include "dui/VesterlyFrame.h"

namespace ui {

namespace {

const char16_t* const kOptionNames[WizardModeFileTypeWidget::kOptionCount] = {
    u"optSelectAllType",  u"optSelectPicture", u"optSelectMusic", u"optSelectDocument",
    u"optSelectVedio",    u"optSelectArchive", u"optSelectOther",
};

}  // namespace

void WizardModeFileTypeWidget::InitWidget() {
  for (int i = 0; i < kOptionCount; ++i)
    options_[i] = FindOption(paintManager_, kOptionNames[i]);
  wizdStep_ = paintManager_->FindControl(u"wizdStepFileType");
  owner_->BindClick(kOptionNames[0], [this](uibase::TNotifyUI&) { OnAllClicked(); });
  for (int i = 1; i < kOptionCount; ++i) {
    owner_->BindClick(kOptionNames[i], [this, i](uibase::TNotifyUI&) {
      OnCategoryClicked(options_[i]);
    });
  }
  ResetSelection();
}

int32_t WizardModeFileTypeWidget::GetFileType(ScanParams* params) {
  for (int i = 0; i < kOptionCount; ++i) {
    // "All" is tested first and wins over the categories. With pictures and music ticked, only
    // type 1 is returned.
    if (options_[i] && options_[i]->IsSelected()) {
      if (params)
        params->fileType = i;
      return 0;
    }
  }
  return -1;
}

void WizardModeFileTypeWidget::ResetSelection() {
  auto* frame = dynamic_cast<VesterlyFrame*>(owner_);
  if (wizdStep_)
    wizdStep_->SetVisible(!frame || frame->GetMode() != VesterlyFrame::kStandardMode);
  for (uibase::COptionUI* option : options_) {
    if (option)
      option->Selected(true, true);
  }
}

void WizardModeFileTypeWidget::OnAllClicked() {
  // The click comes before the box changes: its new state is the opposite.
  if (!options_[0])
    return;
  const bool ticked = !options_[0]->IsSelected();
  for (int i = 1; i < kOptionCount; ++i) {
    if (options_[i])
      options_[i]->Selected(ticked, true);
  }
}

void WizardModeFileTypeWidget::OnCategoryClicked(uibase::COptionUI* option) {
  if (!option || !options_[0])
    return;
  // Still ticked means the click is about to untick it, so "all" no longer holds.
  if (option->IsSelected()) {
    options_[0]->Selected(false, true);
    return;
  }
  bool othersTicked = true;
  for (int i = 1; i < kOptionCount; ++i) {
    // The clicked box still reads as unticked and is left out, and missing boxes do not count
    // against "all".
    if (options_[i] && options_[i] != option && !options_[i]->IsSelected())
      othersTicked = false;
  }
  options_[0]->Selected(othersTicked, true);
}

}  // namespace ui
