/*
 * Checks a native child window inside a skinned parent, and a message posted from another thread.
 * The first test gives the child its own handler, lets the loop run idle after each change, and
 * then reads the parent's back buffer, where the child's red must show over the layout's white.
 * The second test posts from a worker and looks for the message in the window's |custom| list once
 * the UI thread has run its loop.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include <thread>

#include "tests/uibase/ui_test_window.h"
#include "uibase/render_engine.h"
#include "uibase/window_system.h"

namespace uibase {
namespace {

// A native child window (like the result trees) placed over part of a layout.
TEST(ChildWindowTest, AChildWindowPaintsOverItsParentAndTakesTheMouseWhereItLies) {
  test::SkinFolder skin;
  test::UiTestEnvironment env(skin.path());
  skin.Write("P.xml", R"(<Window size="300,200"><VerticalLayout bkcolor="#FFFFFFFF"><Button name="b" height="40"/></VerticalLayout></Window>)");
  test::TestWindow parent(u"P.xml");
  parent.Create(nullptr, u"P", WS_POPUP | WS_VISIBLE, 0);
  // The child's handler holds this by reference and still writes to it on WM_DESTROY, so it must
  // outlive the child.
  std::vector<std::string> child_log;
  HWND child = CreateWindowEx(0, u"", WS_CHILD | WS_VISIBLE, 100, 100, 80, 50, parent.GetHWND(),
                              [&](HWND h, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
                                if (msg == WM_PAINT) {
                                  PAINTSTRUCT ps;
                                  HDC hdc = BeginPaint(h, &ps);
                                  CRenderEngine::DrawColor(hdc, RECT{0, 0, 80, 50}, 0xFFFF0000);
                                  EndPaint(h, &ps);
                                  return 0;
                                }
                                if (msg == WM_LBUTTONDOWN)
                                  child_log.push_back("down " + std::to_string(GET_X_LPARAM(lp)) + "," +
                                                      std::to_string(GET_Y_LPARAM(lp)));
                                if (msg == WM_DESTROY)
                                  child_log.push_back("destroy");
                                return DefWindowProc(h, msg, wp, lp);
                              });
  ASSERT_TRUE(IsWindow(child));
  EXPECT_EQ(GetParent(child), parent.GetHWND());
  env.RunUntilIdle();
  cairo_surface_t* buffer = WindowSystem::Get()->GetBackBuffer(parent.GetHWND());
  auto pixel = [&](int x, int y) {
    cairo_surface_flush(buffer);
    const uint32_t* p = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(buffer));
    // The stride is in bytes; divided by 4 it counts 32-bit pixels.
    return p[y * cairo_image_surface_get_stride(buffer) / 4 + x];
  };
  // The child covers x 100 to 179 and y 100 to 149, so (120,120) is inside it and (50,120) is
  // layout background.
  EXPECT_EQ(pixel(120, 120), 0xFFFF0000u);
  EXPECT_EQ(pixel(50, 120), 0xFFFFFFFFu);
  test::UiDriver driver(parent.GetPaintManager());
  // The handler gets child coordinates: 110 - 100 = 10 and 105 - 100 = 5.
  driver.ClickAt(POINT{110, 105});
  EXPECT_EQ(child_log, std::vector<std::string>{"down 10,5"});
  // Moved by its hosting layout: it shows and takes input at the new place.
  SetWindowPos(child, nullptr, 10, 140, 80, 50, SWP_NOZORDER | SWP_NOACTIVATE);
  env.RunUntilIdle();
  // (20,150) lies in the new place, x 10 to 89 and y 140 to 189; the old place must be white
  // again.
  EXPECT_EQ(pixel(20, 150), 0xFFFF0000u);
  EXPECT_EQ(pixel(120, 120), 0xFFFFFFFFu);
  ShowWindow(child, SW_HIDE);
  env.RunUntilIdle();
  EXPECT_EQ(pixel(20, 150), 0xFFFFFFFFu);
  // Destroying the parent takes the child with it.
  DestroyWindow(parent.GetHWND());
  EXPECT_FALSE(IsWindow(child));
  EXPECT_EQ(child_log.back(), "destroy");
}

}  // namespace
}  // namespace uibase

namespace uibase {
namespace {

TEST(PostFromAnotherThreadTest, AMessagePostedByAWorkerArrivesOnTheUiThread) {
  test::SkinFolder skin;
  test::UiTestEnvironment env(skin.path());
  skin.Write("P.xml", R"(<Window size="100,100"><VerticalLayout/></Window>)");
  test::TestWindow window(u"P.xml");
  window.Create(nullptr, u"P", WS_POPUP | WS_VISIBLE, 0);
  HWND hwnd = window.GetHWND();
  std::thread worker([hwnd] { PostMessage(hwnd, WM_USER + 5, 11, 0); });
  // Joining first means the message is already posted when the loop runs; otherwise RunUntilIdle
  // could return too early.
  worker.join();
  env.RunUntilIdle();
  ASSERT_EQ(window.custom.size(), 1u);
  EXPECT_EQ(window.custom[0].wparam, 11u);
  DestroyWindow(hwnd);
}

}  // namespace
}  // namespace uibase
