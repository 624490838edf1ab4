// The thumbnail tiles: the wheel glide and its reports, ticking, the cell's
// looks (also of a file without content) and clicks, the tree host layout,
// and a shot of a page of tiles.
#include <cmath>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/strings/utf_string_conversions.h"
#include "common/shell_icons.h"
#include "tests/support/surface_pixels.h"
#include "dui/DisplayEventCbk.h"
#include "dui/PreviewContent.h"
#include "dui/ThumbBar.h"
#include "dui/ThumbCellRegistry.h"
#include "dui/ThumbLoadThreadDelegate.h"
#include "dui/ThumbViewTileLayout.h"
#include "dui/TreeViewLayout.h"
#include "tests/uibase/ui_test_window.h"
#include "tests/vesterly/dui/preview_test_support.h"
#include "uibase/dialog_builder.h"
#include "uibase/paint_manager.h"
#include "uibase/render_engine.h"
#include "uibase/window_system.h"

namespace ui {
namespace {

using uibase::test::UiDriver;
using uibase::test::UiTestEnvironment;

// The bottom 40 pixels go to the tree host, which leaves 440 for the tiles, or 424 inside the
// inset. That is little more than two rows of 204, and a row of 176 wide tiles holds at most four.
// Forty tiles therefore need ten rows or more and must scroll, which the glide tests depend on.
constexpr char kHostXml[] = R"(<?xml version="1.0" encoding="utf-8"?>
<Window size="736,480" defaultfontcolor="#FF1F2329">
  <Font id="0" name="WenQuanYi Micro Hei" size="12" default="true"/>
  <VerticalLayout bkcolor="#FFF5F7FA">
    <ThumbViewTileLayout name="fileThumbTile" itemsize="176,204" vscrollbar="true" inset="8,8,8,8"/>
    <TreeViewLayout name="layoutTreeViewFormat" height="40"/>
  </VerticalLayout>
</Window>)";

class HostWindow : public uibase::test::TestWindow {
 public:
  HostWindow() : TestWindow(u"ThumbHost.xml") {}
  // Maps class names found in the layouts to the controls under test; null means the name is not
  // one of them. ThumbBar does not occur in the host layout but in the item layout, which AddTiles
  // builds with this window as the callback.
  uibase::CControlUI* CreateControl(const base::string16& cls) override {
    if (cls == u"ThumbViewTileLayout") return new ThumbViewTileLayout();
    if (cls == u"ThumbBar") return new ThumbBar();
    if (cls == u"TreeViewLayout") return new TreeViewLayout();
    return nullptr;
  }
};

// A native child window to host.
class ChildWindow : public uibase::test::TestWindow {
 public:
  ChildWindow() : TestWindow(u"Plain.xml") {}
};

struct SinkCall {
  std::string what;
  int32_t kind, pos, range, count;
  bool operator==(const SinkCall& o) const {
    return what == o.what && kind == o.kind && pos == o.pos && count == o.count;
  }
};

// Steps and ends go into one list in the order they arrive, so a test can compare a whole glide,
// including that nothing follows its end. Requests for more rows are not recorded.
class RecordingSink : public DisplayEventCbk {
 public:
  void OnScrollEnd(int32_t k, int32_t p, int32_t r, int32_t c) override {
    calls.push_back({"end", k, p, r, c});
  }
  void OnScrollStep(int32_t k, int32_t p, int32_t r, int32_t c) override {
    calls.push_back({"step", k, p, r, c});
  }
  void LoadMoreRows(int32_t, int32_t, int32_t) override {}
  std::vector<SinkCall> calls;
};

class ThumbTileViewTest : public ::testing::Test {
 protected:
  // The order matters: both skin files must exist before a window loads them, and the driver and
  // the tile layout can be looked up only once Create has built the control tree. The environment
  // is made here rather than in the initializer list, after the skin is written.
  ThumbTileViewTest() {
    skin_.Write("ThumbHost.xml", kHostXml);
    skin_.Write("Plain.xml", "<Window size=\"20,20\"><Control/></Window>");
    env_ = std::make_unique<UiTestEnvironment>(skin_.path());
    ThumbBar::SetDefaultPictureFile(TOLVANE_SOURCE_DIR "/resource/skin/common/thumb_default.png");
    window_.Create(nullptr, u"Thumbs", uibase::WS_POPUP | uibase::WS_VISIBLE, 0);
    driver_ = std::make_unique<UiDriver>(window_.GetPaintManager());
    tiles_ = driver_->FindAs<ThumbViewTileLayout>(u"fileThumbTile", u"ThumbViewTileLayout");
    tiles_->SetDisplayEventCbk(&sink_);
  }
  // The registry is a singleton that outlives the fixture, so it is emptied first; otherwise cells
  // of this window would still be registered when the next test starts.
  ~ThumbTileViewTest() override {
    ThumbCellRegistry::GetInstance()->Clear();
    uibase::DestroyWindow(window_.GetHWND());
  }

