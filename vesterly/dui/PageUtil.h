#ifndef VESTERLY_DUI_PAGEUTIL_H_
#define VESTERLY_DUI_PAGEUTIL_H_

#include "base/strings/string16.h"
#include "uibase/control.h"
#include "uibase/option.h"
#include "uibase/paint_manager.h"

namespace ui {

// The option (or tick box) of that name in the window, or null.
inline uibase::COptionUI* FindOption(uibase::CPaintManagerUI* manager,
                                     const base::string16& name) {
  uibase::CControlUI* control = manager ? manager->FindControl(name) : nullptr;
  return control ? static_cast<uibase::COptionUI*>(control->GetInterface(u"Option")) : nullptr;
}

// Each does nothing for null.
inline void SetVisible(uibase::CControlUI* control, bool visible) {
  if (control)
    control->SetVisible(visible);
}

inline void SetEnabled(uibase::CControlUI* control, bool enabled) {
  if (control)
    control->SetEnabled(enabled);
}

}  // namespace ui

#endif  // VESTERLY_DUI_PAGEUTIL_H_
