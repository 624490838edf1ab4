#ifndef UIBASE_WINDOW_HOST_H_
#define UIBASE_WINDOW_HOST_H_

#include "uibase/control.h"

namespace uibase {

// A control that carries a child window of its paint window: the window
// takes the control's rectangle at every layout and shows only while the
// control does (a hidden tab page hides it). The window is not owned.
class CWindowHostUI : public CControlUI {
 public:
  const char16_t* GetClass() const override;
  void* GetInterface(const base::string16& name) override;

  void SetHostedWindow(HWND hwnd);
  HWND GetHostedWindow() const { return m_hHosted; }

  void SetPos(RECT rc, bool bNeedInvalidate = true) override;
  void SetVisible(bool visible = true) override;
  void SetInternVisible(bool visible = true) override;

 private:
  void Sync();
  HWND m_hHosted = nullptr;
};

}  // namespace uibase

#endif  // UIBASE_WINDOW_HOST_H_
