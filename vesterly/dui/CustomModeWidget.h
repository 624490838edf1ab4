#ifndef VESTERLY_DUI_CUSTOMMODEWIDGET_H_
#define VESTERLY_DUI_CUSTOMMODEWIDGET_H_

#include "dui/BaseWidget.h"

namespace ui {

// The first page of standard mode: one large button per recovery situation;
// each sends its mode id (100 to 105) to the main window.
class CustomModeWidget : public BaseWidget {
 public:
  using BaseWidget::BaseWidget;
  void InitWidget() override;

 private:
  uibase::CControlUI* layoutMain_ = nullptr;
};

}  // namespace ui

#endif  // VESTERLY_DUI_CUSTOMMODEWIDGET_H_
