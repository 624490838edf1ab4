#include "dui/DeepScanPartitonDialog.h"

namespace ui {

int32_t DeepScanPartitonDialog::ShowDialog(const Owner& owner) {
  DeepScanPartitonDialog dialog(owner);
  if (!dialog.Create(owner.window ? owner.window->GetHWND() : nullptr, u"DeepScanPartitonDialog",
                     0x82000000, 0x80))
    return 1;
  dialog.CenterWindow();
  dialog.ShowModal();
  return 1;
}

DeepScanPartitonDialog::DeepScanPartitonDialog(const Owner& owner) : owner_(owner) {}
DeepScanPartitonDialog::~DeepScanPartitonDialog() = default;

void DeepScanPartitonDialog::InitWindow() { BindControlEvents(); }

uibase::LRESULT DeepScanPartitonDialog::HandleCustomMessage(uibase::UINT, uibase::WPARAM,
                                                            uibase::LPARAM,
                                                            uibase::BOOL& bHandled) {
  bHandled = 0;
  return 0;
}

void DeepScanPartitonDialog::BindControlEvents() {}
void DeepScanPartitonDialog::FillDiskList() {}
void DeepScanPartitonDialog::OnBtnNext() {}
void DeepScanPartitonDialog::StartDeepScan() {}
void DeepScanPartitonDialog::CollectDiskVolumes(int32_t) {}

}  // namespace ui
