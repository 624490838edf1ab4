/*
 * Runs a window whose controls come from a layout: it builds them on creation, routes messages and
 * answers hit tests. HandleMessage offers a message to its own handler, then to
 * HandleCustomMessage, the paint manager and finally CWindowWnd, and stops at the first that
 * handles it; a handler passes a message on by setting bHandled to 0. Control notifications take
 * another path, from Notify through NotifyPump to LoopDispatch and OnClick. OnCreate has to
 * succeed first, since it attaches the controls and registers the window as notifier and message
 * filter.
 */
#include "uibase/window_impl_base.h"

#include <algorithm>

#include "base/logging.h"
#include "base/strings/utf_string_conversions.h"
#include "uibase/button.h"
#include "uibase/dialog_builder.h"

namespace uibase {

bool CNotifyPump::AddVirtualWnd(const base::string16& name, CNotifyPump* pump) {
  // A name already in use keeps its first pump and gives false. The map holds a plain pointer, so
  // a pump has to be removed before it is destroyed.
  return m_virtualWnds.emplace(name, pump).second;
}

bool CNotifyPump::RemoveVirtualWnd(const base::string16& name) {
  return m_virtualWnds.erase(name) > 0;
}

void CNotifyPump::NotifyPump(TNotifyUI& msg) {
  // The named pump looks the name up again in its own map, so pumps can nest. A name unknown here
  // is dispatched by this pump itself.
  if (!msg.sVirtualWnd.empty()) {
    auto it = m_virtualWnds.find(msg.sVirtualWnd);
    if (it != m_virtualWnds.end()) {
      it->second->NotifyPump(msg);
      return;
    }
  }
  LoopDispatch(msg);
}

WindowImplBase::WindowImplBase() = default;

WindowImplBase::~WindowImplBase() {
  // The paint manager was given this pointer in OnCreate, so both registrations have to go before
  // the object does.
  m_PaintManager.RemoveNotifier(this);
  m_PaintManager.RemoveMessageFilter(this);
}

void WindowImplBase::OnFinalMessage(HWND) {
  m_PaintManager.RemoveNotifier(this);
  m_PaintManager.RemoveMessageFilter(this);
}

void WindowImplBase::Notify(TNotifyUI& msg) { NotifyPump(msg); }

bool WindowImplBase::LoopDispatch(TNotifyUI& msg) {
  if (msg.sType == u"click") {
    OnClick(msg);
    return true;
  }
  return false;
}

void WindowImplBase::OnClick(TNotifyUI& msg) {
  if (!msg.pSender)
    return;
  const base::string16 name = msg.pSender->GetName();
  if (name == u"closebtn")
    Close(IDCANCEL);
  else if (name == u"minbtn")
    SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
  else if (name == u"maxbtn")
    SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  else if (name == u"restorebtn")
    SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
}

// Tells OnNcHitTest whether a point in the caption may drag the window. Null, meaning no control
// at that point, counts as static too.
bool WindowImplBase::IsInStaticControl(CControlUI* control) {
  if (!control)
    return true;
  for (const char16_t* kind : {u"Button", u"Edit", u"List", u"ListContainerElement"}) {
    if (control->GetInterface(kind))
      return false;
  }
  return true;
}

namespace {

// Callback for FindControl: returns the control to accept it and null to reject it. data points to
// a bool, true for the cancel button and false for the default one.
CControlUI* FindMarkedButton(CControlUI* control, void* data) {
  const bool cancel = *static_cast<bool*>(data);
  auto* button = static_cast<CButtonUI*>(control->GetInterface(u"Button"));
  if (button && (cancel ? button->IsCancelButton() : button->IsDefaultButton()))
    return control;
  return nullptr;
}

}  // namespace

// False without a root, without a visible and enabled match, or when Activate gives false; Enter
// is then left unhandled.
bool WindowImplBase::PressKeyButton(bool cancel) {
  CControlUI* root = m_PaintManager.GetRoot();
  if (!root)
    return false;
  CControlUI* button =
      root->FindControl(FindMarkedButton, &cancel, UIFIND_VISIBLE | UIFIND_ENABLED | UIFIND_ME_FIRST);
  return button && button->Activate();
}

LRESULT WindowImplBase::ResponseDefaultKeyEvent(WPARAM wParam) {
  if (wParam == VK_RETURN) {
    // A focused control that wants Return, or a plain button, gets the key itself. An Option is
    // excepted, so Enter on it presses the default button.
    CControlUI* focus = m_PaintManager.GetFocus();
    if (focus && ((focus->GetControlFlags() & UIFLAG_WANTRETURN) ||
                  (focus->GetInterface(u"Button") && !focus->GetInterface(u"Option"))))
      return 0;
    return PressKeyButton(false) ? 1 : 0;
  }
  if (wParam == VK_ESCAPE) {
    // Escape is used up even when there is no cancel button to press.
    PressKeyButton(true);
    return 1;
  }
  return 0;
}

LRESULT WindowImplBase::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM, bool& bHandled) {
  if (uMsg == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
    LRESULT r = ResponseDefaultKeyEvent(wParam);
    bHandled = r != 0;
    return r;
  }
  return 0;
}

