// A window holding every control of the window library, with a message box
// and a menu. With --shots it paints itself, the menu and the message box
// (styles 0 and 4) headless into PNG files; otherwise it opens on the X
// display and prints where its "btnHello" button is, for the smoke test.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "base/message_loop/message_loop.h"
#include "base/run_loop.h"
#include "base/strings/utf_string_conversions.h"
#include "dui/DuiMessageBox.h"
#include "uibase/gif_anim.h"
#include "uibase/headless_host.h"
#include "uibase/label.h"
#include "uibase/list.h"
#include "uibase/menu.h"
#include "uibase/option.h"
#include "uibase/paint_manager.h"
#include "uibase/tab_layout.h"
#include "uibase/test/ui_driver.h"
#include "uibase/vertical_layout.h"
#include "uibase/window_impl_base.h"
#include "uibase/window_system.h"
#include "uibase/x11_host.h"

using namespace uibase;

namespace {

// The main window of both runs. The skin gives the controls their names, and the handlers look
// each one up by name when they need it, so a name changed in Gallery.xml has to change here and
// in RunShots too.
class GalleryWindow : public WindowImplBase {
 public:
  ~GalleryWindow() override = default;
  // The menu last opened by btnMenu or btnSysMenu. It is a member because it must outlive OnClick,
  // and because RunShots reads it after the click to find the popup's window.
  std::unique_ptr<CMenuWnd> menu;

 protected:
  const char16_t* GetWindowClassName() const override { return u"UibaseGallery"; }
  base::string16 GetSkinFile() override { return u"Gallery.xml"; }

