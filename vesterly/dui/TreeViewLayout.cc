/*
 * Keeps a native child window in step with the layout that hosts it: SetPos moves the window, and
 * both visibility setters show or hide it. A missing window or one without a handle is skipped.
 */
#include "dui/TreeViewLayout.h"

#include "base/strings/string_util.h"
#include "uibase/window_system.h"

namespace ui {

void* TreeViewLayout::GetInterface(const base::string16& name) {
  if (base::EqualsCaseInsensitiveASCII(name, u"TreeViewLayout")) return this;
  return CVerticalLayoutUI::GetInterface(name);
}

void TreeViewLayout::SetPos(uibase::RECT rc, bool bNeedInvalidate) {
  CVerticalLayoutUI::SetPos(rc, bNeedInvalidate);
  // The base class has to place the layout first, because SyncHostedWindow reads the resulting
  // m_rcItem.
  if (hosted_ && IsVisible()) SyncHostedWindow();
}

void TreeViewLayout::SyncHostedWindow() {
  if (!hosted_ || !hosted_->GetHWND()) return;
  uibase::SetWindowPos(hosted_->GetHWND(), nullptr, m_rcItem.left, m_rcItem.top,
                       uibase::RectWidth(m_rcItem), uibase::RectHeight(m_rcItem),
                       uibase::SWP_NOZORDER | uibase::SWP_NOACTIVATE);
}

void TreeViewLayout::ShowHosted(bool visible) {
  if (hosted_ && hosted_->GetHWND())
    uibase::ShowWindow(hosted_->GetHWND(), visible ? uibase::SW_SHOW : uibase::SW_HIDE);
}

void TreeViewLayout::SetVisible(bool visible) {
  CVerticalLayoutUI::SetVisible(visible);
  // Shown only while the layout and all its parents are.
  ShowHosted(IsVisible());
}

void TreeViewLayout::SetInternVisible(bool visible) {
  CVerticalLayoutUI::SetInternVisible(visible);
  // The argument alone does not decide: a layout hidden for another reason keeps its window
  // hidden.
  ShowHosted(IsVisible());
}

}  // namespace ui
