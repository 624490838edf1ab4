// The main window's links out of the program: web pages of the product site
// and the desktop's disk and computer management tools.
#include "common/web_pages.h"
#include "dui/VesterlyFrame.h"
#include "platform/system_tools.h"

namespace ui {

void VesterlyFrame::BindLinkButtons() {
  BindClick(u"btnLineButton", [](uibase::TNotifyUI&) { OpenWebPage(kWebPageConsultation); });
  BindClick(u"LineButton", [](uibase::TNotifyUI&) { OpenWebPage(kWebPageConsultation); });
  BindClick(u"btnPdfJmp", [](uibase::TNotifyUI&) { OpenWebPage(kWebPageDownload); });
}

void VesterlyFrame::OpenManagementTool(const char* console, const char16_t* missingText) {
  // Started for the invoking user; a desktop without such a program says so.
  if (!plat::OpenSystemTool(console))
    ShowMessage(missingText);
}

}  // namespace ui