CControlUI* WindowImplBase::CreateControl(const base::string16&) { return nullptr; }

base::string16 WindowImplBase::QueryControlText(const base::string16&, const base::string16&) {
  return base::string16();
}

LONG WindowImplBase::GetStyle() { return static_cast<LONG>(GetWindowStyle(m_hWnd)); }

// Clearing bHandled sends the message on to the later stages of HandleMessage, which also replace
// the return value.
LRESULT WindowImplBase::OnClose(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  bHandled = 0;
  return 0;
}

LRESULT WindowImplBase::OnDestroy(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  bHandled = 0;
  return 0;
}

LRESULT WindowImplBase::OnNcActivate(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  bHandled = 0;
  return 1;
}

LRESULT WindowImplBase::OnNcCalcSize(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  bHandled = 0;
  return 0;
}

LRESULT WindowImplBase::OnNcPaint(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  bHandled = 0;
  return 0;
}

LRESULT WindowImplBase::OnNcHitTest(UINT, WPARAM, LPARAM lParam, BOOL& bHandled) {
  bHandled = 1;
  // Hit-test positions come in screen pixels and can be negative on a monitor left of or above the
  // main one.
  POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  ScreenToClient(m_hWnd, &pt);
  RECT client;
  GetClientRect(m_hWnd, &client);
  if (!IsZoomed(m_hWnd)) {
    RECT box = m_PaintManager.GetSizeBox();
    const bool left = pt.x < client.left + box.left, right = pt.x >= client.right - box.right;
    const bool top = pt.y < client.top + box.top, bottom = pt.y >= client.bottom - box.bottom;
    // Corners come before edges because two flags hold there. With a 400 by 300 client and a
    // 4-pixel box, (2,2) gives HTTOPLEFT, (2,100) gives HTLEFT and (396,100) gives HTRIGHT.
    if (top && left)
      return HTTOPLEFT;
    if (top && right)
      return HTTOPRIGHT;
    if (bottom && left)
      return HTBOTTOMLEFT;
    if (bottom && right)
      return HTBOTTOMRIGHT;
    if (top)
      return HTTOP;
    if (bottom)
      return HTBOTTOM;
    if (left)
      return HTLEFT;
    if (right)
      return HTRIGHT;
  }
  RECT caption = m_PaintManager.GetCaptionRect();
  // The caption's left and right are insets from the client edges, while top and bottom are plain
  // y positions: {0,0,100,30} in a 400-wide client covers x 0 to 299 and y 0 to 29.
  if (pt.x >= client.left + caption.left && pt.x < client.right - caption.right &&
      pt.y >= caption.top && pt.y < caption.bottom) {
    // Buttons, edits and lists in the caption have to stay HTCLIENT, or a press would drag the
    // window instead of reaching them.
    CControlUI* control = m_PaintManager.FindControl(pt);
    if (IsInStaticControl(control))
      return HTCAPTION;
  }
  return HTCLIENT;
}

LRESULT WindowImplBase::OnGetMinMaxInfo(UINT, WPARAM, LPARAM lParam, BOOL& bHandled) {
  bHandled = 0;
  auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
  const SIZE min = m_PaintManager.GetMinInfo();
  // A minimum of 0 leaves the limit already in the record.
  if (info && min.cx > 0)
    info->ptMinTrackSize.x = min.cx;
  if (info && min.cy > 0)
    info->ptMinTrackSize.y = min.cy;
  return 0;
}

LRESULT WindowImplBase::OnMouseWheel(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  bHandled = 0;
  return 0;
}

LRESULT WindowImplBase::OnMouseHover(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  bHandled = 0;
  return 0;
}

LRESULT WindowImplBase::OnSize(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  bHandled = 0;
  return 0;
}

LRESULT WindowImplBase::OnChar(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  bHandled = 0;
  return 0;
}

LRESULT WindowImplBase::OnSysCommand(UINT, WPARAM wParam, LPARAM, BOOL& bHandled) {
  // The low four bits are the system's: 0xF063 masks to 0xF060. WM_CLOSE is posted, so closing
  // starts after this message returns.
  if ((wParam & 0xFFF0) == SC_CLOSE) {
    bHandled = 1;
    PostMessage(WM_CLOSE, 0, 0);
    return 0;
  }
  bHandled = 0;
  return 0;
}

