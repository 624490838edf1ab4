/*
 * Shows the mode page and ties its six buttons to the ids 100 to 105, which a click passes to the
 * main window's SelectCustomMode.
 */
#include "dui/CustomModeWidget.h"

#include "dui/VesterlyFrame.h"

namespace ui {

void CustomModeWidget::InitWidget() {
  layoutMain_ = paintManager_->FindControl(u"layoutMain");
  if (layoutMain_)
    layoutMain_->SetVisible(true);
  static const struct {
    const char16_t* button;
    int32_t modeId;
  } kModes[] = {
      {u"RecoverDeletedFileButton", 100}, {u"FormatHDButton", 101},
      {u"RecoverUButton", 102},           {u"RecoverRecycleButton", 103},
      {u"PartitionLostButton", 104},      {u"DeepReocverButton", 105},
  };
  for (const auto& mode : kModes) {
    const int32_t id = mode.modeId;
    owner_->BindClick(mode.button, [this, id](uibase::TNotifyUI&) {
      // With an owner of another type the click does nothing.
      if (auto* frame = dynamic_cast<VesterlyFrame*>(owner_))
        frame->SelectCustomMode(id);
    });
  }
}

}  // namespace ui
