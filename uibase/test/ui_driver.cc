/*
 * Turns test actions into window-system input and reads the results back as text or pictures.
 * Named actions look up the control, which brings the layout up to date, and send input to its
 * centre; mouse actions share Input, which converts coordinates, while typing and keys go straight
 * to the top-level window. The loop then runs until idle, so a test can check the effects as soon
 * as the call returns. The dump, list and PNG helpers read state and send no input.
 */
#include "uibase/test/ui_driver.h"

#include <cairo.h>
#include <stdio.h>
#include <unistd.h>

#include <sstream>

#include "base/message_loop/message_loop.h"
#include "base/strings/utf_string_conversions.h"
#include "uibase/container.h"
#include "uibase/control.h"
#include "uibase/headless_host.h"
#include "uibase/list.h"
#include "uibase/message_translator.h"
#include "uibase/paint_manager.h"

namespace uibase {
namespace test {

UiDriver::UiDriver(CPaintManagerUI* manager) : manager_(manager) {}

HWND UiDriver::hwnd() const { return manager_->GetPaintWindow(); }

CControlUI* UiDriver::Find(const base::string16& name) const {
  // A pending layout would leave old rectangles, and clicks are aimed by them.
  if (manager_->IsUpdateNeeded())
    manager_->UpdateLayout();
  return manager_->FindControl(name);
}

void UiDriver::RunUntilIdle() {
  base::MessageLoop* loop = base::MessageLoop::current();
  if (!loop)
    return;
  // Read before the nested run, to tell whether an outer loop is waiting for the quit message.
  const bool inside = loop->is_running();
  loop->RunUntilIdle();
  // Like a modal loop, a loop run inside another hands a quit message that
  // ended it on to the loop outside.
  int code = 0;
  if (inside && MessageTranslator::TakeQuit(&code))
    PostQuitMessage(code);
}

POINT UiDriver::CenterOf(CControlUI* control) {
  const RECT& rc = control->GetPos();
  return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

// Takes coordinates relative to the driven window, which may lie inside a top-level one. With
// origins (110,70) and (100,50), the point (5,5) is sent as (15,25).
void UiDriver::Input(UINT message, WPARAM wparam, POINT client) {
  WindowSystem* ws = WindowSystem::Get();
  HWND top = ws->TopLevelOf(hwnd());
  POINT origin = ws->ClientOrigin(hwnd());
  POINT top_origin = ws->ClientOrigin(top);
  POINT p{client.x + origin.x - top_origin.x, client.y + origin.y - top_origin.y};
  // Keeps the simulated cursor, in screen coordinates, in step with the message for code that asks
  // for its position.
  if (auto* headless = dynamic_cast<HeadlessHost*>(ws->host()))
    headless->set_cursor_pos(POINT{client.x + origin.x, client.y + origin.y});
  // Wheel messages carry screen coordinates, unlike the other mouse messages.
  if (message == WM_MOUSEWHEEL)
    p = POINT{client.x + origin.x, client.y + origin.y};
  ws->OnInput(top, message, wparam, MAKELPARAM(p.x, p.y));
}

void UiDriver::MoveTo(POINT client) {
  Input(WM_MOUSEMOVE, 0, client);
  RunUntilIdle();
}

void UiDriver::ClickAt(POINT client) {
  Input(WM_MOUSEMOVE, 0, client);
  Input(WM_LBUTTONDOWN, MK_LBUTTON, client);
  // The press is handled completely before the release is sent, including any layout or window
  // change it causes.
  RunUntilIdle();
  Input(WM_LBUTTONUP, 0, client);
  RunUntilIdle();
}

// Sends two plain clicks at one point; no double-click message is made here, so recognising the
// pair is left to the input path.
void UiDriver::DoubleClickAt(POINT client) {
  ClickAt(client);
  ClickAt(client);
}

void UiDriver::RightClickAt(POINT client) {
  Input(WM_MOUSEMOVE, 0, client);
  Input(WM_RBUTTONDOWN, MK_RBUTTON, client);
  Input(WM_RBUTTONUP, 0, client);
  RunUntilIdle();
}

bool UiDriver::Click(const base::string16& name) {
  CControlUI* c = Find(name);
  if (!c || !c->IsVisible())
    return false;
  // The click goes to a position, so a control lying over the centre receives it instead. True
  // means that the input was sent.
  ClickAt(CenterOf(c));
  return true;
}

bool UiDriver::DoubleClick(const base::string16& name) {
  CControlUI* c = Find(name);
  if (!c || !c->IsVisible())
    return false;
  DoubleClickAt(CenterOf(c));
  return true;
}

bool UiDriver::RightClick(const base::string16& name) {
  CControlUI* c = Find(name);
  if (!c || !c->IsVisible())
    return false;
  RightClickAt(CenterOf(c));
  return true;
}

void UiDriver::Wheel(POINT client, int notches) {
  const int delta = notches * WHEEL_DELTA;
  // The signed delta belongs in the high word: -1 notch is -120, which becomes 0xFF88. Without the
  // 16-bit cast, the sign would spread into the bits above that word.
  Input(WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<uint16_t>(delta)) << 16, client);
  RunUntilIdle();
}

void UiDriver::Type(const base::string16& text) {
  WindowSystem* ws = WindowSystem::Get();
  ws->OnTextInput(ws->TopLevelOf(hwnd()), text);
  RunUntilIdle();
}

void UiDriver::Key(WPARAM vk, bool shift, bool control) {
  WindowSystem* ws = WindowSystem::Get();
  // Modifiers travel as bits in the high word of lParam, with a repeat count of 1 in the low word;
  // no separate Shift or Control key events are sent.
  const LPARAM mods =
      static_cast<LPARAM>((shift ? UIKEY_SHIFT : 0) | (control ? UIKEY_CONTROL : 0)) << 16;
  ws->OnInput(ws->TopLevelOf(hwnd()), WM_KEYDOWN, vk, mods | 1);
  ws->OnInput(ws->TopLevelOf(hwnd()), WM_KEYUP, vk, mods | 1);
  RunUntilIdle();
}

bool SaveWindowPng(HWND hwnd, const std::string& path) {
  WindowSystem* ws = WindowSystem::Get();
  HWND top = ws->TopLevelOf(hwnd);
  // Marks the whole top-level window as dirty and paints it at once, without waiting for the loop.
  // The picture shows that window even if hwnd is a child of it.
  InvalidateRect(top, nullptr, 0);
  ws->FlushPaints();
  cairo_surface_t* buffer = ws->GetBackBuffer(top);
  if (!buffer)
    return false;
  // Written aside and renamed, so that a copy of the test running beside
  // this one never reads half a picture.
  const std::string part = path + "." + std::to_string(getpid()) + ".part";
  if (cairo_surface_write_to_png(buffer, part.c_str()) != CAIRO_STATUS_SUCCESS ||
      rename(part.c_str(), path.c_str()) != 0) {
    unlink(part.c_str());
    return false;
  }
  return true;
}

bool UiDriver::SavePng(const std::string& path) { return SaveWindowPng(hwnd(), path); }

namespace {

// An invisible control ends the walk there, so its children are left out too.
void Dump(CControlUI* c, int depth, std::ostringstream& out) {
  if (!c->IsVisible())
    return;
  const RECT& r = c->GetPos();
  out << std::string(depth * 2, ' ') << base::UTF16ToUTF8(c->GetClass());
  if (!c->GetName().empty())
    out << " \"" << base::UTF16ToUTF8(c->GetName()) << "\"";
  out << " [" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "]\n";
  if (auto* container = static_cast<CContainerUI*>(c->GetInterface(u"Container"))) {
    // The qualified calls bypass overrides, so the container's own children are listed even where
    // a subclass reports other items.
    for (int i = 0; i < container->CContainerUI::GetCount(); ++i)
      Dump(container->CContainerUI::GetItemAt(i), depth + 1, out);
  }
}

}  // namespace

std::vector<std::vector<base::string16>> UiDriver::ListRowTexts(
    const base::string16& name) const {
  std::vector<std::vector<base::string16>> rows;
  auto* list = FindAs<CListUI>(name, u"List");
  // A missing list fails the loop condition at once and gives no rows. The items must be
  // containers, as the cast below is unchecked.
  for (int i = 0; list && i < list->GetCount(); ++i) {
    auto* row = static_cast<CContainerUI*>(list->GetItemAt(i));
    std::vector<base::string16> texts;
    for (int j = 0; j < row->GetCount(); ++j)
      texts.push_back(row->GetItemAt(j)->GetText());
    rows.push_back(texts);
  }
  return rows;
}

std::string UiDriver::DumpTree() const {
  std::ostringstream out;
  if (manager_->IsUpdateNeeded())
    manager_->UpdateLayout();
  if (manager_->GetRoot())
    Dump(manager_->GetRoot(), 0, out);
  return out.str();
}

}  // namespace test
}  // namespace uibase