  void InitWindow() override {
    SetWindowText(m_hWnd, u"uibase gallery");
    auto* list = static_cast<CListUI*>(m_PaintManager.FindControl(u"lstFiles"));
    const char16_t* states[] = {u"可恢复", u"部分覆盖", u"已删除"};
    // A skin without lstFiles gives a null list, which ends the loop before its first row. The row
    // names, row0 to row299, are what RunShots clicks by.
    for (int i = 0; list && i < 300; ++i) {
      auto* row = new CListContainerElementUI;
      row->SetFixedHeight(26);
      row->SetName(u"row" + base::ASCIIToUTF16(std::to_string(i)));
      // The product is taken before the remainder, so sizes run from 12 to 911 KB. Row 25 reads
      // 1025 in its name, 12 + 925 % 900 = 37 KB, and states[1].
      const base::string16 texts[] = {u"照片_" + base::ASCIIToUTF16(std::to_string(1000 + i)) + u".jpg",
                                      base::ASCIIToUTF16(std::to_string(12 + i * 37 % 900)) + u" KB",
                                      states[i % 3]};
      const int widths[] = {200, 100, 0};
      for (int c = 0; c < 3; ++c) {
        auto* label = new CLabelUI;
        label->SetText(texts[c]);
        label->SetFixedWidth(widths[c]);
        // The labels cover the row, so they are closed to the mouse to leave the row itself as the
        // target of a click on its text.
        label->SetMouseEnabled(false);
        label->SetTextPadding(RECT{8, 0, 4, 0});
        // Only the middle state is coloured, in the third column of rows 1, 4, 7 and so on; the
        // other texts keep the colour they have by default.
        if (c == 2 && i % 3 == 1)
          label->SetTextColor(0xFFD9822B);
        row->Add(label);
      }
      list->Add(row);
    }
    auto* tiles = static_cast<CContainerUI*>(m_PaintManager.FindControl(u"tilFiles"));
    for (int i = 0; tiles && i < 60; ++i) {
      auto* cell = new CVerticalLayoutUI;
      cell->SetBkColor(0xFFF3F6FA);
      cell->SetBorderRound(6);
      auto* icon = new CControlUI;
      // The dest rectangle is 32 by 32 pixels and ends at 38, inside the 46 pixel height set
      // below. Even tiles show the check mark and odd ones the info picture, so tile 0, labelled
      // with number 1, has the check mark.
      icon->SetBkImage(i % 2 ? u"file='common/info.png' dest='31,6,63,38'" : u"file='common/check_on.png' dest='31,6,63,38'");
      icon->SetFixedHeight(46);
      auto* name = new CLabelUI;
      name->SetText(u"文件 " + base::ASCIIToUTF16(std::to_string(i + 1)));
      name->SetTextStyle(DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      cell->Add(icon);
      cell->Add(name);
      tiles->Add(cell);
    }
  }

  void Notify(TNotifyUI& msg) override {
    // A selectchanged message with a zero wParam does not switch the page, and neither does one
    // from a control other than tab0 or tab1.
    if (msg.sType == u"selectchanged" && msg.pSender && msg.wParam) {
      auto* tabs = static_cast<CTabLayoutUI*>(m_PaintManager.FindControl(u"tabViews"));
      if (msg.pSender->GetName() == u"tab0")
        tabs->SelectItem(0);
      else if (msg.pSender->GetName() == u"tab1")
        tabs->SelectItem(1);
    }
    // Reached by every message, the tab changes included, so the switch above adds to the base
    // class's handling and does not replace it.
    WindowImplBase::Notify(msg);
  }

  // Chooses the action by the name of the clicked control; a name that is not listed does nothing.
  // The outcome goes to labResult, where the screenshots show it.
  void OnClick(TNotifyUI& msg) override {
    const base::string16 name = msg.pSender->GetName();
    auto* result = static_cast<CLabelUI*>(m_PaintManager.FindControl(u"labResult"));
    if (name == u"btnHello") {
      ++clicks_;
      const std::string n = std::to_string(clicks_);
      result->SetText(u"已点击 " + base::ASCIIToUTF16(n) + u" 次。");
      SetWindowText(m_hWnd, (u"uibase gallery clicked " + base::ASCIIToUTF16(n)).c_str());
      printf("clicked %d\n", clicks_);
      // Output to a pipe is held back in a buffer, so without the flush a process reading it would
      // not learn of the click while the window stays open.
      fflush(stdout);
    } else if (name == u"btnMsg0") {
      ui::DuiMessageBox::Show(m_hWnd, u"扫描完成，共找到 300 个文件。", 0);
    } else if (name == u"btnMsg4") {
      // The answer is used on the next line, so Show has to return after the box is closed. Only 1
      // counts as yes; any other result is shown as no.
      int r = ui::DuiMessageBox::Show(m_hWnd, u"确定要停止扫描吗？\r\n已找到的文件会保留。", 4);
      result->SetText(r == 1 ? u"回答：是" : u"回答：否");
    } else if (name == u"btnMenu" || name == u"btnSysMenu") {
      // The menu hangs from the lower left corner of the button. GetPos is relative to the window,
      // hence the conversion to screen coordinates before Init.
      POINT pt{msg.pSender->GetPos().left, msg.pSender->GetPos().bottom};
      ClientToScreen(m_hWnd, &pt);
      // Assigning the new menu destroys the object of the one opened before it.
      menu = std::make_unique<CMenuWnd>();
      menu->Init(nullptr, u"GalleryMenu.xml", pt, &m_PaintManager, nullptr,
                 eMenuAlignment_Left | eMenuAlignment_Top);
    } else if (name == u"btnClose") {
      Close(IDOK);
    } else if (name == u"btnMin") {
      // Minimizing, maximizing and restoring go through the system command, and OnSize then swaps
      // the buttons to match the new state.
      SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
    } else if (name == u"btnMax") {
      SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    } else if (name == u"btnRestore") {
      SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
    }
  }

  // Shows btnMax or btnRestore, whichever fits the window's state. Minimizing leaves the pair
  // alone, so that it is still right when the window comes back. bHandled is cleared so the
  // message is also processed elsewhere.
  LRESULT OnSize(UINT, WPARAM wParam, LPARAM, BOOL& bHandled) override {
    bHandled = 0;
    CControlUI* max = m_PaintManager.FindControl(u"btnMax");
    CControlUI* restore = m_PaintManager.FindControl(u"btnRestore");
    if (max && restore && wParam != SIZE_MINIMIZED) {
      max->SetVisible(wParam != SIZE_MAXIMIZED);
      restore->SetVisible(wParam == SIZE_MAXIMIZED);
    }
    return 0;
  }

  LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override {
    if (uMsg == WM_MENUCLICK) {
      bHandled = 1;
      auto* result = static_cast<CLabelUI*>(m_PaintManager.FindControl(u"labResult"));
      // The text is copied first, because the memory behind wParam is released on the next line
      // and the item name is still needed after that.
      const base::string16 item = reinterpret_cast<const char16_t*>(wParam);
      CPaintManagerUI::FreeMemory(wParam);
      auto* element = reinterpret_cast<CMenuElementUI*>(lParam);
      if (item == u"menuTick" && element)
        element->SetChecked(!element->GetChecked());
      result->SetText(u"菜单：" + item);
      return 0;
    }
    return WindowImplBase::HandleCustomMessage(uMsg, wParam, lParam, bHandled);
  }

  // Posts the quit message once the window is gone, which lets the Run call in RunOnDisplay
  // return.
  void OnFinalMessage(HWND hwnd) override {
    WindowImplBase::OnFinalMessage(hwnd);
    PostQuitMessage(0);
  }

 private:
  int clicks_ = 0;
};

// Reads the file byte for byte, with no line end conversion, as a zip needs. |out| is left as it
// was when the file cannot be opened.
bool ReadFile(const char* path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return false;
  out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// Once a message box is the active window (not |owner|): saves it and
// presses |button|.
void ShotOfModal(HWND owner, const std::string& path, const char16_t* button) {
  // The task runs inside the message loop of the box, since the caller is held in Show by then.
  // Until a new window with a paint manager is active, it posts itself again every 20 ms.
  base::MessageLoop::current()->PostDelayedTask([owner, path, button] {
    HWND box = GetActiveWindow();
    if (box == owner || !CPaintManagerUI::FromWindow(box)) {
      ShotOfModal(owner, path, button);
      return;
    }
    if (!test::SaveWindowPng(box, path))
      fprintf(stderr, "cannot save %s\n", path.c_str());
    // This press closes the box, and so lets Show, OnClick and the driver's click in RunShots
    // return.
    test::UiDriver(CPaintManagerUI::FromWindow(box)).Click(button);
  }, base::TimeDelta::FromMilliseconds(20));
}

// Walks the window through a fixed series of clicks and saves a picture at each stage. The host is
// installed before the loop and the window exist, and shut down after the window is destroyed.
int RunShots(const std::string& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  WindowSystem::Install(std::make_unique<HeadlessHost>());
  base::MessageLoopForUI loop;
  GalleryWindow window;
  window.Create(nullptr, u"Gallery", WS_POPUP | WS_VISIBLE | WS_MAXIMIZEBOX, 0);
  if (!IsWindow(window.GetHWND()))
    return 1;
  window.CenterWindow();
  loop.RunUntilIdle();
  test::UiDriver driver(window.GetPaintManager());
  // Some state to show: a selected row, typed text, a hovered button.
  driver.Click(u"row2");
  driver.Click(u"edtName");
  driver.Type(u"恢复的文件.docx");
  bool ok = driver.SavePng(dir + "/gallery.png");
  driver.Click(u"tab1");
  // The results are gathered with &=, so one failed picture makes the exit code 1 but the later
  // ones are still tried.
  ok &= driver.SavePng(dir + "/gallery_tiles.png");
  driver.Click(u"tab0");
  driver.Click(u"btnMenu");
  if (window.menu && IsWindow(window.menu->GetHWND())) {
    ok &= test::SaveWindowPng(window.menu->GetHWND(), dir + "/menu.png");
    test::UiDriver(window.menu->GetPaintManager()).Click(u"menuSave");
  } else {
    ok = false;
  }
  // Has to be posted before the click: the click does not return until the box is closed, and it
  // is this task that closes it.
  ShotOfModal(window.GetHWND(), dir + "/msgbox_style0.png", u"btnOk");
  driver.Click(u"btnMsg0");
  ShotOfModal(window.GetHWND(), dir + "/msgbox_style4.png", u"btnOk");
  driver.Click(u"btnMsg4");
  DestroyWindow(window.GetHWND());
  loop.RunUntilIdle();
  WindowSystem::Shutdown();
  return ok ? 0 : 1;
}

int RunOnDisplay() {
  std::unique_ptr<X11Host> host = X11Host::Open();
  if (!host) {
    fprintf(stderr, "no X display\n");
    return 1;
  }
  WindowSystem::Install(std::move(host));
  base::MessageLoopForUI loop;
  auto* window = new GalleryWindow;
  window->Create(nullptr, u"Gallery", WS_POPUP | WS_VISIBLE | WS_MAXIMIZEBOX, 0);
  if (!IsWindow(window->GetHWND()))
    return 1;
  window->CenterWindow();
  // Lets the pending size and layout work finish first, as the button's position is read right
  // after this.
  loop.RunUntilIdle();
  CControlUI* hello = window->GetPaintManager()->FindControl(u"btnHello");
  POINT p = test::UiDriver::CenterOf(hello);
  ClientToScreen(window->GetHWND(), &p);
  printf("btnHello %d %d\n", p.x, p.y);
  fflush(stdout);
  // Blocks until OnFinalMessage posts the quit message; only then is the window object deleted.
  base::RunLoop().Run();
  delete window;
  WindowSystem::Shutdown();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string skin, shots;
  // Arguments are read in pairs, and an unknown key is skipped with its value. A last key without
  // a value is ignored: "--skin a.zip --shots" opens the window on the display.
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string key = argv[i];
    if (key == "--skin")
      skin = argv[i + 1];
    else if (key == "--shots")
      shots = argv[i + 1];
  }
  // Static, so the bytes handed to SetResourceZip keep their address until the program ends.
  static std::string zip;
  if (skin.empty() || !ReadFile(skin.c_str(), &zip)) {
    fprintf(stderr, "usage: uibase_gallery --skin <skin.zip> [--shots <folder>]\n");
    return 2;
  }
  CPaintManagerUI::SetResourceType(UILIB_ZIPRESOURCE);
  if (!CPaintManagerUI::SetResourceZip(zip.data(), static_cast<unsigned>(zip.size())))
    return 1;
  return shots.empty() ? RunOnDisplay() : RunShots(shots);
}
