#include "dui/WidgetFactory.h"

#include "dui/CustomModeWidget.h"
#include "dui/WizardModeDiskListWidget.h"
#include "dui/WizardModeFileTypeWidget.h"
#include "dui/WizardModeResultWidget.h"
#include "dui/WizardModeScanWidget.h"

namespace ui {

BaseWidget* CreateWidget(const base::string16& xmlFile, WindowBase* owner, int32_t id,
                         uibase::CPaintManagerUI* paintManager) {
  BaseWidget* page = nullptr;
  switch (id) {
    case kCustomModePageId:
      page = new CustomModeWidget(owner, paintManager);
      break;
    case kDiskListPageId:
      page = new WizardModeDiskListWidget(owner, paintManager);
      break;
    case kScanModePageId:
      page = new WizardModeScanWidget(owner, paintManager);
      break;
    case kFileTypePageId:
      page = new WizardModeFileTypeWidget(owner, paintManager);
      break;
    case kResultPageId:
      page = new WizardModeResultWidget(owner, paintManager);
      break;
    default:
      return nullptr;
  }
  RegisterWidget(id, page);
  page->BuildFromXml(xmlFile);
  return page;
}

BaseWidget* CreatePageForClass(const base::string16& className, WindowBase* owner,
                               uibase::CPaintManagerUI* paintManager) {
  static const struct {
    const char16_t* className;
    const char16_t* xmlFile;
    int32_t id;
  } kPages[] = {
      {u"CustomWidget", u"CustomWidget.xml", kCustomModePageId},
      {u"WizardModeDiskListWidget", u"WizardModeDiskListWidget.xml", kDiskListPageId},
      {u"WizardModeScanWidget", u"WizardModeScanWidget.xml", kScanModePageId},
      {u"WizardModeFileTypeWidget", u"WizardModeFileTypeWidget.xml", kFileTypePageId},
      {u"WizardModeResultWidget", u"WizardModeResultWidget.xml", kResultPageId},
  };
  for (const auto& page : kPages) {
    if (className == page.className)
      return CreateWidget(page.xmlFile, owner, page.id, paintManager);
  }
  return nullptr;
}

}  // namespace ui
