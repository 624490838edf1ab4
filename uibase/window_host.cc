/*
 * Keeps a hosted child window in step with its control: a change of window, position or visibility
 * ends in Sync, which runs after the base class has updated the state it reads.
 */
#include "uibase/window_host.h"

namespace uibase {

const char16_t* CWindowHostUI::GetClass() const { return u"WindowHostUI"; }

void* CWindowHostUI::GetInterface(const base::string16& name) {
  if (name == u"WindowHost")
    return this;
  return CControlUI::GetInterface(name);
}

void CWindowHostUI::SetHostedWindow(HWND hwnd) {
  m_hHosted = hwnd;
  Sync();
}

void CWindowHostUI::SetPos(RECT rc, bool bNeedInvalidate) {
  CControlUI::SetPos(rc, bNeedInvalidate);
  Sync();
}

void CWindowHostUI::SetVisible(bool visible) {
  CControlUI::SetVisible(visible);
  Sync();
}

void CWindowHostUI::SetInternVisible(bool visible) {
  CControlUI::SetInternVisible(visible);
  Sync();
}

void CWindowHostUI::Sync() {
  if (!IsWindow(m_hHosted))
    return;
  const bool shows = IsVisible() && !IsRectEmpty(m_rcItem);
  if (shows)
    MoveWindow(m_hHosted, m_rcItem.left, m_rcItem.top, RectWidth(m_rcItem), RectHeight(m_rcItem), 1);
  // ShowWindow runs only on a change, and without activation, so a layout pass does not take the
  // focus.
  if (shows != static_cast<bool>(IsWindowVisible(m_hHosted)))
    ShowWindow(m_hHosted, shows ? SW_SHOWNOACTIVATE : SW_HIDE);
}

}  // namespace uibase
