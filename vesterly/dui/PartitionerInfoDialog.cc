#include "dui/PartitionerInfoDialog.h"

namespace ui {

int32_t PartitionerInfoDialog::ShowDialog(uibase::WindowImplBase* owner, uint32_t diskIndex,
                                          AbstractRecoverController* controller) {
  PartitionerInfoDialog dialog(owner, diskIndex, controller);
  if (!dialog.Create(owner ? owner->GetHWND() : nullptr, u"PartitionerInfo", 0x82000000, 0x80))
    return 1;
  dialog.CenterWindow();
  dialog.ShowModal();
  return 1;
}

PartitionerInfoDialog::PartitionerInfoDialog(uibase::WindowImplBase* owner, uint32_t diskIndex,
                                             AbstractRecoverController* controller)
    : owner_(owner), diskIndex_(diskIndex), controller_(controller) {}
PartitionerInfoDialog::~PartitionerInfoDialog() = default;

void PartitionerInfoDialog::InitWindow() { BindControlEvents(); }

uibase::LRESULT PartitionerInfoDialog::HandleCustomMessage(uibase::UINT, uibase::WPARAM,
                                                           uibase::LPARAM,
                                                           uibase::BOOL& bHandled) {
  bHandled = 0;
  return 0;
}

void PartitionerInfoDialog::BindControlEvents() {}
void PartitionerInfoDialog::Refresh() {}

}  // namespace ui
