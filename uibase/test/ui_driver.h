#ifndef UIBASE_TEST_UI_DRIVER_H_
#define UIBASE_TEST_UI_DRIVER_H_

#include <string>
#include <vector>

#include "base/strings/string16.h"
#include "uibase/control.h"
#include "uibase/window_system.h"

namespace uibase {

class CPaintManagerUI;

namespace test {

// Drives one window like a user would, through the same input path as the
// display (host input → messages → the loop → controls): find controls by
// name, click, double-click, right-click, type, press keys, turn the wheel.
// Every action runs the loop until idle afterwards; inside a running loop, a
// quit message taken then is handed on to that loop.
class UiDriver {
 public:
  explicit UiDriver(CPaintManagerUI* manager);

  CPaintManagerUI* manager() const { return manager_; }
  HWND hwnd() const;
  // The control of that name, or null.
  CControlUI* Find(const base::string16& name) const;
  template <typename T>
  T* FindAs(const base::string16& name, const char16_t* kind) const {
    CControlUI* c = Find(name);
    return c ? static_cast<T*>(c->GetInterface(kind)) : nullptr;
  }

  // False when the control is missing or not visible.
  bool Click(const base::string16& name);
  bool DoubleClick(const base::string16& name);
  bool RightClick(const base::string16& name);
  void ClickAt(POINT client);
  void DoubleClickAt(POINT client);
  void RightClickAt(POINT client);
  void MoveTo(POINT client);
  void Wheel(POINT client, int notches);  // positive: away from the user (up)
  void Type(const base::string16& text);
  void Key(WPARAM vk, bool shift = false, bool control = false);
  void RunUntilIdle();

  // The control's centre in the window's client pixels.
  static POINT CenterOf(CControlUI* control);
  // Paints the window now and writes it to a PNG file.
  bool SavePng(const std::string& path);
  // "Class name [l,t,r,b]" per visible control, indented by depth.
  std::string DumpTree() const;
  // The texts of each row's cells of the list of that name (none when missing).
  std::vector<std::vector<base::string16>> ListRowTexts(const base::string16& name) const;

 private:
  void Input(UINT message, WPARAM wparam, POINT client);
  CPaintManagerUI* manager_;
};

// Saves any window's back buffer as PNG (paints pending changes first).
bool SaveWindowPng(HWND hwnd, const std::string& path);

}  // namespace test
}  // namespace uibase

#endif  // UIBASE_TEST_UI_DRIVER_H_
