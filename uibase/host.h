#ifndef UIBASE_HOST_H_
#define UIBASE_HOST_H_

#include <string>

#include "uibase/win_types.h"

typedef struct _cairo_surface cairo_surface_t;

namespace uibase {

// What the window system needs of a display: one native window per top-level
// or popup window, showing its back buffer, and input turned into messages
// through WindowSystem::OnInput. The X11 host and the headless host are the
// two implementations.
class Host {
 public:
  virtual ~Host() = default;

  // A native window for a top-level window; |transient| makes a menu or tool
  // tip (no decoration, no focus). Rect in screen pixels.
  virtual void CreateNativeWindow(HWND hwnd, const RECT& rect, bool transient, HWND owner) = 0;
  virtual void DestroyNativeWindow(HWND hwnd) = 0;
  virtual void ShowNativeWindow(HWND hwnd, bool visible) = 0;
  virtual void MoveNativeWindow(HWND hwnd, const RECT& rect) = 0;
  virtual void SetNativeTitle(HWND hwnd, const std::string& utf8) = 0;
  virtual void SetNativeIcon(HWND hwnd, cairo_surface_t* icon) = 0;
  // Minimise, maximise or restore through the window manager.
  virtual void SetNativeState(HWND hwnd, int show_command) = 0;
  virtual void ActivateNativeWindow(HWND hwnd) = 0;
  // The smallest size the window manager lets the user give the window
  // (0 for none).
  virtual void SetNativeMinSize(HWND hwnd, SIZE min) = 0;
  // Copies the dirty part of the back buffer to the screen.
  virtual void Present(HWND hwnd, cairo_surface_t* buffer, const RECT& dirty) = 0;
  // Hands a move (HTCAPTION) or resize (HT edge) drag to the window manager.
  virtual void BeginMoveResize(HWND hwnd, int hit, POINT screen) = 0;
  virtual void SetCursorShape(HWND hwnd, int cursor) = 0;
  // Where typed text is being composed (for the input method's window).
  virtual void SetTextCursor(HWND hwnd, const RECT& client_rect) = 0;
  virtual void GrabPointer(HWND hwnd, bool grab) = 0;

  virtual RECT GetWorkArea() = 0;
  virtual POINT GetCursorPos() = 0;
  virtual double GetDpi() = 0;

  // Event source: a descriptor that becomes readable on input (-1: none),
  // whether input is already buffered, and turning what arrived into calls
  // of WindowSystem::OnInput.
  virtual int GetFd() = 0;
  virtual bool HasPendingInput() = 0;
  virtual void PumpInput() = 0;
};

}  // namespace uibase

#endif  // UIBASE_HOST_H_