  // Adds |n| tiles built from the item layout; returns their cells.
  std::vector<ThumbBar*> AddTiles(int n) {
    std::vector<ThumbBar*> cells;
    for (int i = 0; i < n; ++i) {
      uibase::CDialogBuilder builder;
      uibase::CControlUI* tile =
          builder.Create(u"ThumbViewItem.xml", nullptr, &window_, window_.GetPaintManager());
      EXPECT_NE(tile, nullptr) << builder.GetLastError();
      // The tile is built without a parent and joins the tree here. The returned cells are plain
      // pointers into these tiles, so they are good only while their tile stays in the layout.
      tiles_->Add(tile);
      auto* cell = static_cast<ThumbBar*>(
          window_.GetPaintManager()->FindSubControlByName(tile, u"labThumb")->GetInterface(u"ThumbBar"));
      // Gives each cell a known waiting text, so a test can tell a cell that was changed from one
      // that was left alone.
      cell->SetText(u" 正在生成预览图片...");
      cells.push_back(cell);
    }
    // Lets the pending layout run, since the tests read cell positions and the scroll range
    // straight after this call.
    env_->RunUntilIdle();
    return cells;
  }

  // Hands the event straight to the layout without running the message loop. No time passes, so
  // several calls in a row count as quick notches with no glide step between them.
  void Wheel(uibase::WPARAM direction) {
    uibase::TEventUI e;
    e.Type = uibase::UIEVENT_SCROLLWHEEL;
    e.wParam = direction;
    e.pSender = tiles_;
    tiles_->Event(e);
  }
  // Moves time on by one glide period, which gives a running glide the chance to take one step or
  // to report its end.
  void Step() { env_->Advance(ThumbViewTileLayout::kGlidePeriodMs, 5); }

