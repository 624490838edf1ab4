/*
 * Asks whether to leave the program and returns the answer as the modal result: only btnOk gives
 * kLeave, while closing and cancelling both give kStay.
 */
#include "dui/PromptDialog.h"

#include "dui/PageUtil.h"
#include "Profile/ProfileService.h"

namespace ui {

// static
int32_t PromptDialog::ShowDialog(WindowBase* owner) {
  PromptDialog dialog(owner);
  dialog.Create(owner ? owner->GetHWND() : nullptr, u"PromptDialog",
                uibase::WS_POPUP | uibase::WS_CLIPCHILDREN, uibase::WS_EX_TOOLWINDOW);
  dialog.CenterWindow();
  return static_cast<int32_t>(dialog.ShowModal());
}

void PromptDialog::InitWindow() {
  SetIcon(108);
  BindClick(u"btnClose", [this](uibase::TNotifyUI&) { Close(kStay); });
  BindClick(u"btnCancel", [this](uibase::TNotifyUI&) { Close(kStay); });
  BindClick(u"btnOk", [this](uibase::TNotifyUI&) { Close(kLeave); });
  // The setting is stored at the click itself, so it holds even if the user then chooses to stay.
  // Ticking an empty box stores true.
  BindClick(u"optPrompt", [this](uibase::TNotifyUI&) {
    uibase::COptionUI* box = FindOption(&m_PaintManager, u"optPrompt");
    if (!box)
      return;
    // The click comes before the box changes: it ends up the other way.
    ProfileService::GetInstance()->SetBoolean("ExitPrompt", !box->IsSelected());
  });
}

}  // namespace ui
