#include <gtest/gtest.h>

#include <string>

#include "tests/uibase/ui_test_window.h"
#include "uibase/window_system.h"

namespace uibase {
namespace {

// The layout's mininfo, scaled to the display, is what the display is told
// to keep the window's size above once it shows.
TEST(WindowMinSizeTest, TheLayoutsMinimumSizeReachesTheDisplay) {
  struct Case {
    const char* window;
    double dpi;
    SIZE min;
  } cases[] = {
      {R"(<Window size="480,360" mininfo="400,300">)", 96, SIZE{400, 300}},
      {R"(<Window size="480,360" mininfo="400,300">)", 144, SIZE{600, 450}},
      {R"(<Window size="480,360">)", 96, SIZE{0, 0}},
  };
  for (const Case& c : cases) {
    test::SkinFolder skin;
    skin.Write("W.xml", std::string(c.window) + "<VerticalLayout/></Window>");
    test::UiTestEnvironment env(skin.path(), c.dpi);
    test::TestWindow window(u"W.xml");
    window.Create(nullptr, u"W", WS_OVERLAPPEDWINDOW, 0);
    env.RunUntilIdle();
    ShowWindow(window.GetHWND(), SW_SHOW);
    env.RunUntilIdle();
    const SIZE min = env.host()->MinSize(window.GetHWND());
    EXPECT_EQ(min.cx, c.min.cx) << c.window << " at " << c.dpi;
    EXPECT_EQ(min.cy, c.min.cy) << c.window << " at " << c.dpi;
    DestroyWindow(window.GetHWND());
  }
}

}  // namespace
}  // namespace uibase
