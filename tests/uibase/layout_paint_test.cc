/*
 * Builds windows from small XML layouts, runs them until idle and compares what comes out with
 * numbers worked out from the markup: control rectangles, painted pixels, tooltip popups, scroll
 * ranges, GIF frames and text widths. The box layout runs at several DPI values, while the other
 * tests share a fixture with no DPI given. Layout and paint are deferred, so a test changes
 * something, pumps the environment or flushes paints, and only then reads the result. Tooltips and
 * animation depend on the environment's clock, which the tests move by hand. The tests that open a
 * window destroy it themselves at the end.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include "tests/uibase/ui_test_window.h"
#include "uibase/dialog_builder.h"
#include "uibase/gif_anim.h"
#include "uibase/list.h"
#include "uibase/paint_manager.h"
#include "uibase/skin_resources.h"
#include "uibase/tab_layout.h"
#include "uibase/tool_tip_window.h"
#include "uibase/window_system.h"

namespace uibase {
namespace {

// Worked out at 96 DPI: the inset leaves 280 across, and fixed 50, capped 30 and two gaps of 4
// leave 192 for "grow", from 64 to 256. Downwards, 180 less the row's 40, the tail's 20 and two
// gaps of 5 leaves 110 for "rest". "hidden" adds neither its height nor a gap. Changing a number
// here means reworking the expectations below.
constexpr char kBoxes[] = R"(<Window size="300,200">
  <Font id="0" size="12" default="true"/>
  <VerticalLayout inset="10,10,10,10" childpadding="5">
    <HorizontalLayout name="row" height="40" childpadding="4">
      <Control name="fixed" width="50"/><Control name="grow"/><Control name="capped" maxwidth="30"/>
    </HorizontalLayout>
    <Control name="rest"/>
    <Control name="hidden" height="20" visible="false"/>
    <Control name="tail" height="20" bkcolor="#FF00FF00" tooltip="提示文字"/>
  </VerticalLayout>
</Window>)";

std::string Rect(CControlUI* c) {
  const RECT& r = c->GetPos();
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
         "," + std::to_string(r.bottom);
}

class LayoutPaintTest : public ::testing::TestWithParam<double> {
 protected:
  // The layout is written only after the environment exists, but before any test body creates a
  // window from it.
  LayoutPaintTest() : env_(skin_.path(), GetParam()) { skin_.Write("Boxes.xml", kBoxes); }
  // Has to be declared before env_, whose initialiser reads its path.
  test::SkinFolder skin_;
  test::UiTestEnvironment env_;
};

TEST_P(LayoutPaintTest, BoxesShareTheSpaceInLayoutUnitsScaledByTheDpi) {
  test::TestWindow window(u"Boxes.xml");
  window.Create(nullptr, u"Boxes", WS_POPUP | WS_VISIBLE, 0);
  env_.RunUntilIdle();
  test::UiDriver d(window.GetPaintManager());
  const double s = GetParam() / 96.0;
  // Rounds half up, so at 144 DPI px(5) is 7.5 + 0.5, giving 8.
  auto px = [s](int v) { return std::to_string(static_cast<int>(v * s + 0.5)); };
  RECT client;
  GetClientRect(window.GetHWND(), &client);
  EXPECT_EQ(RectWidth(client), static_cast<int>(300 * s + 0.5));
  // Row: fixed 50, capped at 30, the rest to "grow"; 4-unit gaps.
  EXPECT_EQ(Rect(d.Find(u"fixed")), px(10) + "," + px(10) + "," + px(60) + "," + px(50));
  EXPECT_EQ(d.Find(u"capped")->GetWidth(), std::stoi(px(30)));
  EXPECT_EQ(d.Find(u"grow")->GetPos().left, std::stoi(px(64)));
  // Worked back from the right edge with each part rounded by itself: at 144 DPI, 435 - 45 - 6 =
  // 384.
  EXPECT_EQ(d.Find(u"grow")->GetPos().right, std::stoi(px(290)) - std::stoi(px(30)) - std::stoi(px(4)));
  // The hidden control takes no room; "tail" sits at the bottom of the inset.
  EXPECT_EQ(d.Find(u"tail")->GetPos().bottom, std::stoi(px(190)));
  // The gap is rounded separately from the edges. At 144 DPI the tail spans 255 to 285 and the gap
  // is 8, so "rest" ends at 247, whereas px(165) would give 248.
  EXPECT_EQ(d.Find(u"rest")->GetPos().bottom + std::stoi(px(5)), d.Find(u"tail")->GetPos().top);
  EXPECT_EQ(window.GetPaintManager()->GetFontInfo(0).size, static_cast<int>(12 * s + 0.5));
  // Painted: the tail's colour where the tail is.
  InvalidateRect(window.GetHWND(), nullptr, 0);
  // Paints have to be flushed before the back buffer is read, or the pixels could predate the
  // invalidation.
  WindowSystem::Get()->FlushPaints();
  cairo_surface_t* buffer = WindowSystem::Get()->GetBackBuffer(window.GetHWND());
  POINT c = test::UiDriver::CenterOf(d.Find(u"tail"));
  const uint32_t* pixels = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(buffer));
  // Cairo gives the stride in bytes and may pad rows, so the index uses stride / 4 for 32-bit
  // pixels instead of the window's width.
  const int stride = cairo_image_surface_get_stride(buffer) / 4;
  EXPECT_EQ(pixels[c.y * stride + c.x], 0xFF00FF00u);
  DestroyWindow(window.GetHWND());
}

// Scales of 1, 1.5 and 2. The middle one produces halves and so exercises the rounding.
INSTANTIATE_TEST_SUITE_P(Dpi, LayoutPaintTest, ::testing::Values(96.0, 144.0, 192.0));

class LayoutTest : public ::testing::Test {
 protected:
  LayoutTest() : env_(skin_.path()) {}
  test::SkinFolder skin_;
  test::UiTestEnvironment env_;
};

TEST_F(LayoutTest, ToolTipsShowAfterTheMouseRestsOnAControl) {
  skin_.Write("Boxes.xml", kBoxes);
  test::TestWindow window(u"Boxes.xml");
  window.Create(nullptr, u"Boxes", WS_POPUP | WS_VISIBLE, 0);
  env_.RunUntilIdle();
  test::UiDriver d(window.GetPaintManager());
  d.MoveTo(test::UiDriver::CenterOf(d.Find(u"tail")));
  // Counts visible windows other than the test's own, so a tooltip shows up as 1 without the test
  // having to know its handle.
  auto visible_popups = [&] {
    int n = 0;
    for (HWND h : WindowSystem::Get()->AllWindows())
      n += h != window.GetHWND() && IsWindowVisible(h);
    return n;
  };
  EXPECT_EQ(visible_popups(), 0);
  // Moving onto the control is not enough; the popup appears only after the clock has moved on.
  env_.Advance(600);
  EXPECT_EQ(visible_popups(), 1);
  // "rest" has no tooltip attribute, so moving there must close the popup without opening another.
  d.MoveTo(test::UiDriver::CenterOf(d.Find(u"rest")));
  EXPECT_EQ(visible_popups(), 0);
  DestroyWindow(window.GetHWND());
}

TEST_F(LayoutTest, LongListsLayOutOnlyTheRowsInSight) {
  skin_.Write("L.xml", R"(<Window size="300,300"><List name="list"/></Window>)");
  test::TestWindow window(u"L.xml");
  window.Create(nullptr, u"L", WS_POPUP | WS_VISIBLE, 0);
  env_.RunUntilIdle();
  auto* list = static_cast<CListUI*>(window.GetPaintManager()->FindControl(u"list"));
  for (int i = 0; i < 5000; ++i) {
    auto* row = new CListContainerElementUI;
    row->SetFixedHeight(20);
    row->Add(new CLabelUI);
    list->Add(row);
  }
  env_.RunUntilIdle();
  // A row counts as laid out once its update flag is cleared; rows never reached keep the flag
  // from when they were added.
  auto laid_out = [&] {
    int n = 0;
    for (int i = 0; i < list->GetCount(); ++i)
      n += !static_cast<CContainerUI*>(list->GetItemAt(i))->IsUpdateNeeded();
    return n;
  };
  // The 272 units below the list's first 28 hold about 14 rows of 20, so the limit of 20 leaves
  // some slack yet still fails if all 5000 are laid out.
  EXPECT_LE(laid_out(), 20);
  // 100000 units of rows less the 272 in sight gives a range of 99728.
  EXPECT_EQ(list->GetScrollRange().cy, 5000 * 20 - (300 - 28));
  list->SetScrollPos(SIZE{0, 50000});
  env_.RunUntilIdle();
  EXPECT_TRUE(!static_cast<CContainerUI*>(list->GetItemAt(2500))->IsUpdateNeeded());
  // 50000 / 20 = 2500, so this row is the first in sight and starts right at 28.
  EXPECT_EQ(list->GetItemAt(2500)->GetPos().top, 28);
  // Hit testing finds the row under the point.
  test::UiDriver(window.GetPaintManager()).ClickAt(POINT{100, 28 + 45});
  // The click lies 45 below the top of the rows, and 45 / 20 is 2 whole rows past 2500.
  EXPECT_EQ(list->GetCurSel(), 2502);
  DestroyWindow(window.GetHWND());
}

TEST_F(LayoutTest, TileAndTabLayouts) {
  skin_.Write("T.xml", R"(<Window size="340,300"><TabLayout name="tab">
      <TileLayout name="tiles" itemsize="100,50" childpadding="10"/>
      <TileLayout name="cols" columns="2"/></TabLayout></Window>)");
  test::TestWindow window(u"T.xml");
  window.Create(nullptr, u"T", WS_POPUP | WS_VISIBLE, 0);
  env_.RunUntilIdle();
  CPaintManagerUI* m = window.GetPaintManager();
  auto* tiles = static_cast<CContainerUI*>(m->FindControl(u"tiles"));
  for (int i = 0; i < 7; ++i)
    tiles->Add(new CControlUI);
  env_.RunUntilIdle();
  // Three cells of 100 with 10 between fit in 340; the fourth starts a row.
  EXPECT_EQ(Rect(tiles->GetItemAt(2)), "220,0,320,50");
  // The second line starts one cell height and one gap down, 50 + 10.
  EXPECT_EQ(Rect(tiles->GetItemAt(3)), "0,60,100,110");
  auto* tab = static_cast<CTabLayoutUI*>(m->FindControl(u"tab"));
  EXPECT_TRUE(tiles->IsVisible());
  // Drops the notes from creation, so that front() below is the first one caused by SelectItem.
  window.notes.clear();
  tab->SelectItem(1);
  env_.RunUntilIdle();
  EXPECT_FALSE(tiles->IsVisible());
  EXPECT_TRUE(m->FindControl(u"cols")->IsVisible());
  EXPECT_EQ(window.notes.front(), "tabselect tab");
  DestroyWindow(window.GetHWND());
}

TEST_F(LayoutTest, AnimatedPicturesStepThroughTheirFramesOnTheClock) {
  const std::string skin_dir = std::string(TOLVANE_SOURCE_DIR) + "/resource/skin";
  // The GIF comes from the source tree, so this replaces the empty temporary folder and must come
  // before the markup is built.
  SkinResources::UseFolder(skin_dir);
  CPaintManagerUI manager;
  CDialogBuilder builder;
  CControlUI* root = builder.CreateFromString(
      R"(<HorizontalLayout><GifAnim name="gif" bkimage="common/busy.gif" autoplay="false"/></HorizontalLayout>)",
      nullptr, &manager);
  ASSERT_NE(root, nullptr);
  HWND hwnd = CreateWindowEx(0, u"", WS_POPUP, 0, 0, 100, 100, nullptr,
                             [&](HWND h, UINT msg, WPARAM wp, LPARAM lp) {
                               LRESULT r = 0;
                               // Messages arrive while CreateWindowEx is still running, before
                               // Init has given the manager its window. Until then they go to
                               // DefWindowProc.
                               if (manager.GetPaintWindow() && manager.MessageHandler(msg, wp, lp, r))
                                 return r;
                               return DefWindowProc(h, msg, wp, lp);
                             });
  manager.Init(hwnd);
  manager.AttachDialog(root);
  auto* gif = static_cast<CGifAnimUI*>(manager.FindControl(u"gif"));
  // autoplay is off in the markup, so the frames move only from here on.
  gif->PlayGif();
  EXPECT_GT(gif->GetFrameCount(), 1);
  // 240 of clock time is expected to bring the animation from frame 0 to frame 3.
  env_.Advance(80 * 3);
  EXPECT_EQ(gif->GetFrame(), 3);
  gif->PauseGif();
  env_.Advance(500);
  // Pausing holds the current frame however far the clock moves, while StopGif below goes back to
  // frame 0.
  EXPECT_EQ(gif->GetFrame(), 3);
  gif->StopGif();
  EXPECT_EQ(gif->GetFrame(), 0);
  DestroyWindow(hwnd);
}

TEST_F(LayoutTest, MarkupPlacesTextAtItsPositions) {
  CPaintManagerUI manager;
  manager.AddFont(0, u"WenQuanYi Micro Hei", 12, false, false, false, true);
  // The rectangle is both input and result: it goes in 1000 wide, and the checks below read the
  // width of the text from it.
  RECT plain{0, 0, 1000, 30};
  CRenderEngine::DrawHtmlText(nullptr, &manager, plain, u"{b}A{/b}", 0, 0, DT_SINGLELINE);
  RECT jumped{0, 0, 1000, 30};
  CRenderEngine::DrawHtmlText(nullptr, &manager, jumped,
                              u"{f 0}{c #141d14}{b}A{/b}{/c}{x 220}{c #141d14}B{/c}{/f}", 0, 0,
                              DT_SINGLELINE);
  EXPECT_LT(RectWidth(plain), 30);
  // {x 220} moves the pen to 220 before "B", so the width is 220 plus one letter. Without the jump
  // it would stay close to that of plain text.
  EXPECT_GT(RectWidth(jumped), 220);
  EXPECT_LT(RectWidth(jumped), 250);
  // Unbalanced or unknown markup is drawn as far as it goes, never a crash.
  RECT odd{0, 0, 1000, 30};
  CRenderEngine::DrawHtmlText(nullptr, &manager, odd, u"{/b}{c}{x}{zz}<&>{", 0, 0, DT_SINGLELINE);
  EXPECT_GT(RectWidth(odd), 0);
}

}  // namespace
}  // namespace uibase