  preview_test::SkinCopy skin_;
  std::unique_ptr<UiTestEnvironment> env_;
  HostWindow window_;
  std::unique_ptr<UiDriver> driver_;
  ThumbViewTileLayout* tiles_ = nullptr;
  RecordingSink sink_;
};

// Each notch in the same direction adds 8 to the speed: ten make 80, and thirteen would make 104
// but stop at 100, where twenty stay too. A notch the other way takes 16 off the current delta, so
// up then down gives 8 - 16 = -8 and not 0. The step count is half the speed for the slow cases
// and a fifth of it for 80 and 100. The value 7 is neither direction and starts nothing.
TEST_F(ThumbTileViewTest, WheelNotchesSetTheGlideSpeedAndSteps) {
  AddTiles(40);
  // Starts away from the top, so that the notches up have somewhere to go.
  tiles_->SetScrollPos(uibase::SIZE{0, 600});
  // Quick notches in a row: no glide step between them. The ten quick notches
  // up reach 80 (16 steps) by the speed rule; 100 (20 steps) takes thirteen.
  struct Case {
    const char* what;
    std::vector<uibase::WPARAM> notches;
    int32_t speed;
    uint32_t steps;
  } cases[] = {
      {"one down", {uibase::SB_LINEDOWN}, -8, 4},
      {"one up", {uibase::SB_LINEUP}, 8, 4},
      {"two down", {uibase::SB_LINEDOWN, uibase::SB_LINEDOWN}, -16, 8},
      {"ten up", std::vector<uibase::WPARAM>(10, uibase::SB_LINEUP), 80, 16},
      {"thirteen up", std::vector<uibase::WPARAM>(13, uibase::SB_LINEUP), 100, 20},
      {"twenty up", std::vector<uibase::WPARAM>(20, uibase::SB_LINEUP), 100, 20},
      {"up then down", {uibase::SB_LINEUP, uibase::SB_LINEDOWN}, -8, 4},
      {"neither", {7}, 0, 0},
  };
  for (const Case& c : cases) {
    for (uibase::WPARAM n : c.notches) Wheel(n);
    EXPECT_EQ(tiles_->speed(), c.speed) << c.what;
    EXPECT_EQ(tiles_->total_steps(), c.steps) << c.what;
    EXPECT_EQ(tiles_->remaining_steps(), c.steps) << c.what;
    // Runs the glide out so that the next case starts from rest; a speed left over would be added
    // to its notches. The longest glide has 20 steps, so 30 rounds are enough, and a total of zero
    // steps marks the end.
    for (int i = 0; i < 30 && tiles_->total_steps(); ++i) Step();
  }
}

// The rows of tiles are as tall as a tile and the padding between rows.
int RowHeight(ThumbViewTileLayout* tiles) {
  return tiles->GetItemSize().cy + tiles->GetChildPadding();
}

TEST_F(ThumbTileViewTest, OneNotchDownGlidesARowOfTilesAndReportsTheEnd) {
  AddTiles(40);
  const int range = tiles_->GetScrollRange().cy;
  const int row = RowHeight(tiles_);
  ASSERT_GT(row, 100);
  // The glide covers one row, so with more than two rows of range the bottom cannot cut it short
  // and change the expected positions.
  ASSERT_GT(range, 2 * row);
  Wheel(uibase::SB_LINEDOWN);
  // Three steps and the end take four periods. The fifth shows that nothing more is reported,
  // because the whole list of calls is compared.
  for (int i = 0; i < 5; ++i) Step();
  // Three steps, slowing: (3/4)^2, (2/4)^2 and (1/4)^2 of the row's travel
  // over 7/8 of it; then the end where the last step left the view.
  const auto part = [row](int n) { return static_cast<int>(std::lround(n * 8.0 * row / 112)); };
  // The parts 9, 4 and 1 are the squares of 3, 2 and 1 and add up to 14, and 14 * 8 / 112 is
  // exactly one row. With a row of 210 pixels the steps are 135, 60 and 15, so the view stands at
  // 135, 195 and 210.
  const int first = part(9), second = first + part(4), third = second + part(1);
  const std::vector<SinkCall> want = {{"step", 1, first, range, 12},
                                      {"step", 1, second, range, 12},
                                      {"step", 1, third, range, 12},
                                      {"end", 1, third, range, 12}};
  EXPECT_EQ(sink_.calls, want);
  // Each of the three steps is rounded by at most half a pixel, so the sum can miss the row by up
  // to 1.5.
  EXPECT_NEAR(third, row, 2);
  EXPECT_EQ(tiles_->speed(), 0);
  EXPECT_EQ(tiles_->remaining_steps(), 0u);
}

TEST_F(ThumbTileViewTest, FullSpeedUpGlidesManyRowsOrToTheTop) {
  AddTiles(1000);
  const int row = RowHeight(tiles_);
  struct Case {
    int start;
    // A full glide covers about 88 rows (617.5 / 7). From row 120 it ends short of the top, while
    // from row 30 the top stops it.
    bool top;  // the glide reaches the top
  } cases[] = {{120 * row, false}, {30 * row, true}};
  for (const Case& c : cases) {
    sink_.calls.clear();
    tiles_->SetScrollPos(uibase::SIZE{0, c.start});
    // Guards the start: if the layout had limited the position to its range, the distance measured
    // below would mean nothing.
    ASSERT_EQ(tiles_->GetScrollPos().cy, c.start);
    // Thirteen quick notches are the fewest that reach the top speed of 100 and its 20 steps.
    for (int i = 0; i < 13; ++i) Wheel(uibase::SB_LINEUP);
    for (int i = 0; i < 25; ++i) Step();
    ASSERT_FALSE(sink_.calls.empty());
    EXPECT_EQ(sink_.calls.back().what, "end");
    const int end = sink_.calls.back().pos;
    if (c.top) {
      EXPECT_EQ(end, 0);
    } else {
      // Steps of (r/20)^2 * 100 / 7 of a row for r = 19..1: 617.5 / 7 rows.
      EXPECT_NEAR(c.start - end, 617.5 * row / 7, 10) << c.start;
      // Nineteen steps that move the view, and the end.
      EXPECT_EQ(sink_.calls.size(), 20u);
    }
  }
}

TEST_F(ThumbTileViewTest, ANotchUpWhileGlidingDownTakesTheCurrentDeltaPlusSixteen) {
  AddTiles(40);
  tiles_->SetScrollPos(uibase::SIZE{0, 300});
  Wheel(uibase::SB_LINEDOWN);  // -8, 4 steps
  Step();                      // 3 left: current delta (3/4)^2 * -8 = -4
  Wheel(uibase::SB_LINEUP);
  // The current delta is -4.5 cut toward zero, so -4 + 16 = 12, and half of that gives the 6
  // steps. Had the starting speed of -8 been used, the result would be 8.
  EXPECT_EQ(tiles_->speed(), 12);
  EXPECT_EQ(tiles_->total_steps(), 6u);
}

TEST_F(ThumbTileViewTest, TickAllAndOneTile) {
  AddTiles(5);
  tiles_->TickAll(true);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(tiles_->IsTileTicked(i));
  tiles_->SetTileTicked(2, false);
  EXPECT_FALSE(tiles_->IsTileTicked(2));
  EXPECT_TRUE(tiles_->IsTileTicked(3));
  tiles_->TickAll(false);
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(tiles_->IsTileTicked(i));
  // An index past the last tile reads as not ticked.
  EXPECT_FALSE(tiles_->IsTileTicked(99));
}

TEST_F(ThumbTileViewTest, TheCellSendsClickAndMenuOnlyWhenReleasedInside) {
  std::vector<ThumbBar*> cells = AddTiles(2);
  const uibase::POINT centre = UiDriver::CenterOf(cells[0]);
  // Drops what was noted while the window and tiles were set up, so only the clicks below are
  // counted.
  window_.notes.clear();
  driver_->ClickAt(centre);
  driver_->RightClickAt(centre);
  // Pressed in the cell, released outside it.
  uibase::SendMessage(window_.GetHWND(), uibase::WM_LBUTTONDOWN, 0,
                      uibase::MAKELPARAM(centre.x, centre.y));
  // The point lies in the tree host's band, which starts at y = 440, so it is outside every tile.
  // This press must add nothing to the counts, which stay at one click and one menu.
  uibase::SendMessage(window_.GetHWND(), uibase::WM_LBUTTONUP, 0, uibase::MAKELPARAM(700, 470));
  env_->RunUntilIdle();
  int clicks = 0, menus = 0;
  for (const std::string& n : window_.notes) {
    clicks += n == "click labThumb";
    menus += n == "menu labThumb";
  }
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(menus, 1);
}

TEST_F(ThumbTileViewTest, RepliesChangeOnlyCellsStillRegisteredUnderTheirTicket) {
  std::vector<ThumbBar*> cells = AddTiles(3);
  auto* registry = ThumbCellRegistry::GetInstance();
  // Add returns the ticket that a reply has to carry along with the cell. A reply whose pair is
  // not in the registry is dropped.
  const uint64_t t0 = registry->Add(cells[0]);
  const uint64_t t1 = registry->Add(cells[1]);
  struct Case {
    const char* what;
    int32_t kind;
    bool picture, icon;
    const char16_t* text;
    int32_t mode;
  } cases[] = {
      {"unsupported", ThumbReply::kUnsupported, false, false, u"", ThumbBar::kUnsupported},
      {"picture without one", ThumbReply::kPicture, false, false, u"", ThumbBar::kUnsupported},
      {"empty text", ThumbReply::kText, false, false, u"", ThumbBar::kUnsupported},
      {"text", ThumbReply::kText, false, false, u"abc", ThumbBar::kText},
      {"picture", ThumbReply::kPicture, true, false, u"", ThumbBar::kPicture},
      {"icon", ThumbReply::kIcon, false, true, u"", ThumbBar::kIcon},
      {"no content", ThumbReply::kNoContent, false, false, u"扫描数据文件属于另一次扫描",
       ThumbBar::kNoContent},
  };
  // All cases run on the same cell, so each reply also has to replace the look left by the one
  // before. A picture reply without a picture, or a text reply without text, ends up as
  // unsupported, yet still counts as applied because its cell and ticket match.
  for (const Case& c : cases) {
    ThumbReply r;
    r.kind = c.kind;
    r.text = c.text;
    if (c.picture) r.picture.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 30, 20));
    if (c.icon) r.icon.reset(GetExtraLargeFileIcon(u".zip"));
    r.cell = cells[0];
    r.ticket = t0;
    EXPECT_TRUE(ApplyThumbReply(r)) << c.what;
    EXPECT_EQ(cells[0]->paint_mode(), c.mode) << c.what;
    if (c.mode != ThumbBar::kUnsupported) {
      EXPECT_EQ(cells[0]->GetText(), u"") << c.what;
    }
  }
  // This reads what the last case left behind: the fixed title, a line break and the reason from
  // the reply. A case added after "no content" would break it.
  EXPECT_EQ(cells[0]->preview_text(), base::string16(kNoContentTitle) + u"\n" +
                                          u"扫描数据文件属于另一次扫描");
  EXPECT_EQ(cells[0]->GetTextStyle() & (uibase::DT_CENTER | uibase::DT_WORDBREAK),
            uibase::DT_CENTER | uibase::DT_WORDBREAK);

  ThumbReply text;
  text.kind = ThumbReply::kText;
  text.text = u"x";
  // Never registered, an old ticket, or the registry emptied: dropped.
  text.cell = cells[2];
  EXPECT_FALSE(ApplyThumbReply(text));
  text.cell = cells[1];
  text.ticket = t1 + 100;
  EXPECT_FALSE(ApplyThumbReply(text));
  text.ticket = t1;
  // Cell and ticket are both right this time, so only the emptied registry can make the reply
  // fail.
  registry->Clear();
  EXPECT_FALSE(ApplyThumbReply(text));
  // None of the dropped replies touched this cell: it still has the text from AddTiles and the
  // look of a cell that waits.
  EXPECT_EQ(cells[1]->GetText(), u" 正在生成预览图片...");
  EXPECT_EQ(cells[1]->paint_mode(), ThumbBar::kPlaceholder);
  // A removed tile's cell leaves the registry with it.
  const uint64_t t2 = registry->Add(cells[2]);
  // The registry was emptied above, so this cell is its only entry and a size of zero proves that
  // removing the tile took it out.
  tiles_->RemoveAt(2);
  text.cell = cells[2];
  text.ticket = t2;
  EXPECT_EQ(registry->size(), 0u);
  EXPECT_FALSE(ApplyThumbReply(text));
}

