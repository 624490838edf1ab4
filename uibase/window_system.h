#ifndef UIBASE_WINDOW_SYSTEM_H_
#define UIBASE_WINDOW_SYSTEM_H_

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/message_loop/native_event_source.h"
#include "base/single_thread_task_runner.h"
#include "base/threading/platform_thread.h"
#include "base/strings/string16.h"
#include "base/time/time.h"
#include "uibase/host.h"
#include "uibase/win_types.h"

typedef struct _cairo cairo_t;

namespace uibase {

class ControlMapFile;
using HDC = cairo_t*;
using WindowProc = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

struct PAINTSTRUCT {
  HDC hdc = nullptr;
  RECT rcPaint;
};

// The window system of the UI thread: window handles and their procedures,
// the queue of posted and input messages, timers, focus, capture and
// painting. It is the UI message loop's native event source: posted
// messages, input and paints are dispatched between the loop's tasks, also
// inside nested (modal) loops. Handles are never reused, so a message for a
// window that is gone is recognised and dropped.
class WindowSystem : public base::NativeEventSource {
 public:
  // Installs |host| as the thread's display (replacing any earlier one and
  // destroying its windows).
  static void Install(std::unique_ptr<Host> host);
  // Destroys every window and removes the host.
  static void Shutdown();
  // The installed window system; installs the headless host when none is.
  static WindowSystem* Get();
  static bool IsInstalled();
  // True on the thread that installed the window system.
  bool OnUiThread() const;

  Host* host() const { return host_.get(); }

  // Input from the host, in client pixels of top-level |hwnd| (screen pixels
  // for WM_MOUSEWHEEL as on Windows). Routed to the child window under the
  // point or holding the capture, turned into non-client messages where the
  // window says so, and queued.
  void OnInput(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  // The host's window was moved or resized (screen pixels) or changed state.
  void OnNativeConfigure(HWND hwnd, const RECT& rect);
  void OnNativeState(HWND hwnd, int show_command);
  void OnNativeExpose(HWND hwnd);
  void OnNativeFocus(HWND hwnd, bool focused);
  // Typed text from the input method (UTF-16), as WM_CHAR messages.
  void OnTextInput(HWND hwnd, const base::string16& text);

  // Paints every window with a dirty region now.
  void FlushPaints();
  // The back buffer of a top-level window (null for child windows).
  cairo_surface_t* GetBackBuffer(HWND hwnd);

  // The time of the loop's clock (the test clock in tests).
  base::TimeTicks Now() const;

  // base::NativeEventSource:
  int GetFd() override;
  bool HasPendingEvents() override;
  bool DispatchEvents(base::MessagePumpDispatcher* dispatcher) override;

  // Used by the API functions below.
  struct Window;
  Window* Find(HWND hwnd) const;
  HWND Create(DWORD ex_style, const base::string16& title, DWORD style, RECT rect, HWND parent,
              WindowProc proc);
  void Destroy(HWND hwnd);
  LRESULT Send(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  bool Post(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  void PostQuit(int code);
  void Show(HWND hwnd, int command);
  void Enable(HWND hwnd, bool enable);
  void Move(HWND hwnd, RECT rect, bool repaint);
  void Invalidate(HWND hwnd, const RECT* rect);
  void SetTitle(HWND hwnd, const base::string16& title);
  UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse_ms);
  bool KillTimer(HWND hwnd, UINT_PTR id);
  HWND SetFocus(HWND hwnd);
  HWND focus() const { return focus_; }
  HWND SetCapture(HWND hwnd);
  void ReleaseCapture();
  HWND capture() const { return capture_; }
  HWND active() const { return active_; }
  void Activate(HWND hwnd);
  POINT ClientOrigin(HWND hwnd) const;
  HWND TopLevelOf(HWND hwnd) const;
  bool BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
  // Windows in creation order (handles).
  std::vector<HWND> AllWindows() const;

  ~WindowSystem() override;

 private:
  struct Timer {
    HWND hwnd;
    UINT_PTR id;
    base::TimeDelta period;
    base::TimeTicks due;
  };

  explicit WindowSystem(std::unique_ptr<Host> host);
  void Attach();
  void ScheduleWake(base::TimeDelta delay);
  void QueueMessage(const MSG& msg);
  bool FireDueTimers();
  HWND ChildAt(HWND top, POINT client, POINT* local) const;
  void DestroyTree(HWND hwnd);
  void PaintWindow(HWND hwnd, cairo_t* cr, const RECT& dirty, POINT origin);
  void EnsureBackBuffer(Window* w);
  // What is shown may have changed: the control map (when one is kept) is
  // rewritten after the next dispatch of events.
  void ShownChanged();

  std::unique_ptr<Host> host_;
  std::map<uintptr_t, std::unique_ptr<Window>> windows_;
  uintptr_t next_id_ = 1;
  std::deque<MSG> queue_;
  std::mutex queue_lock_;  // guards queue_ and ui_runner_
  std::shared_ptr<base::SingleThreadTaskRunner> ui_runner_;
  const base::PlatformThreadId ui_thread_;
  bool quit_pending_ = false;
  int quit_code_ = 0;
  std::vector<Timer> timers_;
  HWND focus_ = nullptr;
  HWND capture_ = nullptr;
  HWND active_ = nullptr;
  HWND last_down_hwnd_ = nullptr;
  POINT last_down_pt_;
  base::TimeTicks last_down_time_;
  UINT last_down_message_ = 0;
  bool paint_pending_ = false;
  std::map<HWND, PAINTSTRUCT> painting_;
  std::unique_ptr<ControlMapFile> control_map_;
};

// The window functions, as the program's windows call them. UI thread only,
// except PostMessage.
HWND CreateWindowEx(DWORD ex_style, const char16_t* title, DWORD style, int x, int y, int width,
                    int height, HWND parent, WindowProc proc);
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
// Thread-safe. False (and nothing queued) when the window is gone.
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
void PostQuitMessage(int exit_code);
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
BOOL ShowWindow(HWND hwnd, int command);
BOOL IsWindowVisible(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsWindowEnabled(HWND hwnd);
BOOL IsIconic(HWND hwnd);
BOOL IsZoomed(HWND hwnd);
// The parent of a child window, else the owner.
HWND GetParent(HWND hwnd);
HWND GetWindowOwner(HWND hwnd);
DWORD GetWindowStyle(HWND hwnd);
DWORD GetWindowExStyle(HWND hwnd);
void SetWindowStyle(HWND hwnd, DWORD style);
BOOL GetWindowRect(HWND hwnd, RECT* rect);
BOOL GetClientRect(HWND hwnd, RECT* rect);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL SetWindowPos(HWND hwnd, HWND insert_after, int x, int y, int cx, int cy, UINT flags);
BOOL ClientToScreen(HWND hwnd, POINT* point);
BOOL ScreenToClient(HWND hwnd, POINT* point);
BOOL GetCursorPos(POINT* point);
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL UpdateWindow(HWND hwnd);
BOOL SetWindowText(HWND hwnd, const char16_t* text);
base::string16 GetWindowText(HWND hwnd);
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse_ms);
BOOL KillTimer(HWND hwnd, UINT_PTR id);
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();
HWND GetActiveWindow();
HWND SetActiveWindow(HWND hwnd);
int SetCursor(int cursor);
RECT GetWorkArea();
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);

}  // namespace uibase

#endif  // UIBASE_WINDOW_SYSTEM_H_
