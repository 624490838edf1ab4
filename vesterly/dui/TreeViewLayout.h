#ifndef VESTERLY_DUI_TREEVIEWLAYOUT_H_
#define VESTERLY_DUI_TREEVIEWLAYOUT_H_

#include "uibase/vertical_layout.h"
#include "uibase/window_wnd.h"

namespace ui {

// A vertical layout hosting a native child window (one of the result page's
// trees): the window follows the layout's position and visibility.
class TreeViewLayout : public uibase::CVerticalLayoutUI {
 public:
  const char16_t* GetClass() const override { return u"TreeViewLayout"; }
  void* GetInterface(const base::string16& name) override;
  void SetPos(uibase::RECT rc, bool bNeedInvalidate = true) override;
  void SetVisible(bool visible = true) override;
  void SetInternVisible(bool visible = true) override;

  // Not owned; the window must outlive this layout or be unset first.
  void SetHostedWindow(uibase::CWindowWnd* window) { hosted_ = window; }
  uibase::CWindowWnd* hosted_window() const { return hosted_; }
  // Moves the hosted window to the layout's current position.
  void SyncHostedWindow();

 private:
  void ShowHosted(bool visible);
  uibase::CWindowWnd* hosted_ = nullptr;
};

}  // namespace ui

#endif  // VESTERLY_DUI_TREEVIEWLAYOUT_H_
