/*
 * Keeps a tree of windows, a message queue, timers, focus, capture and cairo back buffers in one
 * object, and offers it through free functions with Win32 names. Input enters through OnInput,
 * which picks a target and posts; DispatchEvents drains the queue into Send, which runs the
 * window's procedure, and FlushPaints then draws the dirty areas and presents them. Window state
 * belongs to the UI thread; queue_ and ui_runner_ are shared under queue_lock_. A procedure may
 * destroy its own window, so code that goes on after a Send looks the handle up again.
 */
#include "uibase/window_system.h"

#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "base/logging.h"
#include "base/message_loop/message_loop.h"
#include "base/strings/utf_string_conversions.h"
#include "base/time/tick_clock.h"
#include "uibase/control_map.h"
#include "uibase/headless_host.h"
#include "uibase/message_translator.h"

namespace uibase {

// The record behind a handle, owned by windows_. A pointer to it lasts until Destroy erases the
// entry, so handles, not pointers, are what may be kept across messages.
struct WindowSystem::Window {
  HWND hwnd = nullptr;
  WindowProc proc;
  HWND parent = nullptr;  // child windows
  HWND owner = nullptr;   // top-level windows
  // Held without WS_VISIBLE and WS_DISABLED; GetWindowStyle adds them from the two flags below.
  DWORD style = 0;
  DWORD ex_style = 0;
  RECT rect;  // screen pixels for top-level windows, parent client pixels for children
  bool visible = false;
  bool enabled = true;
  // Show only asks the host for a minimised or maximised state; OnNativeState records it here once
  // the host reports it.
  int state = SW_SHOWNORMAL;
  // The last rect taken while the state was SW_SHOWNORMAL.
  RECT restore_rect;
  base::string16 title;
  std::vector<HWND> children;
  // Used by top-level windows; children draw into the buffer of the top-level window above them.
  cairo_surface_t* buffer = nullptr;
  // One bounding rect in the top-level window's client pixels, emptied when painting starts.
  RECT dirty;
  // Makes a second Destroy of the same window, for instance from its WM_DESTROY handler, return at
  // once.
  bool destroying = false;

