#ifndef UIBASE_TOOL_TIP_WINDOW_H_
#define UIBASE_TOOL_TIP_WINDOW_H_

#include "base/strings/string16.h"
#include "uibase/window_system.h"

namespace uibase {

class CPaintManagerUI;

// The small popup that shows a control's tool tip near the mouse.
class ToolTipWindow {
 public:
  ToolTipWindow();
  ~ToolTipWindow();
  void Show(HWND owner, const base::string16& text, POINT screen, CPaintManagerUI* manager);
  void Hide();
  HWND hwnd() const { return m_hWnd; }
  const base::string16& text() const { return m_sText; }

 private:
  LRESULT Proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
  HWND m_hWnd = nullptr;
  base::string16 m_sText;
  CPaintManagerUI* m_pManager = nullptr;
};

}  // namespace uibase

#endif  // UIBASE_TOOL_TIP_WINDOW_H_
