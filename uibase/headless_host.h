#ifndef UIBASE_HEADLESS_HOST_H_
#define UIBASE_HEADLESS_HOST_H_

#include <map>

#include "uibase/host.h"

namespace uibase {

// A display without a screen: windows live only as their back buffers, input
// comes from tests (see test/ui_driver.h) and the window manager's part
// (maximise, moves) is done here directly.
class HeadlessHost : public Host {
 public:
  explicit HeadlessHost(double dpi = 96.0, RECT work_area = RECT{0, 0, 1920, 1080});

  void set_dpi(double dpi) { dpi_ = dpi; }
  void set_cursor_pos(POINT p) { cursor_ = p; }
  int cursor_shape() const { return cursor_shape_; }
  bool IsShown(HWND hwnd) const;

  void CreateNativeWindow(HWND hwnd, const RECT& rect, bool transient, HWND owner) override;
  void DestroyNativeWindow(HWND hwnd) override;
  void ShowNativeWindow(HWND hwnd, bool visible) override;
  void MoveNativeWindow(HWND hwnd, const RECT& rect) override;
  void SetNativeTitle(HWND hwnd, const std::string& utf8) override;
  void SetNativeIcon(HWND hwnd, cairo_surface_t* icon) override;
  void SetNativeState(HWND hwnd, int show_command) override;
  void ActivateNativeWindow(HWND hwnd) override;
  void SetNativeMinSize(HWND hwnd, SIZE min) override;
  // What SetNativeMinSize gave the window.
  SIZE MinSize(HWND hwnd) const;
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
  struct NativeWindow {
    RECT rect;
    RECT restore;
    bool shown = false;
    int state = 1;
    SIZE min;
  };
  std::map<HWND, NativeWindow> windows_;
  double dpi_;
  RECT work_area_;
  POINT cursor_;
  int cursor_shape_ = 0;
};

}  // namespace uibase

#endif  // UIBASE_HEADLESS_HOST_H_
