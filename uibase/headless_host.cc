/*
 * Stands in for a display by keeping window records in memory. Calls change the record of a
 * handle, and SetNativeState reports the new state back to the WindowSystem before it returns.
 * Drawing, titles, activation and pointer grabs do nothing, and no input is ever pending.
 */
#include "uibase/headless_host.h"

#include "uibase/window_system.h"

namespace uibase {

HeadlessHost::HeadlessHost(double dpi, RECT work_area) : dpi_(dpi), work_area_(work_area) {}

bool HeadlessHost::IsShown(HWND hwnd) const {
  // Unlike [], find adds no record for an unknown handle, which counts as not shown.
  auto it = windows_.find(hwnd);
  return it != windows_.end() && it->second.shown;
}

void HeadlessHost::CreateNativeWindow(HWND hwnd, const RECT& rect, bool, HWND) {
  // A new window starts hidden and in normal state, with its own rect as the one to restore.
  windows_[hwnd] = NativeWindow{rect, rect, false, SW_SHOWNORMAL};
}

void HeadlessHost::DestroyNativeWindow(HWND hwnd) { windows_.erase(hwnd); }

void HeadlessHost::ShowNativeWindow(HWND hwnd, bool visible) { windows_[hwnd].shown = visible; }

void HeadlessHost::MoveNativeWindow(HWND hwnd, const RECT& rect) { windows_[hwnd].rect = rect; }

void HeadlessHost::SetNativeTitle(HWND, const std::string&) {}
void HeadlessHost::SetNativeIcon(HWND, cairo_surface_t*) {}

void HeadlessHost::SetNativeState(HWND hwnd, int show_command) {
  NativeWindow& w = windows_[hwnd];
  WindowSystem* ws = WindowSystem::Get();
  // What a window manager would do, at once.
  if (show_command == SW_MAXIMIZE && w.state != SW_SHOWMAXIMIZED) {
    // A window at 100,100,500,400 keeps that rect in restore and is configured to the work area;
    // SW_RESTORE later sends it back. A second maximize is skipped by the condition above, so it
    // can't overwrite restore.
    w.restore = w.rect;
    w.state = SW_SHOWMAXIMIZED;
    ws->OnNativeState(hwnd, SW_SHOWMAXIMIZED);
    ws->OnNativeConfigure(hwnd, work_area_);
  } else if (show_command == SW_MINIMIZE || show_command == SW_SHOWMINIMIZED) {
    w.state = SW_SHOWMINIMIZED;
    ws->OnNativeState(hwnd, SW_SHOWMINIMIZED);
  } else if (show_command == SW_RESTORE) {
    // Read before the state is overwritten; only a maximized window gets its saved rect back.
    const bool was_max = w.state == SW_SHOWMAXIMIZED;
    w.state = SW_SHOWNORMAL;
    ws->OnNativeState(hwnd, SW_SHOWNORMAL);
    if (was_max)
      ws->OnNativeConfigure(hwnd, w.restore);
  }
}

void HeadlessHost::ActivateNativeWindow(HWND) {}
void HeadlessHost::SetNativeMinSize(HWND hwnd, SIZE min) { windows_[hwnd].min = min; }

SIZE HeadlessHost::MinSize(HWND hwnd) const {
  auto it = windows_.find(hwnd);
  return it != windows_.end() ? it->second.min : SIZE{};
}
void HeadlessHost::Present(HWND, cairo_surface_t*, const RECT&) {}
void HeadlessHost::BeginMoveResize(HWND, int, POINT) {}
void HeadlessHost::SetCursorShape(HWND, int cursor) { cursor_shape_ = cursor; }
void HeadlessHost::SetTextCursor(HWND, const RECT&) {}
void HeadlessHost::GrabPointer(HWND, bool) {}
RECT HeadlessHost::GetWorkArea() { return work_area_; }
POINT HeadlessHost::GetCursorPos() { return cursor_; }
double HeadlessHost::GetDpi() { return dpi_; }
int HeadlessHost::GetFd() { return -1; }
bool HeadlessHost::HasPendingInput() { return false; }
void HeadlessHost::PumpInput() {}

}  // namespace uibase
