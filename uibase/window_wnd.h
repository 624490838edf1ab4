#ifndef UIBASE_WINDOW_WND_H_
#define UIBASE_WINDOW_WND_H_

#include "base/callback.h"
#include "base/strings/string16.h"
#include "uibase/window_system.h"

namespace base {
class RunLoop;
}

namespace uibase {

enum : UINT { IDOK = 1, IDCANCEL = 2 };

// A C++ object behind a window handle: its HandleMessage gets every message
// of the window, OnFinalMessage the last one (the object may delete itself
// there). ShowModal runs a nested loop (posted tasks, timers and messages of
// every window keep running) with the owner disabled, until the window
// closes; the close code is the result.
class CWindowWnd {
 public:
  CWindowWnd();
  virtual ~CWindowWnd();
  CWindowWnd(const CWindowWnd&) = delete;
  CWindowWnd& operator=(const CWindowWnd&) = delete;

  HWND GetHWND() const { return m_hWnd; }
  operator HWND() const { return m_hWnd; }

  HWND Create(HWND parent, const char16_t* name, DWORD style, DWORD ex_style,
              const RECT& rc);
  HWND Create(HWND parent, const char16_t* name, DWORD style, DWORD ex_style,
              int x = CW_USEDEFAULT, int y = CW_USEDEFAULT, int cx = CW_USEDEFAULT,
              int cy = CW_USEDEFAULT, void* menu = nullptr);
  void ShowWindow(bool show = true, bool take_focus = true);
  UINT ShowModal();
  // Posts WM_CLOSE with the code (the modal result).
  void Close(UINT ret = IDOK);
  void CenterWindow();
  void SetIcon(UINT res);
  void ResizeClient(int cx = -1, int cy = -1);
  LRESULT SendMessage(UINT msg, WPARAM wparam = 0, LPARAM lparam = 0);
  BOOL PostMessage(UINT msg, WPARAM wparam = 0, LPARAM lparam = 0);
  // Runs |task| on the UI loop unless the window is gone by then.
  void PostTask(base::OnceClosure task);
  bool IsModal() const { return m_pModal != nullptr; }

 protected:
  virtual const char16_t* GetWindowClassName() const = 0;
  virtual const char16_t* GetSuperClassName() const { return nullptr; }
  virtual UINT GetClassStyle() const { return 0; }
  virtual LRESULT HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam);
  virtual void OnFinalMessage(HWND hwnd);

  HWND m_hWnd = nullptr;

 private:
  // What a running modal loop needs; it lives on ShowModal's stack, so the
  // object may be deleted by its final message while the loop ends.
  struct ModalState {
    base::RunLoop* loop;
    UINT result;
  };
  LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
  ModalState* m_pModal = nullptr;
};

}  // namespace uibase

#endif  // UIBASE_WINDOW_WND_H_