LRESULT WindowImplBase::OnCreate(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  bHandled = 1;
  m_PaintManager.Init(m_hWnd, GetManagerName() ? GetManagerName() : base::string16());
  m_PaintManager.AddMessageFilter(this);
  InitResource();
  CDialogBuilder builder;
  // Layout text, when there is any, wins over the skin file.
  const std::string layout = GetLayoutText();
  CControlUI* root = layout.empty()
                         ? builder.Create(GetSkinFile(), nullptr, this, &m_PaintManager)
                         : builder.CreateFromString(layout, this, &m_PaintManager);
  if (!root) {
    LOG(ERROR) << "Window " << base::UTF16ToUTF8(GetWindowClassName())
               << ": its layout could not be built: " << builder.GetLastError();
    // Returning -1 from WM_CREATE makes the system destroy the window, and its creation fails.
    return -1;
  }
  m_PaintManager.AttachDialog(root);
  m_PaintManager.AddNotifier(this);
  SIZE size = m_PaintManager.GetInitSize();
  RECT rc;
  GetWindowRect(m_hWnd, &rc);
  if (!(GetWindowStyle(m_hWnd) & WS_CHILD)) {
    RECT area = GetWorkArea();
    int x = rc.left, y = rc.top;
    // Pulls a top-level window back into the work area: x 1700 with width 400 and a right edge of
    // 1920 becomes 1520. The max keeps the left edge in view when the window is wider than the
    // area.
    if (x + size.cx > area.right)
      x = std::max<int>(area.left, area.right - size.cx);
    if (y + size.cy > area.bottom)
      y = std::max<int>(area.top, area.bottom - size.cy);
    MoveWindow(m_hWnd, x, y, size.cx, size.cy, 1);
  }
  // Runs last, so the control tree and the notifier are in place for it.
  InitWindow();
  return 0;
}

LRESULT WindowImplBase::OnKeyDown(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  bHandled = 0;
  return 0;
}

LRESULT WindowImplBase::OnKillFocus(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  bHandled = 0;
  return 0;
}

LRESULT WindowImplBase::OnSetFocus(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  bHandled = 0;
  return 0;
}

LRESULT WindowImplBase::OnLButtonDown(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  bHandled = 0;
  return 0;
}

LRESULT WindowImplBase::OnLButtonUp(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  bHandled = 0;
  return 0;
}

LRESULT WindowImplBase::OnMouseMove(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  bHandled = 0;
  return 0;
}

LRESULT WindowImplBase::HandleCustomMessage(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  bHandled = 0;
  return 0;
}

LRESULT WindowImplBase::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  LRESULT lRes = 0;
  BOOL bHandled = 1;
  switch (uMsg) {
    case WM_CREATE: lRes = OnCreate(uMsg, wParam, lParam, bHandled); break;
    case WM_CLOSE: lRes = OnClose(uMsg, wParam, lParam, bHandled); break;
    case WM_DESTROY: lRes = OnDestroy(uMsg, wParam, lParam, bHandled); break;
    case WM_NCACTIVATE: lRes = OnNcActivate(uMsg, wParam, lParam, bHandled); break;
    case WM_NCCALCSIZE: lRes = OnNcCalcSize(uMsg, wParam, lParam, bHandled); break;
    case WM_NCPAINT: lRes = OnNcPaint(uMsg, wParam, lParam, bHandled); break;
    case WM_NCHITTEST: lRes = OnNcHitTest(uMsg, wParam, lParam, bHandled); break;
    case WM_GETMINMAXINFO: lRes = OnGetMinMaxInfo(uMsg, wParam, lParam, bHandled); break;
    case WM_MOUSEWHEEL: lRes = OnMouseWheel(uMsg, wParam, lParam, bHandled); break;
    case WM_SIZE: lRes = OnSize(uMsg, wParam, lParam, bHandled); break;
    case WM_CHAR: lRes = OnChar(uMsg, wParam, lParam, bHandled); break;
    case WM_SYSCOMMAND: lRes = OnSysCommand(uMsg, wParam, lParam, bHandled); break;
    case WM_KEYDOWN: lRes = OnKeyDown(uMsg, wParam, lParam, bHandled); break;
    case WM_KILLFOCUS: lRes = OnKillFocus(uMsg, wParam, lParam, bHandled); break;
    case WM_SETFOCUS: lRes = OnSetFocus(uMsg, wParam, lParam, bHandled); break;
    case WM_LBUTTONUP: lRes = OnLButtonUp(uMsg, wParam, lParam, bHandled); break;
    case WM_LBUTTONDOWN: lRes = OnLButtonDown(uMsg, wParam, lParam, bHandled); break;
    case WM_MOUSEMOVE: lRes = OnMouseMove(uMsg, wParam, lParam, bHandled); break;
    case WM_MOUSEHOVER: lRes = OnMouseHover(uMsg, wParam, lParam, bHandled); break;
    default: bHandled = 0; break;
  }
  if (bHandled)
    return lRes;
  lRes = HandleCustomMessage(uMsg, wParam, lParam, bHandled);
  if (bHandled)
    return lRes;
  if (m_PaintManager.MessageHandler(uMsg, wParam, lParam, lRes))
    return lRes;
  return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

}  // namespace uibase