TEST_F(ThumbTileViewTest, AnIconIsDrawnFortySixPixelsBelowTheTopOfA160PixelCell) {
  std::vector<ThumbBar*> cells = AddTiles(1);
  cells[0]->SetFixedHeight(160);
  env_->RunUntilIdle();
  ASSERT_EQ(cells[0]->GetHeight(), 160);
  ASSERT_TRUE(cells[0]->SetIcon(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 48, 48)));
  const uibase::RECT at = cells[0]->IconRect();
  // A 48 pixel icon centred in 160 would start at (160 - 48) / 2 = 56, so the icon sits ten pixels
  // above the middle. Across the width it is centred.
  EXPECT_EQ(at.top - cells[0]->GetPos().top, 46);
  EXPECT_EQ(uibase::RectWidth(at), ThumbBar::kIconDrawSize);
  EXPECT_EQ(at.left - cells[0]->GetPos().left, (cells[0]->GetWidth() - 48) / 2);
}

// The words of a tile without content fit its cell, whatever the reason.
TEST_F(ThumbTileViewTest, EveryReasonFitsTheCell) {
  std::vector<ThumbBar*> cells = AddTiles(1);
  env_->RunUntilIdle();
  ThumbBar* cell = cells[0];
  const uibase::RECT pad = cell->GetTextPadding();
  const int width = cell->GetWidth() - pad.left - pad.right;
  const int height = cell->GetHeight() - pad.top - pad.bottom;
  ASSERT_GT(width, 0);
  // Walks the enum by number, so it covers only reasons that lie between these two values. One
  // added outside them would not be measured.
  for (int e = static_cast<int>(ContentError::kNotStored);
       e <= static_cast<int>(ContentError::kNotWritten); ++e) {
    cell->MarkNoContent(ContentErrorText(static_cast<ContentError>(e)));
    // Measures with word wrap at the width inside the padding, so the height is that of the
    // wrapped lines.
    const uibase::SIZE size = uibase::CRenderEngine::GetTextSize(
        window_.GetPaintManager(), cell->preview_text(), cell->GetFont(),
        uibase::DT_CENTER | uibase::DT_WORDBREAK, width);
    EXPECT_LE(size.cx, width) << base::UTF16ToUTF8(cell->preview_text());
    EXPECT_LE(size.cy, height) << base::UTF16ToUTF8(cell->preview_text());
  }
}

