// The main window's commands: control bindings, title-bar buttons, the
// application menu, menu and tree messages, exit.
#include <map>

#include "app/RecoverApp.h"
#include "base/strings/stringprintf.h"
#include "common/LanguageItem.h"
#include "common/LanguageList.h"
#include "common/LanguageManager.h"
#include "common/web_pages.h"
#include "controller/AbstractRecoverController.h"
#include "dui/AboutDialog.h"
#include "dui/DuiMessageBox.h"
#include "dui/PromptDialog.h"
#include "dui/SetingDialog.h"
#include "dui/VesterlyFrame.h"
#include "dui/WidgetFactory.h"
#include "dui/WizardModeDiskListWidget.h"
#include "Profile/ProfileService.h"
#include "uibase/menu.h"

namespace ui {

namespace {

constexpr uibase::UINT kMenuCommandMessage = uibase::WM_USER + 121;
constexpr uibase::UINT kTreeTickMessage = uibase::WM_USER + 103;
constexpr uibase::UINT kTreeClickMessage = uibase::WM_USER + 104;

WizardModeDiskListWidget* DiskListPage() {
  return static_cast<WizardModeDiskListWidget*>(GetWidget(kDiskListPageId));
}

// Hands a result tree's record to the result page, which deletes it.
void ForwardTreeRecord(uibase::WPARAM wParam,
                       void (WizardModeResultWidget::*handler)(TreeItemNotify*)) {
  auto* record = reinterpret_cast<TreeItemNotify*>(wParam);
  auto* page = static_cast<WizardModeResultWidget*>(GetWidget(kResultPageId));
  if (page && record)
    (page->*handler)(record);
  else
    delete record;
}

}  // namespace

void VesterlyFrame::BindControlEvents() {
  BindResultCommands();
  BindClick(u"btnClose", [this](uibase::TNotifyUI&) { OnExit(); });
  BindClick(u"btnMin", [this](uibase::TNotifyUI&) { SendSysCommand(uibase::SC_MINIMIZE); });
  BindClick(u"btnSysMenu", [this](uibase::TNotifyUI&) { ShowAppMenu(); });
  BindClick(u"btnMax", [this](uibase::TNotifyUI&) { SendSysCommand(uibase::SC_MAXIMIZE); });
  BindClick(u"btnRestore", [this](uibase::TNotifyUI&) { SendSysCommand(uibase::SC_RESTORE); });
  BindClick(u"btnNext", [this](uibase::TNotifyUI&) { OnNextStep(); });
  BindClick(u"btnHome", [this](uibase::TNotifyUI&) { GoHome(); });
  BindClick(u"btnAboutAll", [this](uibase::TNotifyUI&) { AboutDialog::ShowDialog(this); });
  BindClick(u"btnProMode", [this](uibase::TNotifyUI&) { SwitchMode(); });
  BindClick(u"btnBack", [this](uibase::TNotifyUI&) { OnBack(); });
  BindClick(u"btnStartScan", [this](uibase::TNotifyUI&) { OnNextStep(); });
  BindLinkButtons();
}

void VesterlyFrame::SendSysCommand(uibase::WPARAM command) {
  SendMessage(uibase::WM_SYSCOMMAND, command, 0);
}

uibase::LRESULT VesterlyFrame::HandleMessage(uibase::UINT uMsg, uibase::WPARAM wParam,
                                             uibase::LPARAM lParam) {
  // Closing from the window manager goes the way of the exit command.
  if (uMsg == uibase::WM_CLOSE) {
    OnExit();
    return 0;
  }
  return VesterlyBaseWindow::HandleMessage(uMsg, wParam, lParam);
}

void VesterlyFrame::InitMessageMap(std::map<uibase::UINT, MessageHandlerFn>& map) {
  map[kMenuCommandMessage] = &VesterlyFrame::OnMenuCommand;
  map[kTreeTickMessage] = &VesterlyFrame::OnTreeItemTicked;
  map[kTreeClickMessage] = &VesterlyFrame::OnTreeItemClicked;
}

uibase::LRESULT VesterlyFrame::HandleCustomMessage(uibase::UINT uMsg, uibase::WPARAM wParam,
                                                   uibase::LPARAM lParam,
                                                   uibase::BOOL& bHandled) {
  bHandled = 0;
  static std::map<uibase::UINT, MessageHandlerFn>* messageMap = nullptr;
  if (!messageMap) {
    messageMap = new std::map<uibase::UINT, MessageHandlerFn>();
    InitMessageMap(*messageMap);
  }
  auto it = messageMap->find(uMsg);
  if (it == messageMap->end())
    return 0;
  const uibase::LRESULT result = (this->*(it->second))(wParam, lParam, bHandled);
  return bHandled ? result : 0;
}

uibase::LRESULT VesterlyFrame::OnMenuCommand(uibase::WPARAM wParam, uibase::LPARAM lParam,
                                             uibase::BOOL& /*bHandled*/) {
  const char16_t* name = reinterpret_cast<const char16_t*>(wParam);
  if (!name)
    return 0;
  auto* element = reinterpret_cast<uibase::CControlUI*>(lParam);
  const base::string16 item = name;
  if (item == u"AppExit") {
    OnExit();
  } else if (item == u"AppSeting") {
    SetingDialog::ShowDialog(this);
  } else if (item == u"AppStudy") {
    OpenPage(kWebPageHelp);
  } else if (item == u"AppHome") {
    OpenPage(kWebPageHome);
  } else if (item == u"AppBugReport") {
    OpenPage(kWebPageBugReport);
  } else if (item == u"AppDiskMgr") {
    OpenManagementTool("diskmgmt.msc", u"没有找到磁盘管理工具!", u"磁盘管理工具启动失败!");
  } else if (item == u"AppComp") {
    OpenManagementTool("compmgmt.msc", u"没有找到计算机管理工具!",
                       u"计算机管理工具启动失败!");
  } else if (item == u"MenuDynamicLanguager") {
    OnLanguageMenu(element);
  } else if (item == u"DiskResultList") {
    if (WizardModeDiskListWidget* page = DiskListPage())
      page->RefreshForMode();
  } else if (item == u"DiskShowPart") {
    if (WizardModeDiskListWidget* page = DiskListPage())
      page->TogglePartitionCheck(element);
  } else if (WizardModeResultWidget* page = ResultPage()) {
    page->OnMenuCommand(item, element);
  }
  m_PaintManager.FreeMemory(wParam);
  return 0;
}

uibase::LRESULT VesterlyFrame::OnTreeItemTicked(uibase::WPARAM wParam, uibase::LPARAM,
                                                uibase::BOOL&) {
  ForwardTreeRecord(wParam, &WizardModeResultWidget::OnTreeItemTicked);
  return 0;
}

uibase::LRESULT VesterlyFrame::OnTreeItemClicked(uibase::WPARAM wParam, uibase::LPARAM,
                                                 uibase::BOOL&) {
  ForwardTreeRecord(wParam, &WizardModeResultWidget::OnTreeItemClicked);
  return 0;
}

void VesterlyFrame::ShowAppMenu() {
  delete appMenu_;
  appMenu_ = new uibase::CMenuWnd();
  uibase::POINT point{};
  uibase::GetCursorPos(&point);
  appMenu_->Init(nullptr, u"AppMenu.xml", point, &m_PaintManager, nullptr,
                 uibase::eMenuAlignment_Left | uibase::eMenuAlignment_Top);
  uibase::CMenuUI* menu = appMenu_->GetMenuUI();
  lang::LanguageList* languages = lang::LanguageManager::GetInstance()->GetLanguages();
  if (!menu || !languages || languages->GetCount() == 0)
    return;
  // One item per language, ticked for the current one, above the rest.
  int index = 0;
  languages->ForEach([&](lang::LanguageItem* language) {
    auto* element = new uibase::CMenuElementUI();
    element->SetName(u"MenuDynamicLanguager");
    element->SetText(language->GetDisplay());
    element->SetTag(reinterpret_cast<uintptr_t>(language));
    element->SetChecked(language->GetLangId() == languages->GetCurrentLangId());
    menu->AddAt(element, index++);
  });
  auto* line = new uibase::CMenuElementUI();
  line->SetAttribute(u"line", u"true");
  menu->AddAt(line, index);
  const uibase::SIZE size = menu->EstimateSize(uibase::SIZE{2000, 2000});
  uibase::RECT rect{};
  uibase::GetWindowRect(appMenu_->GetHWND(), &rect);
  uibase::MoveWindow(appMenu_->GetHWND(), rect.left, rect.top, size.cx, size.cy, 1);
}

void VesterlyFrame::OnLanguageMenu(uibase::CControlUI* element) {
  auto* language = element ? reinterpret_cast<lang::LanguageItem*>(element->GetTag()) : nullptr;
  if (!language)
    return;
  lang::LanguageManager* manager = lang::LanguageManager::GetInstance();
  if (lang::LanguageList* languages = manager->GetLanguages())
    languages->SetCurrentLangId(language->GetLangId());
  manager->ApplyToAll();
}

void VesterlyFrame::OnExit() {
  AbstractRecoverController* controller = Controller();
  if (controller && controller->IsBusy()) {
    // The workers are stopped and joined after the loop has ended.
    if (DuiMessageBox::Show(m_hWnd, u"正在扫描或恢复数据，确定要退出吗?", 4) == 1)
      uibase::PostQuitMessage(0);
    return;
  }
  if (ProfileService::GetInstance()->GetBoolean("ExitPrompt") ||
      PromptDialog::ShowDialog(this) == PromptDialog::kLeave)
    uibase::PostQuitMessage(0);
}

}  // namespace ui
