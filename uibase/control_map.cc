/*
 * Lists the shown controls that have a name or a text and keeps a file in step with that list.
 * DescribeShownControls goes through the shown windows whose paint manager has a root and runs
 * AddLine over each control tree. The Walk passed along carries the window's title, screen origin
 * and client area, and a pointer to the one string that all windows append to.
 * ControlMapFile::Update compares that string with what it last wrote and replaces the file only
 * when they differ.
 */
#include "uibase/control_map.h"

#include <cstdio>

#include "base/files/file_path.h"
#include "base/files/file_util.h"
#include "base/strings/utf_string_conversions.h"
#include "uibase/control.h"
#include "uibase/option.h"
#include "uibase/paint_manager.h"
#include "uibase/window_system.h"

namespace uibase {

const char kControlMapVariable[] = "UIBASE_CONTROL_MAP";

namespace {

std::string OneLine(const base::string16& text) {
  std::string out = base::UTF16ToUTF8(text);
  for (char& c : out) {
    if (c == '\t' || c == '\r' || c == '\n')
      c = ' ';
  }
  return out;
}

// The window and every parent up to its top-level window are shown.
bool Shown(HWND hwnd) {
  for (; hwnd; hwnd = (GetWindowStyle(hwnd) & WS_CHILD) ? GetParent(hwnd) : nullptr) {
    if (!IsWindowVisible(hwnd))
      return false;
  }
  return true;
}

struct Walk {
  std::string title;
  POINT origin;
  RECT client;
  std::string* out;
};

CControlUI* AddLine(CControlUI* control, void* data) {
  const Walk& walk = *static_cast<Walk*>(data);
  const base::string16 name = control->GetName();
  const base::string16 text = control->GetText();
  if (name.empty() && text.empty())
    return nullptr;
  RECT visible = control->GetPos();
  // Each ancestor's rectangle cuts the visible part down. A control from 90 to 130 in a container
  // that ends at 100 keeps 90 to 100, so its centre is reported as 95 plus the window's origin;
  // one with nothing left gets no line.
  for (CControlUI* p = control->GetParent(); p; p = p->GetParent()) {
    if (!IntersectRect(&visible, visible, p->GetPos()))
      return nullptr;
  }
  if (!IntersectRect(&visible, visible, walk.client))
    return nullptr;
  std::string state = control->IsEnabled() ? "e" : "d";
  auto* option = static_cast<COptionUI*>(control->GetInterface(u"Option"));
  if (option && option->IsSelected())
    state += "s";
  char numbers[96];
  snprintf(numbers, sizeof(numbers), "%d\t%d\t%d\t%d",
           walk.origin.x + (visible.left + visible.right) / 2,
           walk.origin.y + (visible.top + visible.bottom) / 2, RectWidth(visible),
           RectHeight(visible));
  *walk.out += walk.title + "\t" + OneLine(name) + "\t" + numbers + "\t" + state + "\t" +
               OneLine(text) + "\n";
  return nullptr;  // on to the next control
}

}  // namespace

std::string DescribeShownControls() {
  std::string out;
  WindowSystem* ws = WindowSystem::Get();
  for (HWND hwnd : ws->AllWindows()) {
    CPaintManagerUI* manager = CPaintManagerUI::FromWindow(hwnd);
    if (!manager || !manager->GetRoot() || !Shown(hwnd))
      continue;
    Walk walk;
    walk.title = OneLine(GetWindowText(ws->TopLevelOf(hwnd)));
    ClientToScreen(hwnd, &walk.origin);
    GetClientRect(hwnd, &walk.client);
    walk.out = &out;
    manager->GetRoot()->FindControl(AddLine, &walk, UIFIND_VISIBLE);
  }
  return out;
}

void ControlMapFile::Update() {
  stale_ = false;
  std::string lines = DescribeShownControls();
  if (lines == written_)
    return;
  // Readers never see a half-written file.
  const base::FilePath target(path_);
  const base::FilePath next(path_ + ".new");
  // written_ changes only after both the write and the rename succeed, so a later call tries again
  // after a failure even when the lines are the same.
  if (base::WriteFile(next, lines) && base::Move(next, target))
    written_ = std::move(lines);
}

}  // namespace uibase