TEST_F(ThumbTileViewTest, TheTreeLayoutShowsHidesAndMovesItsWindow) {
  ChildWindow child;
  child.Create(window_.GetHWND(), u"tree", uibase::WS_CHILD | uibase::WS_VISIBLE, 0);
  auto* layout = driver_->FindAs<TreeViewLayout>(u"layoutTreeViewFormat", u"treeviewlayout");
  ASSERT_NE(layout, nullptr);
  layout->SetHostedWindow(&child);
  layout->SetVisible(false);
  EXPECT_FALSE(uibase::IsWindowVisible(child.GetHWND()));
  layout->SetVisible(true);
  EXPECT_TRUE(uibase::IsWindowVisible(child.GetHWND()));
  // The layout's rectangle is relative to the host window while GetWindowRect gives screen
  // positions, which is why the host's origin is subtracted below.
  layout->SetPos(uibase::RECT{10, 300, 210, 340});
  uibase::RECT rc{};
  uibase::GetWindowRect(child.GetHWND(), &rc);
  uibase::RECT parent{};
  uibase::GetWindowRect(window_.GetHWND(), &parent);
  EXPECT_EQ(rc.left - parent.left, 10);
  EXPECT_EQ(rc.top - parent.top, 300);
  EXPECT_EQ(uibase::RectWidth(rc), 200);
  // Lets go of the child before it is destroyed, because the layout lives on in the fixture's
  // window after this local object is gone.
  layout->SetHostedWindow(nullptr);
  uibase::DestroyWindow(child.GetHWND());
}

