#ifndef VESTERLY_DUI_WIDGETFACTORY_H_
#define VESTERLY_DUI_WIDGETFACTORY_H_

#include <cstdint>

#include "base/strings/string16.h"
#include "dui/BaseWidget.h"

namespace ui {

enum PageId : int32_t {
  kCustomModePageId = 0,
  kDiskListPageId = 1,
  kScanModePageId = 2,
  kFileTypePageId = 3,
  kResultPageId = 4,
};

// Makes the page of |id|, registers it and builds it from |xmlFile|; null
// (and nothing registered) for an id without a page class.
BaseWidget* CreateWidget(const base::string16& xmlFile, WindowBase* owner, int32_t id,
                         uibase::CPaintManagerUI* paintManager);

// The page that a layout names by its class ("CustomWidget", ...), built
// from its own layout file; null for any other class.
BaseWidget* CreatePageForClass(const base::string16& className, WindowBase* owner,
                               uibase::CPaintManagerUI* paintManager);

}  // namespace ui

#endif  // VESTERLY_DUI_WIDGETFACTORY_H_
