#ifndef VESTERLY_DUI_WIZARDMODESCANWIDGET_H_
#define VESTERLY_DUI_WIZARDMODESCANWIDGET_H_

#include <cstdint>

#include "dui/BaseWidget.h"

namespace uibase {
class COptionUI;
}

namespace ui {

// Wizard page 2: quick, deep or formatted-volume scan, preselected from the
// settings; a mask marks the description of the mode clicked.
class WizardModeScanWidget : public BaseWidget {
 public:
  using BaseWidget::BaseWidget;
  void DoEvent(uibase::TEventUI& event) override { BaseWidget::DoEvent(event); }
  void InitWidget() override;

  // Writes the first selected option's mode (0, 1, 2) and returns 0; -1
  // when none is selected.
  int32_t GetScanMode(int32_t* mode);
  // Selects the option of the setting "LastSelectScanMode".
  void LoadLastScanMode();

 private:
  void MoveMask(uibase::CControlUI* content);

  uibase::COptionUI* optQuickScan_ = nullptr;
  uibase::COptionUI* optDeepScan_ = nullptr;
  uibase::COptionUI* optFormatedScan_ = nullptr;
  uibase::CControlUI* selectMask_ = nullptr;
  uibase::CControlUI* errDeleteContent_ = nullptr;
  uibase::CControlUI* deepScanContent_ = nullptr;
  uibase::CControlUI* formatScanContent_ = nullptr;
  uibase::CControlUI* wizdStep_ = nullptr;
};

}  // namespace ui

#endif  // VESTERLY_DUI_WIZARDMODESCANWIDGET_H_
