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
  // A desktop without a program to open pages, whose opener finds no
  // browser, or whose opener fails says which.
  const std::string shown(page);
  OpenOutside(
      m_hWnd, [shown](plat::OpenResult result) { return OpenWebPage(shown, std::move(result)); },
      {u"没有找到可以打开网页的程序!", u"没有找到可以打开网页的程序!", u"打开网页失败!"});
}

void VesterlyFrame::OpenManagementTool(const char* console, const char16_t* missingText,
                                       const char16_t* failedText) {
  // Started for the invoking user; a desktop without such a program, or a
  // program that fails at once, says so.
  if (plat::FindSystemTool(console).empty()) {
    ShowMessage(missingText);
    return;
  }
  const std::string name(console);
  OpenOutside(
      m_hWnd,
      [name](plat::OpenResult result) { return plat::OpenSystemTool(name, std::move(result)); },
      {failedText, failedText, failedText});
}

}  // namespace ui
