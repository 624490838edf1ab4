// The main window's links out of the program: web pages of the product site
// and the desktop's disk and computer management tools.
#include <string>
#include <utility>

#include "common/web_pages.h"
#include "dui/OutsideOpener.h"
#include "dui/VesterlyFrame.h"
#include "platform/system_tools.h"

namespace ui {

void VesterlyFrame::BindLinkButtons() {
  BindClick(u"btnLineButton", [this](uibase::TNotifyUI&) { OpenPage(kWebPageConsultation); });
  BindClick(u"LineButton", [this](uibase::TNotifyUI&) { OpenPage(kWebPageConsultation); });
  BindClick(u"btnPdfJmp", [this](uibase::TNotifyUI&) { OpenPage(kWebPageDownload); });
}

void VesterlyFrame::OpenPage(std::string_view page) {
  // A desktop without a program to open pages, or whose opener finds no
  // browser, says so.
  const std::string shown(page);
  OpenOutside(
      m_hWnd, [shown](plat::OpenResult result) { return OpenWebPage(shown, std::move(result)); },
      u"没有找到可以打开网页的程序!");
}

void VesterlyFrame::OpenManagementTool(const char* console, const char16_t* missingText) {
  // Started for the invoking user; a desktop without such a program says so.
  if (!plat::OpenSystemTool(console))
    ShowMessage(missingText);
}

}  // namespace ui
