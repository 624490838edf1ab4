#ifndef VESTERLY_DUI_BASEWIDGET_H_
#define VESTERLY_DUI_BASEWIDGET_H_

#include <cstdint>

#include "base/strings/string16.h"
#include "uibase/vertical_layout.h"
#include "uibase/window_impl_base.h"

namespace ui {

class WindowBase;

// A page of the main window: a vertical layout that builds its content from
// its own layout file and binds its handlers into the owner window's table.
class BaseWidget : public uibase::CVerticalLayoutUI, public uibase::CNotifyPump {
 public:
  BaseWidget(WindowBase* owner, uibase::CPaintManagerUI* paintManager);
  ~BaseWidget() override;

  // Builds the file (the owner as control factory) and adds the result as
  // the page's child; false when nothing was built.
  virtual bool BuildFromXml(const base::string16& xmlFile);
  // Each page finds its controls and binds its handlers here.
  virtual void InitWidget() {}

  // Builds a control tree from a layout file, or null.
  uibase::CControlUI* CreateFromXml(const base::string16& xmlFile);

  WindowBase* GetOwner() const { return owner_; }
  uibase::CControlUI* GetRootControl() const { return root_; }

 protected:
  uibase::CPaintManagerUI* paintManager_;
  WindowBase* owner_;
  uibase::CControlUI* root_ = nullptr;
};

// The process-wide registry of pages by id (0 custom mode, 1 disk list,
// 2 scan mode, 3 file type, 4 result). It does not own the pages.
// Registers |widget| under |id| unless the id is taken (the first stays).
void RegisterWidget(int32_t id, BaseWidget* widget);
// InitWidget of every registered page in ascending id order.
void InitAllWidgets();
// The page of that id, or null.
BaseWidget* GetWidget(int32_t id);

}  // namespace ui

#endif  // VESTERLY_DUI_BASEWIDGET_H_
