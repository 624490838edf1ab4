#ifndef UIBASE_X11_HOST_H_
#define UIBASE_X11_HOST_H_

#include <map>
#include <memory>

#include "uibase/host.h"

namespace uibase {

// The X11 display: one X window per top-level window, each showing its back
// buffer through Cairo; mouse, wheel, keys and X input method text turned
// into messages; titles as UTF-8 _NET_WM_NAME; the close box through
// WM_DELETE_WINDOW; minimise, maximise, moves and resizes through EWMH; DPI
// from Xft.dpi.
class X11Host : public Host {
 public:
  // Null when no display can be opened.
  static std::unique_ptr<X11Host> Open(const char* display_name = nullptr);
  ~X11Host() override;

  void CreateNativeWindow(HWND hwnd, const RECT& rect, bool transient, HWND owner) override;
  void DestroyNativeWindow(HWND hwnd) override;
  void ShowNativeWindow(HWND hwnd, bool visible) override;
  void MoveNativeWindow(HWND hwnd, const RECT& rect) override;
  void SetNativeTitle(HWND hwnd, const std::string& utf8) override;
  void SetNativeIcon(HWND hwnd, cairo_surface_t* icon) override;
  void SetNativeState(HWND hwnd, int show_command) override;
  void ActivateNativeWindow(HWND hwnd) override;
  void SetNativeMinSize(HWND hwnd, SIZE min) override;
  void Present(HWND hwnd, cairo_surface_t* buffer, const RECT& dirty) override;
  void BeginMoveResize(HWND hwnd, int hit, POINT screen) override;
  void SetCursorShape(HWND hwnd, int cursor) override;
  void SetTextCursor(HWND hwnd, const RECT& client_rect) override;
  void GrabPointer(HWND hwnd, bool grab) override;
  RECT GetWorkArea() override;
  POINT GetCursorPos() override;
  double GetDpi() override;
  int GetFd() override;
  bool HasPendingInput() override;
  void PumpInput() override;

 private:
  struct State;
  explicit X11Host(std::unique_ptr<State> state);
  void HandleEvent(void* event);
  std::unique_ptr<State> s_;
};

}  // namespace uibase

#endif  // UIBASE_X11_HOST_H_