TEST_F(ThumbTileViewTest, ShotOfAPageOfTiles) {
  std::vector<ThumbBar*> cells = AddTiles(8);
  const char16_t* names[] = {u"holiday_2019.jpg", u"sunset.png",     u"notes.txt",
                             u"backup.zip",       u"broken.jpg",     u"report.docx",
                             u"cut_import.png",   u"loading.jpg"};
  for (size_t i = 0; i < cells.size(); ++i) {
    uibase::CControlUI* name =
        window_.GetPaintManager()->FindSubControlByName(tiles_->GetItemAt(i), u"optName");
    name->SetText(names[i]);
  }
  tiles_->SetTileTicked(1, true);
  std::vector<uint8_t> png = preview_test::PngBytes(320, 200);
  // Stops at seven on purpose: the eighth cell keeps its waiting text, so the shot also shows a
  // tile that is still loading.
  for (int i = 0; i < 7; ++i) cells[i]->SetText(u"");
  cells[0]->SetImage(plat::DecodeImageToSurface(png.data(), png.size()));
  // The second picture is taller than wide and the first wider than tall, so the shot shows both
  // shapes. The buffer can be reused because the first picture is already decoded.
  png = preview_test::PngBytes(160, 240);
  cells[1]->SetImage(plat::DecodeImageToSurface(png.data(), png.size()));
  cells[2]->SetText(u"");
  cells[2]->SetTextStyle(uibase::DT_CENTER | uibase::DT_WORDBREAK);
  const std::string notes = "Meeting notes\r\n2026-12-17\r\n\r\nRecovery plan:\r\n\t1. scan\r\n\t2. preview\r\n\t3. restore\r\n";
  cells[2]->SetPreviewText(PreviewText(reinterpret_cast<const uint8_t*>(notes.data()), notes.size(),
                                       ThumbLoadThreadDelegate::kMaxPreviewChars, false));
  cells[3]->SetText(u"");
  cells[3]->SetIcon(GetExtraLargeFileIcon(u".zip"));
  cells[4]->MarkUnsupported();
  cells[5]->SetText(u"");
  cells[5]->SetIcon(GetExtraLargeFileIcon(u".docx"));
  cells[6]->SetText(u"");
  cells[6]->MarkNoContent(ContentErrorText(ContentError::kNotInDataFile));
  const std::string path = preview_test::ShotPath("thumb_tiles.png");
  ASSERT_TRUE(driver_->SavePng(path));
  // The first tile shows its picture (blue to green, no grey or white).
  const test_support::ShotImage shot = test_support::ReadShot(path);
  const uibase::RECT tile = cells[0]->GetPos();
  // Samples the middle of the first tile. In grey or white, red and green are equal, so a lead of
  // more than 60 for green can come only from a coloured picture.
  const uint32_t pixel = shot.At((tile.left + tile.right) / 2, (tile.top + tile.bottom) / 2);
  const int red = (pixel >> 16) & 0xFF, green = (pixel >> 8) & 0xFF;
  EXPECT_GT(green - red, 60) << std::hex << pixel;
}

}  // namespace
}  // namespace ui