  bool top_level() const { return !(style & WS_CHILD); }
};

namespace {

// One window system per process, used from its UI thread; other threads may
// only post messages.
std::atomic<WindowSystem*> g_window_system{nullptr};
constexpr int kDoubleClickMs = 500;
// Pixels the second press may stray on each axis, the limit included.
constexpr int kDoubleClickSlop = 4;

// Handles are counter values in pointer form: they are looked up, never dereferenced.
HWND ToHandle(uintptr_t id) { return reinterpret_cast<HWND>(id); }
uintptr_t ToId(HWND hwnd) { return reinterpret_cast<uintptr_t>(hwnd); }

// Relies on the mouse messages being numbered in one run between these two.
bool IsMouseMessage(UINT m) { return m >= WM_MOUSEMOVE && m <= WM_MOUSEWHEEL; }

}  // namespace

void WindowSystem::Install(std::unique_ptr<Host> host) {
  Shutdown();
  g_window_system = new WindowSystem(std::move(host));
  base::MessageLoopForUI::SetThreadNativeEventSource(g_window_system);
}

void WindowSystem::Shutdown() {
  WindowSystem* ws = g_window_system;
  if (!ws)
    return;
  base::MessageLoopForUI::SetThreadNativeEventSource(nullptr);
  // The pointer is cleared only after the delete: the destructor sends messages to window
  // procedures, and the functions they call go through Get, which would install a new headless
  // system if it found null.
  delete ws;
  g_window_system = nullptr;
}

// The first use without Install creates a headless system, and the calling thread becomes its UI
// thread.
WindowSystem* WindowSystem::Get() {
  if (!g_window_system)
    Install(std::make_unique<HeadlessHost>());
  return g_window_system;
}

bool WindowSystem::IsInstalled() { return g_window_system != nullptr; }

bool WindowSystem::OnUiThread() const { return base::PlatformThread::CurrentId() == ui_thread_; }

WindowSystem::WindowSystem(std::unique_ptr<Host> host)
    : host_(std::move(host)), ui_thread_(base::PlatformThread::CurrentId()) {
  const char* map = getenv(kControlMapVariable);
  if (map && *map)
    control_map_ = std::make_unique<ControlMapFile>(map);
}

WindowSystem::~WindowSystem() {
  // Top-level windows first; each takes its children and owned windows along.
  while (!windows_.empty()) {
    // The search starts afresh on each pass because Destroy erases entries from windows_, often
    // several at a time.
    HWND first = nullptr;
    for (auto& [id, w] : windows_) {
      if (w->top_level() && !w->owner) {
        first = ToHandle(id);
        break;
      }
    }
    if (!first)
      first = ToHandle(windows_.begin()->first);
    Destroy(first);
  }
}

// Prefers the loop's own clock, so that timers and double clicks are measured by the same clock as
// the loop's delayed tasks.
base::TimeTicks WindowSystem::Now() const {
  if (base::MessageLoop* loop = base::MessageLoop::current())
    return loop->tick_clock()->NowTicks();
  return base::TimeTicks::Now();
}

// Returns null for an unknown handle, which is how the rest of the code notices that a window has
// gone.
WindowSystem::Window* WindowSystem::Find(HWND hwnd) const {
  auto it = windows_.find(ToId(hwnd));
  return it == windows_.end() ? nullptr : it->second.get();
}

// A snapshot of handles, so the caller can walk it while windows come and go.
std::vector<HWND> WindowSystem::AllWindows() const {
  std::vector<HWND> out;
  for (auto& [id, w] : windows_)
    out.push_back(ToHandle(id));
  return out;
}

HWND WindowSystem::TopLevelOf(HWND hwnd) const {
  Window* w = Find(hwnd);
  while (w && !w->top_level())
    w = Find(w->parent);
  return w ? w->hwnd : nullptr;
}

// Adds up the rects on the way to the top: a child at (10,20) in a top-level window at (100,50)
// gives (110,70). Windows have no separate frame here, so this is also the window's own corner.
POINT WindowSystem::ClientOrigin(HWND hwnd) const {
  POINT p;
  for (Window* w = Find(hwnd); w; w = w->top_level() ? nullptr : Find(w->parent)) {
    p.x += w->rect.left;
    p.y += w->rect.top;
  }
  return p;
}

// Returns null when a child has no parent, when WM_CREATE answers -1, or when the window is
// destroyed during its own creation.
HWND WindowSystem::Create(DWORD ex_style, const base::string16& title, DWORD style, RECT rect,
                          HWND parent, WindowProc proc) {
  Window* parent_window = Find(parent);
  if ((style & WS_CHILD) && !parent_window) {
    LOG(ERROR) << "A child window needs a parent window";
    return nullptr;
  }
  auto w = std::make_unique<Window>();
  HWND hwnd = ToHandle(next_id_++);
  w->hwnd = hwnd;
  w->proc = std::move(proc);
  // Visibility is left to Show at the end, which would do nothing if the window already counted as
  // visible.
  w->style = style & ~WS_VISIBLE;
  w->ex_style = ex_style;
  w->title = title;
  if (style & WS_CHILD) {
    w->parent = parent;
    parent_window->children.push_back(hwnd);
  } else {
    // Owners are top-level windows, so a child passed as parent is replaced by the top-level
    // window above it.
    w->owner = parent_window ? TopLevelOf(parent) : nullptr;
  }
  RECT work = host_->GetWorkArea();
  // The default is 400 by 300 pixels, placed 40 pixels inside the work area.
  if (rect.right - rect.left <= 0 || rect.left == CW_USEDEFAULT)
    rect = RECT{work.left + 40, work.top + 40, work.left + 440, work.top + 340};
  w->rect = rect;
  w->restore_rect = rect;
  Window* raw = w.get();
  // Registered before the native window exists and before WM_CREATE, so that the procedure can
  // already use its handle. The raw pointer stays good, since the map takes over the same object.
  windows_[ToId(hwnd)] = std::move(w);
  if (raw->top_level())
    host_->CreateNativeWindow(hwnd, rect, (ex_style & WS_EX_NOACTIVATE) != 0, raw->owner);
  if (!title.empty() && raw->top_level())
    host_->SetNativeTitle(hwnd, base::UTF16ToUTF8(title));
  if (Send(hwnd, WM_CREATE, 0, 0) == -1) {
    Destroy(hwnd);
    return nullptr;
  }
  // WM_CREATE may have destroyed the window, hence the lookup. Showing comes last so that the
  // window is built before it is first seen.
  if (Find(hwnd) && (style & WS_VISIBLE))
    Show(hwnd, SW_SHOW);
  return Find(hwnd) ? hwnd : nullptr;
}

// Order matters: owned windows go first, then WM_DESTROY while the children still exist, then the
// children, then WM_NCDESTROY as the last message. The record is erased after that, so the handle
// works in both handlers.
void WindowSystem::Destroy(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w || w->destroying)
    return;
  w->destroying = true;
  // Collected first, because each Destroy erases from the map being walked.
  std::vector<HWND> owned;
  for (auto& [id, other] : windows_) {
    if (other->owner == hwnd)
      owned.push_back(ToHandle(id));
  }
  for (HWND o : owned)
    Destroy(o);
  // Noted before any handler runs; the end uses it to decide whether to pass activation on.
  const bool was_active = active_ == hwnd;
  if (w->visible && w->top_level())
    host_->ShowNativeWindow(hwnd, false);
  w->visible = false;
  ShownChanged();
  Send(hwnd, WM_DESTROY, 0, 0);
  w = Find(hwnd);
  // A copy, because each child removes itself from the parent's list as it is destroyed.
  std::vector<HWND> children = w ? w->children : std::vector<HWND>();
  for (HWND c : children)
    Destroy(c);
  Send(hwnd, WM_NCDESTROY, 0, 0);
  w = Find(hwnd);
  if (!w)
    return;
  // Messages still queued for the window need no removal: DispatchEvents drops those whose handle
  // is no longer found.
  timers_.erase(std::remove_if(timers_.begin(), timers_.end(),
                               [hwnd](const Timer& t) { return t.hwnd == hwnd; }),
                timers_.end());
  if (focus_ == hwnd)
    focus_ = nullptr;
  // The grab is given up while the record still exists, since TopLevelOf needs it to find the
  // native window.
  if (capture_ == hwnd) {
    capture_ = nullptr;
    host_->GrabPointer(TopLevelOf(hwnd), false);
  }
  painting_.erase(hwnd);
  // Saved now because erasing the entry frees the record.
  HWND owner = w->owner;
  if (Window* p = Find(w->parent))
    p->children.erase(std::remove(p->children.begin(), p->children.end(), hwnd), p->children.end());
  if (w->top_level())
    host_->DestroyNativeWindow(hwnd);
  if (w->buffer)
    cairo_surface_destroy(w->buffer);
  windows_.erase(ToId(hwnd));
  // Closing the active window, such as a dialog, returns activation and keyboard focus to its
  // owner if that still exists.
  if (was_active) {
    active_ = nullptr;
    if (Find(owner)) {
      Activate(owner);
      SetFocus(owner);
    }
  }
}

// Runs the procedure synchronously and returns its result. An unknown handle yields 0, and a
// window without a procedure gets the default handling.
LRESULT WindowSystem::Send(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  Window* w = Find(hwnd);
  if (!w)
    return 0;
  if (!w->proc)
    return DefWindowProc(hwnd, message, wparam, lparam);
  WindowProc proc = w->proc;  // the window may go while its procedure runs
  return proc(hwnd, message, wparam, lparam);
}

bool WindowSystem::Post(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  MSG msg;
  msg.hwnd = hwnd;
  msg.message = message;
  msg.wParam = wparam;
  msg.lParam = lparam;
  QueueMessage(msg);
  return true;
}

// The quit message takes its turn in the queue, so messages posted earlier are handled first.
void WindowSystem::PostQuit(int code) {
  MSG msg;
  msg.message = WM_QUIT;
  msg.wParam = static_cast<WPARAM>(code);
  QueueMessage(msg);
}

// The path open to other threads: before it knows which thread it is on, it touches just the queue
// and the runner, under the lock. If no loop has been attached yet, a message from another thread
// simply waits in the queue.
void WindowSystem::QueueMessage(const MSG& msg) {
  std::shared_ptr<base::SingleThreadTaskRunner> runner;
  {
    std::lock_guard<std::mutex> lock(queue_lock_);
    queue_.push_back(msg);
    runner = ui_runner_;
  }
  if (OnUiThread()) {
    // Attach takes queue_lock_ itself, so it must run after the block above has released it.
    Attach();
    if (base::MessageLoop* loop = base::MessageLoop::current())
      loop->ScheduleWork();
  } else if (runner) {
    runner->PostTask([] {});  // wakes the UI loop, which then takes the message
  }
}

