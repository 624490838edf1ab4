#ifndef VESTERLY_DUI_WIZARDMODEFILETYPEWIDGET_H_
#define VESTERLY_DUI_WIZARDMODEFILETYPEWIDGET_H_

#include <array>
#include <cstdint>

#include "dui/BaseWidget.h"

struct ScanParams;

namespace uibase {
class COptionUI;
}

namespace ui {

// The file-type page (both modes): independent tick boxes for all files and
// the six categories; the first ticked one becomes the scan's file type.
class WizardModeFileTypeWidget : public BaseWidget {
 public:
  static constexpr int kOptionCount = 7;

  using BaseWidget::BaseWidget;
  void InitWidget() override;

  // Writes the first ticked option's type into |params| and returns 0; -1
  // when none is ticked.
  int32_t GetFileType(ScanParams* params);
  // Shows the step bar in wizard mode only and ticks every option.
  void ResetSelection();

 private:
  void OnAllClicked();
  void OnCategoryClicked(uibase::COptionUI* option);

  // In the order of their file types (0 all, 1 pictures ... 6 other).
  std::array<uibase::COptionUI*, kOptionCount> options_{};
  uibase::CControlUI* wizdStep_ = nullptr;
};

}  // namespace ui

#endif  // VESTERLY_DUI_WIZARDMODEFILETYPEWIDGET_H_
