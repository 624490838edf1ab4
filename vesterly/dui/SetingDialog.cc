#include "dui/SetingDialog.h"

namespace ui {

int32_t SetingDialog::ShowDialog(uibase::WindowImplBase* owner) {
  SetingDialog dialog(owner);
  if (!dialog.Create(owner ? owner->GetHWND() : nullptr, u"SetingDialog", 0x82000000, 0x80))
    return 1;
  dialog.CenterWindow();
  dialog.ShowModal();
  return 1;
}

SetingDialog::SetingDialog(uibase::WindowImplBase* owner) : owner_(owner) {}
SetingDialog::~SetingDialog() = default;

void SetingDialog::InitWindow() { BindControlEvents(); }

uibase::LRESULT SetingDialog::HandleCustomMessage(uibase::UINT, uibase::WPARAM, uibase::LPARAM,
                                                  uibase::BOOL& bHandled) {
  bHandled = 0;
  return 0;
}

void SetingDialog::BindControlEvents() {}
void SetingDialog::ConfirmAndClose() {}
void SetingDialog::ChooseFolder() {}
void SetingDialog::RestoreDefaultFolder() {}
void SetingDialog::ApplyFolder(const base::string16&) {}

}  // namespace ui
