#ifndef TESTS_VESTERLY_DUI_RESULT_PAGE_HOST_H_
#define TESTS_VESTERLY_DUI_RESULT_PAGE_HOST_H_

#include <string>
#include <vector>

#include "controller/RecoverController.h"
#include "dui/DisplayListUI.h"
#include "dui/IconBar.h"
#include "dui/ScanParams.h"
#include "dui/SearchEdit.h"
#include "dui/ThumbBar.h"
#include "dui/ThumbViewTileLayout.h"
#include "dui/TreeViewLayout.h"
#include "dui/WindowBase.h"
#include "dui/WizardModeResultWidget.h"

namespace result_page_test {

using namespace ui;

// The main window's layout around the page: its two count labels.
inline constexpr char kHostLayout[] = R"(<Window size="1000,640"><VerticalLayout bkcolor="#FFF5F7FA">
    <Label name="ScanTitle" height="24"/><WizardModeResultWidget/>
    <Label name="BottomStatus" height="24"/></VerticalLayout></Window>)";

// Performs no scan: it notes the commands in the order they arrive.
class FakeController : public RecoverController {
 public:
  void PauseScan() override { calls.push_back("pause"); }
  void ResumeScan() override { calls.push_back("resume"); }
  void StopScan() override { calls.push_back("stop"); }
  // The page reads the scan mode through this pointer, so a test sets params.mode before it starts
  // the scan on the page.
  ScanParams* GetScanParams() override { return &params; }
  std::vector<std::string> calls;
  ScanParams params;
};

// The main window as the page sees it; its layout is "PageHost.xml".
class PageHostWindow : public WindowBase, public ResultPageHost {
 public:
  // The list is passed on as it is, null entries included.
  std::vector<PartitionerInfo*> GetChosenVolumes() const override { return volumes; }
  void GoHome() override { ++homes; }
  AbstractRecoverController* GetRecoverController() const override {
    // The getter is const but the page needs a controller it can command, hence the cast.
    return const_cast<FakeController*>(&controller);
  }
  uibase::CControlUI* CreateControl(const base::string16& cls) override {
    if (cls == u"WizardModeResultWidget") {
      page = new WizardModeResultWidget(this, GetPaintManager());
      page->BuildFromXml(u"WizardModeResultWidget.xml");
      return page;
    }
    if (cls == u"DisplayList")
      return new DisplayListUI;
    if (cls == u"SearchEdit")
      return new SearchEdit;
    if (cls == u"ThumbViewTileLayout")
      return new ThumbViewTileLayout;
    if (cls == u"ThumbBar")
      return new ThumbBar;
    if (cls == u"TreeViewLayout")
      return new TreeViewLayout;
    if (cls == u"IconBar")
      return new IconBar;
    return nullptr;
  }
  // Relies on CreateControl having set the page, so the layout must name WizardModeResultWidget.
  void InitWindow() override { page->InitWidget(); }

  WizardModeResultWidget* page = nullptr;
  std::vector<PartitionerInfo*> volumes;
  FakeController controller;
  int homes = 0;

 protected:
  const char16_t* GetWindowClassName() const override { return u"PageHostWindow"; }
  base::string16 GetSkinFile() override { return u"PageHost.xml"; }
};

}  // namespace result_page_test

#endif  // TESTS_VESTERLY_DUI_RESULT_PAGE_HOST_H_
