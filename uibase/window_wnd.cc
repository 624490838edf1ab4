/*
 * Binds a C++ object to a window handle. Create hands the window a closure over the object,
 * WM_CREATE stores the handle, and messages then run through WindowProc to the virtual
 * HandleMessage until WM_NCDESTROY clears the handle again. ShowModal keeps its loop state on its
 * own stack; WM_CLOSE writes the result there and WM_NCDESTROY ends the loop.
 */
#include "uibase/window_wnd.h"

#include <algorithm>
#include <memory>

#include "base/message_loop/message_loop.h"
#include "base/run_loop.h"
#include "uibase/message_translator.h"

namespace uibase {

CWindowWnd::CWindowWnd() = default;

CWindowWnd::~CWindowWnd() {
  // A window whose object goes first loses its procedure: nothing calls into
  // the dead object.
  if (IsWindow(m_hWnd)) {
    HWND hwnd = m_hWnd;
    // With the member null, WindowProc sees a mismatch and gives the teardown messages to
    // DefWindowProc, not to virtual methods of a half-destroyed object.
    m_hWnd = nullptr;
    DestroyWindow(hwnd);
  }
}

HWND CWindowWnd::Create(HWND parent, const char16_t* name, DWORD style, DWORD ex_style,
                        const RECT& rc) {
  return Create(parent, name, style, ex_style, rc.left, rc.top, RectWidth(rc), RectHeight(rc));
}

HWND CWindowWnd::Create(HWND parent, const char16_t* name, DWORD style, DWORD ex_style, int x,
                        int y, int cx, int cy, void*) {
  // The handle is known inside the creation messages already.
  HWND created = CreateWindowEx(ex_style, name, style, x, y, cx, cy, parent,
                                [this](HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
                                  return WindowProc(hwnd, msg, wp, lp);
                                });
  if (!created)
    m_hWnd = nullptr;
  // Set by WM_CREATE, so it is null again when the window was destroyed during its own creation.
  return m_hWnd;
}

LRESULT CWindowWnd::WindowProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_CREATE)
    m_hWnd = hwnd;
  // Also taken by messages that come before WM_CREATE.
  if (m_hWnd != hwnd)
    return DefWindowProc(hwnd, msg, wparam, lparam);
  if (msg == WM_CLOSE && m_pModal) {
    // Close(IDCANCEL) posts 2 as wparam, so ShowModal returns 2.
    m_pModal->result = static_cast<UINT>(wparam);
    HWND owner = GetWindowOwner(hwnd);
    if (owner)
      EnableWindow(owner, 1);
  }
  if (msg == WM_NCDESTROY) {
    // The handler runs while m_hWnd is still set, since the default HandleMessage passes it on.
    // OnFinalMessage comes last because it may delete the object; after it only the local |r| is
    // used.
    LRESULT r = HandleMessage(msg, wparam, lparam);
    m_hWnd = nullptr;
    if (m_pModal) {
      m_pModal->loop->Quit();
      m_pModal = nullptr;
    }
    OnFinalMessage(hwnd);
    return r;
  }
  return HandleMessage(msg, wparam, lparam);
}

LRESULT CWindowWnd::HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam) {
  return DefWindowProc(m_hWnd, msg, wparam, lparam);
}

void CWindowWnd::OnFinalMessage(HWND) {}

void CWindowWnd::ShowWindow(bool show, bool take_focus) {
  if (!IsWindow(m_hWnd))
    return;
  uibase::ShowWindow(m_hWnd, show ? (take_focus ? SW_SHOW : SW_SHOWNOACTIVATE) : SW_HIDE);
}

UINT CWindowWnd::ShowModal() {
  if (!IsWindow(m_hWnd))
    return 0;
  std::unique_ptr<base::MessageLoopForUI> own_loop;
  if (!base::MessageLoop::current())
    own_loop = std::make_unique<base::MessageLoopForUI>();
  // Copied because the object, and m_hWnd with it, may be gone once the loop returns.
  HWND hwnd = m_hWnd;
  HWND owner = GetWindowOwner(hwnd);
  if (owner)
    EnableWindow(owner, 0);
  ShowWindow(true);
  base::RunLoop loop;
  ModalState state{&loop, 0};
  ModalState* outer = m_pModal;
  m_pModal = &state;
  if (IsWindow(hwnd))
    loop.Run();
  // Touch the object only while its window lives (its final message may have deleted it).
  if (IsWindow(hwnd))
    m_pModal = outer;
  const UINT result = state.result;
  // Covers windows that went without WM_CLOSE, which would leave the owner disabled.
  if (IsWindow(owner)) {
    EnableWindow(owner, 1);
    SetActiveWindow(owner);
    SetFocus(owner);
  }
  int quit_code;
  if (MessageTranslator::TakeQuit(&quit_code)) {
    // The loop ended on a quit message: the loops outside end too.
    if (IsWindow(hwnd))
      DestroyWindow(hwnd);
    PostQuitMessage(quit_code);
  }
  return result;
}

void CWindowWnd::Close(UINT ret) {
  // Posted, not sent, so a handler can call this and still return before its window closes.
  if (IsWindow(m_hWnd))
    uibase::PostMessage(m_hWnd, WM_CLOSE, ret, 0);
}

void CWindowWnd::CenterWindow() {
  if (!IsWindow(m_hWnd))
    return;
  RECT rc;
  GetWindowRect(m_hWnd, &rc);
  RECT area = GetWorkArea();
  HWND owner = GetWindowOwner(m_hWnd);
  RECT center = area;
  if (owner && IsWindowVisible(owner) && !IsIconic(owner))
    GetWindowRect(owner, &center);
  int x = center.left + (RectWidth(center) - RectWidth(rc)) / 2;
  int y = center.top + (RectHeight(center) - RectHeight(rc)) / 2;
  // Keeps the window in the work area: with an area of 0 to 1920, a width of 800 and x = 1300, x
  // becomes 1120. The left edge wins when the window is wider than the area.
  x = std::max<int>(area.left, std::min<int>(x, area.right - RectWidth(rc)));
  y = std::max<int>(area.top, std::min<int>(y, area.bottom - RectHeight(rc)));
  SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWindowWnd::SetIcon(UINT) {
  // The program's icon comes from the desktop entry on Linux.
}

void CWindowWnd::ResizeClient(int cx, int cy) {
  RECT rc;
  if (!GetWindowRect(m_hWnd, &rc))
    return;
  // A negative size keeps the current one; the numbers are for the whole window rect.
  if (cx < 0)
    cx = RectWidth(rc);
  if (cy < 0)
    cy = RectHeight(rc);
  MoveWindow(m_hWnd, rc.left, rc.top, cx, cy, 1);
}

LRESULT CWindowWnd::SendMessage(UINT msg, WPARAM wparam, LPARAM lparam) {
  return uibase::SendMessage(m_hWnd, msg, wparam, lparam);
}

BOOL CWindowWnd::PostMessage(UINT msg, WPARAM wparam, LPARAM lparam) {
  return uibase::PostMessage(m_hWnd, msg, wparam, lparam);
}

void CWindowWnd::PostTask(base::OnceClosure task) {
  base::MessageLoop* loop = base::MessageLoop::current();
  if (!loop)
    return;
  // The task captures the handle and not the object, which may be deleted before the task runs.
  HWND hwnd = m_hWnd;
  loop->PostTask([hwnd, task = std::move(task)]() mutable {
    if (IsWindow(hwnd))
      task();
  });
}

}  // namespace uibase