// Binds the current UI loop to this object and remembers its runner for other threads. It is
// called wherever a wake is needed, so a loop started after Install is picked up on first use.
void WindowSystem::Attach() {
  base::MessageLoopForUI* loop = base::MessageLoopForUI::current();
  if (!loop)
    return;
  if (loop->native_event_source() != this)
    loop->SetNativeEventSource(this);
  std::lock_guard<std::mutex> lock(queue_lock_);
  if (ui_runner_ != loop->task_runner())
    ui_runner_ = loop->task_runner();
}

void WindowSystem::Show(HWND hwnd, int command) {
  Window* w = Find(hwnd);
  if (!w)
    return;
  const bool show = command != SW_HIDE;
  // The window manager keeps the user from making the window smaller than
  // the window says it can be (its layout's mininfo).
  auto tell_min_size = [this, hwnd] {
    // The handler may destroy the window, so the host is told only if the handle is still known.
    MINMAXINFO info;
    Send(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    if (Find(hwnd))
      host_->SetNativeMinSize(hwnd, SIZE{info.ptMinTrackSize.x, info.ptMinTrackSize.y});
  };
  if (w->top_level()) {
    // These go to the host, and the new state comes back through OnNativeState. SW_RESTORE on a
    // window already in the normal state falls through to the plain showing below.
    if (command == SW_MINIMIZE || command == SW_SHOWMINIMIZED || command == SW_MAXIMIZE ||
        (command == SW_RESTORE && w->state != SW_SHOWNORMAL)) {
      if (!w->visible) {
        w->visible = true;
        tell_min_size();
        host_->ShowNativeWindow(hwnd, true);
      }
      host_->SetNativeState(hwnd, command);
      return;
    }
  }
  if (w->visible == show)
    return;
  w->visible = show;
  Send(hwnd, WM_SHOWWINDOW, show ? 1 : 0, 0);
  if (w->top_level()) {
    if (show) {
      // The buffer exists before the native window appears, because OnNativeExpose has nothing to
      // present without one.
      EnsureBackBuffer(w);
      tell_min_size();
      if (!(w = Find(hwnd)))
        return;
    }
    host_->ShowNativeWindow(hwnd, show);
    if (show && !(w->ex_style & WS_EX_NOACTIVATE) && command != SW_SHOWNOACTIVATE) {
      Activate(hwnd);
      // Focus already on a child of this window is left there.
      if (!focus_ || TopLevelOf(focus_) != hwnd)
        SetFocus(hwnd);
    }
  }
  // A shown window repaints itself; a hidden child makes its parent repaint the uncovered area. A
  // hidden top-level window causes no paint, so the control map is marked directly.
  if (show)
    Invalidate(hwnd, nullptr);
  else if (Window* p = Find(w->parent))
    Invalidate(p->hwnd, &w->rect);
  else
    ShownChanged();
}

// Sets this window's own flag only; OnInput checks the ancestors as well when it routes the mouse.
void WindowSystem::Enable(HWND hwnd, bool enable) {
  Window* w = Find(hwnd);
  if (!w || w->enabled == enable)
    return;
  w->enabled = enable;
  // Without this the pointer grab would stay on a window whose mouse input OnInput now drops.
  if (!enable && capture_ && TopLevelOf(capture_) == hwnd)
    ReleaseCapture();
  Send(hwnd, WM_ENABLE, enable ? 1 : 0, 0);
}

void WindowSystem::EnsureBackBuffer(Window* w) {
  // A side of zero is raised to 1 so that there is always a surface to draw on.
  const int width = std::max(1, RectWidth(w->rect));
  const int height = std::max(1, RectHeight(w->rect));
  if (w->buffer && cairo_image_surface_get_width(w->buffer) == width &&
      cairo_image_surface_get_height(w->buffer) == height)
    return;
  if (w->buffer)
    cairo_surface_destroy(w->buffer);
  w->buffer = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  // A new cairo image surface starts blank, so all of it has to be painted again.
  w->dirty = RECT{0, 0, width, height};
  paint_pending_ = true;
}

void WindowSystem::Move(HWND hwnd, RECT rect, bool repaint) {
  Window* w = Find(hwnd);
  if (!w)
    return;
  if (rect.right < rect.left)
    rect.right = rect.left;
  if (rect.bottom < rect.top)
    rect.bottom = rect.top;
  if (w->rect == rect)
    return;
  const RECT old = w->rect;
  const bool resized = RectWidth(old) != RectWidth(rect) || RectHeight(old) != RectHeight(rect);
  // Stored before the host is told, so that a configure reporting this same rect is ignored by
  // OnNativeConfigure.
  w->rect = rect;
  if (w->top_level()) {
    host_->MoveNativeWindow(hwnd, rect);
    if (w->state == SW_SHOWNORMAL)
      w->restore_rect = rect;
    if (w->visible || w->buffer)
      EnsureBackBuffer(w);
  } else if (Window* p = Find(w->parent)) {
    // The parent repaints the area the child has left.
    Invalidate(p->hwnd, &old);
  }
  // A pure move sends no WM_SIZE.
  if (resized) {
    WPARAM kind = w->state == SW_SHOWMAXIMIZED ? SIZE_MAXIMIZED
                  : w->state == SW_SHOWMINIMIZED ? SIZE_MINIMIZED : SIZE_RESTORED;
    Send(hwnd, WM_SIZE, kind, MAKELPARAM(RectWidth(rect), RectHeight(rect)));
  }
  // Invalidate looks the handle up again, so a window destroyed in its WM_SIZE handler is skipped.
  if (repaint || resized)
    Invalidate(hwnd, nullptr);
}

// A null rect means the whole window. For a child at (10,20), the rect (0,0,5,5) becomes
// (10,20,15,25) one level up, and so on to the top. What falls outside the top-level client area
// is dropped.
void WindowSystem::Invalidate(HWND hwnd, const RECT* rect) {
  Window* w = Find(hwnd);
  if (!w)
    return;
  RECT r = rect ? *rect : RECT{0, 0, RectWidth(w->rect), RectHeight(w->rect)};
  // Dirty regions are kept per top-level window, in its client pixels.
  while (!w->top_level()) {
    OffsetRect(&r, w->rect.left, w->rect.top);
    w = Find(w->parent);
    if (!w)
      return;
  }
  RECT client{0, 0, RectWidth(w->rect), RectHeight(w->rect)};
  if (!IntersectRect(&r, r, client))
    return;
  // A single bounding rect is kept, so two small areas in opposite corners repaint everything
  // between them.
  w->dirty = UnionRect(w->dirty, r);
  // One wake is enough for a round; FlushPaints clears the flag.
  if (!paint_pending_) {
    paint_pending_ = true;
    Attach();
    if (base::MessageLoop* loop = base::MessageLoop::current())
      loop->ScheduleWork();
  }
}

void WindowSystem::SetTitle(HWND hwnd, const base::string16& title) {
  Window* w = Find(hwnd);
  if (!w)
    return;
  w->title = title;
  if (w->top_level())
    host_->SetNativeTitle(hwnd, base::UTF16ToUTF8(title));
  // A title change causes no paint, so the control map has to be marked here.
  ShownChanged();
}

void WindowSystem::ShownChanged() {
  // The loop asks HasPendingEvents before it waits.
  if (control_map_)
    control_map_->MarkStale();
}

UINT_PTR WindowSystem::SetTimer(HWND hwnd, UINT_PTR id, UINT elapse_ms) {
  if (!Find(hwnd))
    return 0;
  // Setting an existing id replaces that timer, and a WM_TIMER queued for the old one goes too, so
  // the new one cannot appear to fire early.
  KillTimer(hwnd, id);
  const base::TimeDelta period = base::TimeDelta::FromMilliseconds(std::max<UINT>(elapse_ms, 1));
  timers_.push_back(Timer{hwnd, id, period, Now() + period});
  ScheduleWake(period);
  return id;
}

bool WindowSystem::KillTimer(HWND hwnd, UINT_PTR id) {
  auto it = std::find_if(timers_.begin(), timers_.end(),
                         [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  if (it == timers_.end())
    return false;
  timers_.erase(it);
  // A WM_TIMER already queued for it is dropped too.
  std::lock_guard<std::mutex> lock(queue_lock_);
  queue_.erase(std::remove_if(queue_.begin(), queue_.end(),
                              [&](const MSG& m) {
                                return m.hwnd == hwnd && m.message == WM_TIMER && m.wParam == id;
                              }),
               queue_.end());
  return true;
}

// The empty task only wakes the loop; the work is done by FireDueTimers in the DispatchEvents
// round that follows.
void WindowSystem::ScheduleWake(base::TimeDelta delay) {
  Attach();
  if (base::MessageLoop* loop = base::MessageLoop::current())
    loop->PostDelayedTask([] {}, delay);
}

bool WindowSystem::FireDueTimers() {
  if (timers_.empty())
    return false;
  const base::TimeTicks now = Now();
  bool fired = false;
  // Post only queues, so no handler can change timers_ during this walk.
  for (Timer& t : timers_) {
    if (t.due > now)
      continue;
    // Counted from now, not from the missed time, so a late timer does not fire in a burst: with a
    // period of 100, due at 1000 and checked at 1350, it fires once and is next due at 1450.
    t.due = now + t.period;
    ScheduleWake(t.period);
    // At most one WM_TIMER per timer waits in the queue, so a slow handler does not pile them up.
    // The lock is released before Post, which takes it again.
    bool queued = false;
    {
      std::lock_guard<std::mutex> lock(queue_lock_);
      for (const MSG& m : queue_)
        queued |= m.hwnd == t.hwnd && m.message == WM_TIMER && m.wParam == t.id;
    }
    if (!queued)
      Post(t.hwnd, WM_TIMER, t.id, 0);
    fired = true;
  }
  return fired;
}

// Returns the previous focus. Null clears the focus; an unknown handle changes nothing.
HWND WindowSystem::SetFocus(HWND hwnd) {
  HWND old = focus_;
  if (hwnd && !Find(hwnd))
    return old;
  if (old == hwnd)
    return old;
  // Changed before the messages, so handlers asking for the focus see the new window.
  focus_ = hwnd;
  if (Find(old))
    Send(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  // The WM_KILLFOCUS handler may have moved the focus elsewhere; then this window is not told it
  // has it.
  if (hwnd && focus_ == hwnd)
    Send(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  return old;
}

HWND WindowSystem::SetCapture(HWND hwnd) {
  HWND old = capture_;
  if (!Find(hwnd))
    return old;
  capture_ = hwnd;
  host_->GrabPointer(TopLevelOf(hwnd), true);
  return old;
}

void WindowSystem::ReleaseCapture() {
  HWND old = capture_;
  if (!old)
    return;
  // Cleared first, so a handler that calls ReleaseCapture again returns at once.
  capture_ = nullptr;
  host_->GrabPointer(TopLevelOf(old), false);
  Send(old, WM_CAPTURECHANGED, 0, 0);
}

void WindowSystem::Activate(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w || !w->top_level() || (w->ex_style & WS_EX_NOACTIVATE) || active_ == hwnd)
    return;
  HWND old = active_;
  // Set before the host and the handlers are called, so a nested Activate for the same window,
  // such as one from OnNativeFocus, does nothing.
  active_ = hwnd;
  if (Find(old)) {
    Send(old, WM_NCACTIVATE, 0, 0);
    Send(old, WM_ACTIVATE, 0, reinterpret_cast<LPARAM>(hwnd));
  }
  host_->ActivateNativeWindow(hwnd);
  Send(hwnd, WM_NCACTIVATE, 1, 0);
  Send(hwnd, WM_ACTIVATE, 1, reinterpret_cast<LPARAM>(old));
}

// Finds the deepest visible child under the point and converts the point on the way: (30,40)
// inside a child at (10,20) becomes (20,20).
HWND WindowSystem::ChildAt(HWND top, POINT client, POINT* local) const {
  Window* w = Find(top);
  *local = client;
  bool descended = true;
  while (w && descended) {
    descended = false;
    // Walked from the back because PaintWindow draws the list forwards, so the last child lies on
    // top.
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
      Window* c = Find(*it);
      if (c && c->visible && PtInRect(c->rect, *local)) {
        local->x -= c->rect.left;
        local->y -= c->rect.top;
        w = c;
        descended = true;
        break;
      }
    }
  }
  return w ? w->hwnd : nullptr;
}

// Takes input for a top-level window and posts it to the window concerned: keys go to the focus,
// the mouse to the capture or to the child under it. Only the hit test and the cursor message are
// sent directly.
void WindowSystem::OnInput(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  Window* top = Find(hwnd);
  if (!top)
    return;
  if (message == WM_KEYDOWN || message == WM_KEYUP || message == WM_CHAR ||
      message == WM_SYSKEYDOWN || message == WM_SYSKEYUP) {
    // Focus in another top-level window is ignored, and the key goes to this window itself.
    HWND target = focus_ && TopLevelOf(focus_) == hwnd ? focus_ : hwnd;
    if (!IsWindowEnabled(hwnd))
      return;
    Post(target, message, wparam, lparam);
    return;
  }
  if (!IsMouseMessage(message)) {
    Post(hwnd, message, wparam, lparam);
    return;
  }
  POINT client{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
  // The wheel comes with screen coordinates. They are converted just to find the target, and the
  // original lparam is passed on.
  if (message == WM_MOUSEWHEEL) {
    POINT origin = ClientOrigin(hwnd);
    client.x -= origin.x;
    client.y -= origin.y;
  }
  HWND target;
  POINT local;
  if (capture_ && Find(capture_)) {
    target = capture_;
    POINT top_origin = ClientOrigin(hwnd);
    POINT cap_origin = ClientOrigin(capture_);
    // Converted by way of the screen, and may be negative: (5,5) in a window at (100,100) is
    // (-15,-5) for a capturing window whose origin is (120,110).
    local = POINT{client.x + top_origin.x - cap_origin.x, client.y + top_origin.y - cap_origin.y};
  } else {
    target = ChildAt(hwnd, client, &local);
  }
  // A disabled window (for instance the owner of a modal dialog) takes no mouse input.
  for (HWND h = target; h; h = GetParent(h)) {
    if (!IsWindowEnabled(h))
      return;
    // GetParent returns the owner of a top-level window, so the climb stops here; otherwise a
    // disabled owner would block its own dialog.
    if (!(GetWindowStyle(h) & WS_CHILD))
      break;
  }
  if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN) {
    if (!(top->ex_style & WS_EX_NOACTIVATE))
      Activate(hwnd);
  }
  if (message == WM_LBUTTONDOWN) {
    const base::TimeTicks now = Now();
    // A double click is remembered as such, so the third of three quick presses counts as a plain
    // press again and not as a second double click.
    const bool dbl = last_down_message_ == WM_LBUTTONDOWN && last_down_hwnd_ == target &&
                     (now - last_down_time_).InMilliseconds() <= kDoubleClickMs &&
                     std::abs(last_down_pt_.x - local.x) <= kDoubleClickSlop &&
                     std::abs(last_down_pt_.y - local.y) <= kDoubleClickSlop;
    last_down_hwnd_ = target;
    last_down_pt_ = local;
    last_down_time_ = now;
    last_down_message_ = dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
    if (dbl)
      message = WM_LBUTTONDBLCLK;
  }
  if (message == WM_MOUSEWHEEL) {
    Post(target, message, wparam, lparam);
    return;
  }
  POINT origin = ClientOrigin(target);
  POINT screen{local.x + origin.x, local.y + origin.y};
  if (!capture_ && (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK ||
                    message == WM_MOUSEMOVE)) {
    // Without a capture the window itself says which part was hit. A press outside its client part
    // becomes a non-client message in screen coordinates, from which DefWindowProc starts a move
    // or resize.
    LRESULT hit = Send(target, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
    if (message == WM_MOUSEMOVE) {
      Send(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(hit, WM_MOUSEMOVE));
    } else if (hit != HTCLIENT && hit != HTNOWHERE) {
      Post(target, message == WM_LBUTTONDOWN ? WM_NCLBUTTONDOWN : WM_NCLBUTTONDBLCLK,
           static_cast<WPARAM>(hit), MAKELPARAM(screen.x, screen.y));
      return;
    }
  }
  Post(target, message, wparam, MAKELPARAM(local.x, local.y));
}

// Records a rect reported by the host. It does not go through Move, which would ask the host to
// move the window again.
void WindowSystem::OnNativeConfigure(HWND hwnd, const RECT& rect) {
  Window* w = Find(hwnd);
  if (!w || w->rect == rect)
    return;
  const bool resized =
      RectWidth(w->rect) != RectWidth(rect) || RectHeight(w->rect) != RectHeight(rect);
  w->rect = rect;
  if (w->state == SW_SHOWNORMAL)
    w->restore_rect = rect;
  if (resized) {
    EnsureBackBuffer(w);
    WPARAM kind = w->state == SW_SHOWMAXIMIZED ? SIZE_MAXIMIZED : SIZE_RESTORED;
    Send(hwnd, WM_SIZE, kind, MAKELPARAM(RectWidth(rect), RectHeight(rect)));
    Invalidate(hwnd, nullptr);
  }
}

void WindowSystem::OnNativeState(HWND hwnd, int show_command) {
  Window* w = Find(hwnd);
  if (!w || w->state == show_command)
    return;
  w->state = show_command;
  WPARAM kind = show_command == SW_SHOWMAXIMIZED   ? SIZE_MAXIMIZED
                : show_command == SW_SHOWMINIMIZED ? SIZE_MINIMIZED
                                                   : SIZE_RESTORED;
  // Sent even when the size is the same, because the kind tells the window of its new state.
  Send(hwnd, WM_SIZE, kind, MAKELPARAM(RectWidth(w->rect), RectHeight(w->rect)));
  Invalidate(hwnd, nullptr);
}

// Shows the finished buffer again without sending WM_PAINT.
void WindowSystem::OnNativeExpose(HWND hwnd) {
  Window* w = Find(hwnd);
  if (w && w->buffer)
    host_->Present(hwnd, w->buffer, RECT{0, 0, RectWidth(w->rect), RectHeight(w->rect)});
}

void WindowSystem::OnNativeFocus(HWND hwnd, bool focused) {
  if (!Find(hwnd))
    return;
  if (focused) {
    Activate(hwnd);
    if (!focus_ || TopLevelOf(focus_) != hwnd)
      SetFocus(hwnd);
  } else if (active_ == hwnd) {
    // focus_ is left alone, so when the window becomes active again the same child still has the
    // keyboard.
    active_ = nullptr;
    Send(hwnd, WM_NCACTIVATE, 0, 0);
  }
}

void WindowSystem::OnTextInput(HWND hwnd, const base::string16& text) {
  // One message per UTF-16 unit: a character outside the basic plane arrives as two, its
  // surrogates in order.
  for (char16_t c : text)
    OnInput(hwnd, WM_CHAR, c, 1);
}

int WindowSystem::GetFd() { return host_->GetFd(); }

// Checks each kind of work DispatchEvents does; anything left out here would wait until something
// else woke the loop.
bool WindowSystem::HasPendingEvents() {
  {
    std::lock_guard<std::mutex> lock(queue_lock_);
    if (!queue_.empty())
      return true;
  }
  if (paint_pending_ || host_->HasPendingInput() || (control_map_ && control_map_->stale()))
    return true;
  const base::TimeTicks now = Now();
  for (const Timer& t : timers_) {
    if (t.due <= now)
      return true;
  }
  return false;
}

// One round: input, timers, the messages queued so far, painting, then the control map. False
// means that a quit or the dispatcher ended it, and the rest of the round is skipped.
bool WindowSystem::DispatchEvents(base::MessagePumpDispatcher* dispatcher) {
  host_->PumpInput();
  FireDueTimers();
  size_t count;
  {
    std::lock_guard<std::mutex> lock(queue_lock_);
    // Messages posted by handlers during this round wait for the next one, so a handler that keeps
    // posting cannot hold off painting.
    count = queue_.size();
  }
  while (count-- > 0) {
    MSG msg;
    {
      std::lock_guard<std::mutex> lock(queue_lock_);
      // The queue may be shorter than counted, since a handler can remove messages through
      // KillTimer.
      if (queue_.empty())
        break;
      msg = queue_.front();
      queue_.pop_front();
    }
    if (msg.message == WM_QUIT) {
      MessageTranslator::NoteQuit(static_cast<int>(msg.wParam));
      return false;
    }
    if (msg.hwnd && !Find(msg.hwnd))
      continue;  // the window is gone: its messages are dropped
    msg.time = static_cast<DWORD>((Now() - base::TimeTicks()).InMilliseconds());
    if (dispatcher) {
      base::NativeEvent event = &msg;
      if (!dispatcher->Dispatch(event))
        return false;
    } else if (!MessageTranslator::Translate(&msg)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
  FlushPaints();
  // Comes after FlushPaints, which marks the map stale when it has painted.
  if (control_map_ && control_map_->stale())
    control_map_->Update();
  return true;
}

void WindowSystem::FlushPaints() {
  if (!paint_pending_)
    return;
  // Cleared before painting, so an Invalidate from a WM_PAINT handler asks for another round.
  paint_pending_ = false;
  // Handles are gathered first because paint handlers may create or destroy windows. A hidden
  // window keeps its dirty rect until it is shown.
  std::vector<HWND> tops;
  for (auto& [id, w] : windows_) {
    if (w->top_level() && w->visible && !IsRectEmpty(w->dirty))
      tops.push_back(ToHandle(id));
  }
  for (HWND hwnd : tops) {
    Window* w = Find(hwnd);
    if (!w)
      continue;
    EnsureBackBuffer(w);
    RECT dirty = w->dirty;
    // Emptied before the handlers run, so areas they invalidate are kept for the next round.
    w->dirty = RECT{};
    cairo_t* cr = cairo_create(w->buffer);
    PaintWindow(hwnd, cr, dirty, POINT{});
    cairo_destroy(cr);
    if ((w = Find(hwnd)) && w->buffer) {
      // Finishes cairo's pending drawing before the host is given the surface.
      cairo_surface_flush(w->buffer);
      host_->Present(hwnd, w->buffer, dirty);
    }
  }
  if (!tops.empty())
    ShownChanged();
}

// Paints the window and then its children over it. Here origin is the window's corner in the
// top-level buffer, and dirty is in the same pixels.
void WindowSystem::PaintWindow(HWND hwnd, cairo_t* cr, const RECT& dirty, POINT origin) {
  Window* w = Find(hwnd);
  if (!w || !w->visible)
    return;
  RECT bounds{origin.x, origin.y, origin.x + RectWidth(w->rect), origin.y + RectHeight(w->rect)};
  RECT area;
  if (!IntersectRect(&area, bounds, dirty))
    return;
  cairo_save(cr);
  cairo_rectangle(cr, area.left, area.top, RectWidth(area), RectHeight(area));
  cairo_clip(cr);
  cairo_translate(cr, origin.x, origin.y);
  PAINTSTRUCT ps;
  ps.hdc = cr;
  ps.rcPaint = area;
  // The handler draws from its own (0,0). For a 100 by 100 child at (10,20) and a dirty rect
  // (0,0,50,50), area is (10,20,50,50) and rcPaint becomes (0,0,40,30).
  OffsetRect(&ps.rcPaint, -origin.x, -origin.y);
  // This entry exists only while WM_PAINT runs, so BeginPaint fails at other times.
  painting_[hwnd] = ps;
  Send(hwnd, WM_PAINT, 0, 0);
  painting_.erase(hwnd);
  // Undone before the children are painted, because their origins are measured from the top-level
  // window and not from this one.
  cairo_restore(cr);
  if (!(w = Find(hwnd)))
    return;
  std::vector<HWND> children = w->children;
  for (HWND c : children) {
    Window* cw = Find(c);
    // Passing area instead of dirty keeps a child from drawing outside its parent.
    if (cw)
      PaintWindow(c, cr, area, POINT{origin.x + cw->rect.left, origin.y + cw->rect.top});
  }
}

bool WindowSystem::BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
  auto it = painting_.find(hwnd);
  if (it == painting_.end())
    return false;
  *ps = it->second;
  return true;
}

// The surface stays owned by the window and is replaced when its size changes, so it must not be
// kept.
cairo_surface_t* WindowSystem::GetBackBuffer(HWND hwnd) {
  Window* w = Find(hwnd);
  return w ? w->buffer : nullptr;
}

// --- The window functions -------------------------------------------------

HWND CreateWindowEx(DWORD ex_style, const char16_t* title, DWORD style, int x, int y, int width,
                    int height, HWND parent, WindowProc proc) {
  RECT r{x, y, x + width, y + height};
  // Either default discards the whole position and size: the resulting zero width makes Create
  // choose its own rect.
  if (x == CW_USEDEFAULT || width == CW_USEDEFAULT)
    r = RECT{CW_USEDEFAULT, 0, CW_USEDEFAULT, 0};
  return WindowSystem::Get()->Create(ex_style, title ? base::string16(title) : base::string16(),
                                     style, r, parent, std::move(proc));
}

BOOL DestroyWindow(HWND hwnd) {
  if (!IsWindow(hwnd))
    return 0;
  WindowSystem::Get()->Destroy(hwnd);
  return 1;
}

BOOL IsWindow(HWND hwnd) {
  // Reads the pointer directly, so that asking does not install a system. Other threads get false,
  // since the window map has no lock.
  WindowSystem* ws = g_window_system;
  return hwnd && ws && ws->OnUiThread() && ws->Find(hwnd) != nullptr;
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return WindowSystem::Get()->Send(hwnd, message, wparam, lparam);
}

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // Get is avoided here because it would make a posting thread the UI thread of a new system.
  WindowSystem* ws = g_window_system;
  if (!ws)
    return 0;
  // Other threads cannot look at the windows: the UI thread drops the
  // message if the window is gone by then.
  if (ws->OnUiThread() && hwnd && !ws->Find(hwnd))
    return 0;
  return ws->Post(hwnd, message, wparam, lparam) ? 1 : 0;
}

void PostQuitMessage(int exit_code) { WindowSystem::Get()->PostQuit(exit_code); }

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  WindowSystem* ws = WindowSystem::Get();
  switch (message) {
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_NCHITTEST:
      return HTCLIENT;
    case WM_SETCURSOR: {
      // The low word of lparam is the hit code that OnInput obtained from WM_NCHITTEST; edges and
      // corners get the matching resize arrow.
      int cursor = IDC_ARROW;
      switch (static_cast<LRESULT>(LOWORD(static_cast<uintptr_t>(lparam)))) {
        case HTLEFT:
        case HTRIGHT:
          cursor = IDC_SIZEWE;
          break;
        case HTTOP:
        case HTBOTTOM:
          cursor = IDC_SIZENS;
          break;
        case HTTOPLEFT:
        case HTBOTTOMRIGHT:
          cursor = IDC_SIZENWSE;
          break;
        case HTTOPRIGHT:
        case HTBOTTOMLEFT:
          cursor = IDC_SIZENESW;
          break;
      }
      SetCursor(cursor);
      return 1;
    }
    case WM_NCLBUTTONDOWN:
      if (wparam == static_cast<WPARAM>(HTCAPTION) ||
          (wparam >= static_cast<WPARAM>(HTLEFT) && wparam <= static_cast<WPARAM>(HTBOTTOMRIGHT))) {
        // A maximised window cannot be resized by its edges, but its caption can still be dragged.
        if (wparam != static_cast<WPARAM>(HTCAPTION) && IsZoomed(hwnd))
          return 0;
        ws->host()->BeginMoveResize(ws->TopLevelOf(hwnd), static_cast<int>(wparam),
                                    POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
      }
      return 0;
    case WM_NCLBUTTONDBLCLK:
      // Goes through WM_SYSCOMMAND so that the window's own procedure can see or refuse the
      // change.
      if (wparam == static_cast<WPARAM>(HTCAPTION) && (GetWindowStyle(hwnd) & WS_MAXIMIZEBOX))
        SendMessage(hwnd, WM_SYSCOMMAND, IsZoomed(hwnd) ? SC_RESTORE : SC_MAXIMIZE, 0);
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits are not part of the command: 0xF012 is compared as 0xF010.
      switch (wparam & 0xFFF0) {
        case SC_MINIMIZE:
          ShowWindow(hwnd, SW_MINIMIZE);
          break;
        case SC_MAXIMIZE:
          ShowWindow(hwnd, SW_MAXIMIZE);
          break;
        case SC_RESTORE:
          ShowWindow(hwnd, SW_RESTORE);
          break;
        case SC_CLOSE:
          // Posted, so the window is not destroyed while this command is still being handled.
          PostMessage(hwnd, WM_CLOSE, 0, 0);
          break;
      }
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    default:
      return 0;
  }
}

BOOL TranslateMessage(const MSG*) {
  // The hosts deliver typed characters as WM_CHAR already.
  return 0;
}

LRESULT DispatchMessage(const MSG* msg) {
  if (!msg || !msg->hwnd)
    return 0;
  return SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL ShowWindow(HWND hwnd, int command) {
  WindowSystem* ws = WindowSystem::Get();
  auto* w = ws->Find(hwnd);
  if (!w)
    return 0;
  // The result is the earlier visibility, not success; it is read first because Show may destroy
  // the window.
  const BOOL was = w->visible;
  ws->Show(hwnd, command);
  return was;
}

BOOL IsWindowVisible(HWND hwnd) {
  auto* w = WindowSystem::Get()->Find(hwnd);
  return w && w->visible;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  WindowSystem* ws = WindowSystem::Get();
  auto* w = ws->Find(hwnd);
  if (!w)
    return 0;
  const BOOL was_disabled = !w->enabled;
  ws->Enable(hwnd, enable != 0);
  return was_disabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
  auto* w = WindowSystem::Get()->Find(hwnd);
  return w && w->enabled;
}

BOOL IsIconic(HWND hwnd) {
  auto* w = WindowSystem::Get()->Find(hwnd);
  return w && w->state == SW_SHOWMINIMIZED;
}

BOOL IsZoomed(HWND hwnd) {
  auto* w = WindowSystem::Get()->Find(hwnd);
  return w && w->state == SW_SHOWMAXIMIZED;
}

HWND GetParent(HWND hwnd) {
  auto* w = WindowSystem::Get()->Find(hwnd);
  if (!w)
    return nullptr;
  // For a top-level window this is the owner, so a loop over GetParent can leave the window tree.
  return w->top_level() ? w->owner : w->parent;
}

HWND GetWindowOwner(HWND hwnd) {
  auto* w = WindowSystem::Get()->Find(hwnd);
  return w ? w->owner : nullptr;
}

DWORD GetWindowStyle(HWND hwnd) {
  auto* w = WindowSystem::Get()->Find(hwnd);
  if (!w)
    return 0;
  DWORD style = w->style;
  if (w->visible)
    style |= WS_VISIBLE;
  if (!w->enabled)
    style |= WS_DISABLED;
  return style;
}

DWORD GetWindowExStyle(HWND hwnd) {
  auto* w = WindowSystem::Get()->Find(hwnd);
  return w ? w->ex_style : 0;
}

void SetWindowStyle(HWND hwnd, DWORD style) {
  // A window cannot change between child and top-level, and the visible and disabled bits are
  // ignored because Show and Enable control them.
  if (auto* w = WindowSystem::Get()->Find(hwnd))
    w->style = (w->style & WS_CHILD) | (style & ~(WS_VISIBLE | WS_DISABLED | WS_CHILD));
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
  WindowSystem* ws = WindowSystem::Get();
  auto* w = ws->Find(hwnd);
  if (!w || !rect)
    return 0;
  POINT o = ws->ClientOrigin(hwnd);
  *rect = RECT{o.x, o.y, o.x + RectWidth(w->rect), o.y + RectHeight(w->rect)};
  return 1;
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
  auto* w = WindowSystem::Get()->Find(hwnd);
  if (!w || !rect)
    return 0;
  *rect = RECT{0, 0, RectWidth(w->rect), RectHeight(w->rect)};
  return 1;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  WindowSystem* ws = WindowSystem::Get();
  if (!ws->Find(hwnd))
    return 0;
  ws->Move(hwnd, RECT{x, y, x + width, y + height}, repaint != 0);
  return 1;
}

// The second argument, the stacking order, is ignored.
BOOL SetWindowPos(HWND hwnd, HWND, int x, int y, int cx, int cy, UINT flags) {
  WindowSystem* ws = WindowSystem::Get();
  auto* w = ws->Find(hwnd);
  if (!w)
    return 0;
  RECT r = w->rect;
  if (!(flags & SWP_NOMOVE)) {
    // The far edges move by the same distance before left and top are overwritten, which keeps the
    // size: (10,10,110,60) moved to (30,40) becomes (30,40,130,90).
    r.right += x - r.left;
    r.bottom += y - r.top;
    r.left = x;
    r.top = y;
  }
  if (!(flags & SWP_NOSIZE)) {
    r.right = r.left + cx;
    r.bottom = r.top + cy;
  }
  ws->Move(hwnd, r, true);
  if (flags & SWP_SHOWWINDOW)
    ws->Show(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNOACTIVATE : SW_SHOW);
  if (flags & SWP_HIDEWINDOW)
    ws->Show(hwnd, SW_HIDE);
  return 1;
}

BOOL ClientToScreen(HWND hwnd, POINT* point) {
  WindowSystem* ws = WindowSystem::Get();
  if (!ws->Find(hwnd) || !point)
    return 0;
  POINT o = ws->ClientOrigin(hwnd);
  point->x += o.x;
  point->y += o.y;
  return 1;
}

BOOL ScreenToClient(HWND hwnd, POINT* point) {
  WindowSystem* ws = WindowSystem::Get();
  if (!ws->Find(hwnd) || !point)
    return 0;
  POINT o = ws->ClientOrigin(hwnd);
  point->x -= o.x;
  point->y -= o.y;
  return 1;
}

BOOL GetCursorPos(POINT* point) {
  if (!point)
    return 0;
  *point = WindowSystem::Get()->host()->GetCursorPos();
  return 1;
}

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL) {
  WindowSystem* ws = WindowSystem::Get();
  if (!ws->Find(hwnd))
    return 0;
  ws->Invalidate(hwnd, rect);
  return 1;
}

BOOL UpdateWindow(HWND hwnd) {
  WindowSystem* ws = WindowSystem::Get();
  if (!ws->Find(hwnd))
    return 0;
  // Paints the pending areas of all visible top-level windows, not just this one.
  ws->FlushPaints();
  return 1;
}

BOOL SetWindowText(HWND hwnd, const char16_t* text) {
  WindowSystem* ws = WindowSystem::Get();
  if (!ws->Find(hwnd))
    return 0;
  ws->SetTitle(hwnd, text ? base::string16(text) : base::string16());
  return 1;
}

base::string16 GetWindowText(HWND hwnd) {
  auto* w = WindowSystem::Get()->Find(hwnd);
  return w ? w->title : base::string16();
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse_ms) {
  return WindowSystem::Get()->SetTimer(hwnd, id, elapse_ms);
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) { return WindowSystem::Get()->KillTimer(hwnd, id) ? 1 : 0; }

HWND SetFocus(HWND hwnd) { return WindowSystem::Get()->SetFocus(hwnd); }
HWND GetFocus() { return WindowSystem::Get()->focus(); }
HWND SetCapture(HWND hwnd) { return WindowSystem::Get()->SetCapture(hwnd); }
BOOL ReleaseCapture() {
  WindowSystem::Get()->ReleaseCapture();
  return 1;
}
HWND GetCapture() { return WindowSystem::Get()->capture(); }
HWND GetActiveWindow() { return WindowSystem::Get()->active(); }
HWND SetActiveWindow(HWND hwnd) {
  HWND old = WindowSystem::Get()->active();
  WindowSystem::Get()->Activate(hwnd);
  return old;
}

int SetCursor(int cursor) {
  WindowSystem* ws = WindowSystem::Get();
  static int current = IDC_ARROW;
  int old = current;
  current = cursor;
  // While the pointer is captured the shape belongs to the capturing window, otherwise to the
  // active one.
  HWND target = ws->capture() ? ws->capture() : ws->active();
  ws->host()->SetCursorShape(target ? ws->TopLevelOf(target) : nullptr, cursor);
  return old;
}

RECT GetWorkArea() { return WindowSystem::Get()->host()->GetWorkArea(); }

// Gives null outside WM_PAINT. The context is lent by FlushPaints, which destroys it after
// painting, so the caller must not.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
  if (!ps || !WindowSystem::Get()->BeginPaint(hwnd, ps))
    return nullptr;
  return ps->hdc;
}

// Nothing to release: PaintWindow removes the paint record and restores the context itself.
BOOL EndPaint(HWND, const PAINTSTRUCT*) { return 1; }

}  // namespace uibase
