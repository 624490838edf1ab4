/*
 * Keeps one popup that Show creates when needed and otherwise moves and reuses. Show stores the
 * text and manager, sizes the window to the wrapped text and invalidates it; Proc draws from those
 * stored values, so the manager must outlive any painting.
 */
#include "uibase/tool_tip_window.h"

#include "uibase/paint_manager.h"
#include "uibase/render_engine.h"

namespace uibase {

ToolTipWindow::ToolTipWindow() = default;

ToolTipWindow::~ToolTipWindow() {
  if (IsWindow(m_hWnd))
    DestroyWindow(m_hWnd);
}

void ToolTipWindow::Show(HWND owner, const base::string16& text, POINT screen,
                         CPaintManagerUI* manager) {
  m_sText = text;
  m_pManager = manager;
  const int pad = manager->Scale(6);
  SIZE sz = CRenderEngine::GetTextSize(manager, text, -1, DT_WORDBREAK, manager->Scale(320));
  // Padding goes on both sides: at scale 1, text of 100 by 16 gives 112 by 28. Proc insets by the
  // same amount.
  const int w = sz.cx + 2 * pad, h = sz.cy + 2 * pad;
  const int x = screen.x + manager->Scale(12), y = screen.y + manager->Scale(18);
  if (!IsWindow(m_hWnd)) {
    m_hWnd = CreateWindowEx(WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, u"", WS_POPUP, x, y, w, h, owner,
                            [this](HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
                              return Proc(hwnd, msg, wp, lp);
                            });
  } else {
    MoveWindow(m_hWnd, x, y, w, h, 1);
  }
  InvalidateRect(m_hWnd, nullptr, 0);
  ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
}

void ToolTipWindow::Hide() {
  if (IsWindow(m_hWnd))
    ShowWindow(m_hWnd, SW_HIDE);
}

LRESULT ToolTipWindow::Proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    if (hdc && m_pManager) {
      CRenderEngine::DrawColor(hdc, rc, 0xFFFFFFF0);
      CRenderEngine::DrawRect(hdc, rc, 1, 0xFF9AA0A6);
      const int pad = m_pManager->Scale(6);
      RECT text{rc.left + pad, rc.top + pad, rc.right - pad, rc.bottom - pad};
      CRenderEngine::DrawText(hdc, m_pManager, text, m_sText, 0xFF1F2329, -1, DT_WORDBREAK);
    }
    EndPaint(hwnd, &ps);
    return 0;
  }
  // Also covers destruction from elsewhere: the handle is cleared and the next Show creates a new
  // window.
  if (msg == WM_NCDESTROY)
    m_hWnd = nullptr;
  return DefWindowProc(hwnd, msg, wparam, lparam);
}

}  // namespace uibase
