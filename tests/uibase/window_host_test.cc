/*
 * Puts a plain Win32 child window into a control on the first page of a tab layout and checks that
 * the child takes the control's rectangle and is hidden and shown as the pages change.
 */
#include "uibase/window_host.h"

#include <gtest/gtest.h>

#include "tests/uibase/ui_test_window.h"
#include "uibase/paint_manager.h"
#include "uibase/tab_layout.h"

namespace uibase {
namespace {

TEST(WindowHostTest, TheChildWindowFollowsTheControl) {
  test::SkinFolder skin;
  skin.Write("Host.xml", R"(<Window size="300,200"><TabLayout name="tabs" inset="10,20,10,10">
      <VerticalLayout name="page0"/><VerticalLayout name="page1"/></TabLayout></Window>)");
  test::UiTestEnvironment env(skin.path());
  test::TestWindow window(u"Host.xml");
  window.Create(nullptr, u"Host", WS_POPUP | WS_VISIBLE, 0);
  env.RunUntilIdle();
  HWND child = CreateWindowEx(0, u"child", WS_CHILD, 0, 0, 10, 10, window.GetHWND(),
                              [](HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); });
  auto* host = new CWindowHostUI;
  static_cast<CContainerUI*>(window.GetPaintManager()->FindControl(u"page0")->GetInterface(u"Container"))
      ->Add(host);
  host->SetHostedWindow(child);
  env.RunUntilIdle();
  RECT rc{};
  GetWindowRect(child, &rc);
  POINT origin{0, 0};
  ClientToScreen(window.GetHWND(), &origin);
  // GetWindowRect gives screen coordinates; taking off the client origin makes them comparable
  // with GetPos. The inset 10,20,10,10 in a 300x200 window leaves 10,20 to 290,190.
  OffsetRect(&rc, -origin.x, -origin.y);
  EXPECT_EQ(rc, host->GetPos());
  EXPECT_EQ(rc, (RECT{10, 20, 290, 190}));
  // The child was created without WS_VISIBLE, so it is visible here only because hosting it showed
  // it.
  EXPECT_TRUE(IsWindowVisible(child));

  auto* tabs = static_cast<CTabLayoutUI*>(window.GetPaintManager()->FindControl(u"tabs")->GetInterface(u"TabLayout"));
  tabs->SelectItem(1);
  env.RunUntilIdle();
  EXPECT_FALSE(IsWindowVisible(child));
  tabs->SelectItem(0);
  env.RunUntilIdle();
  EXPECT_TRUE(IsWindowVisible(child));
  DestroyWindow(child);
}

}  // namespace
}  // namespace uibase
