/*
 * Shows a modal about box and fills its labels from the constants below. ShowDialog creates the
 * window, centers it and blocks in ShowModal; InitWindow looks the controls up by name in the skin
 * and skips a label that isn't there.
 */
#include "dui/AboutDialog.h"

#include "base/strings/stringprintf.h"

namespace ui {

namespace {

constexpr char16_t kProductName[] = u"Tolvane";
constexpr char16_t kVersion[] = u"1.1.0.1";
constexpr char16_t kCopyright[] =
    u"Copyright © Tolvane 项目。保留所有权利。\r\n官方网站：https://tolvane.org";
constexpr char16_t kEmail[] = u"support@tolvane.org";

}  // namespace

// static
int32_t AboutDialog::ShowDialog(WindowBase* owner) {
  // Lives on this stack frame, so the window must be done with it before ShowModal returns.
  AboutDialog dialog(owner);
  dialog.Create(owner ? owner->GetHWND() : nullptr, u"AboutDialog",
                uibase::WS_POPUP | uibase::WS_CLIPCHILDREN, uibase::WS_EX_TOOLWINDOW);
  dialog.CenterWindow();
  dialog.ShowModal();
  return 1;
}

void AboutDialog::InitWindow() {
  SetIcon(108);
  if (uibase::CControlUI* title = m_PaintManager.FindControl(u"lab_centent_title"))
    title->SetText(base::StringPrintf(u"%s V%s", kProductName, kVersion));
  labCopyright_ = m_PaintManager.FindControl(u"labCopyright");
  if (labCopyright_)
    labCopyright_->SetText(kCopyright);
  labEmail_ = m_PaintManager.FindControl(u"labEmail");
  if (labEmail_)
    labEmail_->SetText(base::StringPrintf(u"Email：%s", kEmail));
  BindClick(u"btnClose", [this](uibase::TNotifyUI&) { Close(0); });
}

}  // namespace ui
