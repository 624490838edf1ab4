/*
 * Drives a list control through a real host window built from a small in-memory layout and checks
 * its scrolling, its reports to a callback sink, its keyboard selection and its drawing. The
 * fixture writes the layout, starts the UI environment on that directory, creates the window and
 * looks the list up by name; the tests then fill it with rows 20 pixels high. Input goes in
 * through a driver, time moves when a test advances the environment, and results are read from the
 * list or from the calls the sink recorded. A sink has to be attached before the action whose
 * calls are wanted, and cleared between cases.
 */
#include "dui/DisplayListUI.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/surface_pixels.h"
#include "base/strings/string_number_conversions.h"
#include "dui/DisplayEventCbk.h"
#include "tests/vesterly/dui/result_ui_test_util.h"
#include "uibase/label.h"

namespace {

using result_ui_test::ResultHostWindow;
using result_ui_test::ResultSkin;
using uibase::test::UiDriver;
using uibase::test::UiTestEnvironment;

// The window is 420 high and the vertical inset takes 10 at the top and 10 at the bottom, so the
// list is exactly 400 high and holds 20 rows of 20 pixels. The count of 20 in the wheel test's
// expected calls depends on this.
constexpr char kLayout[] = R"(<?xml version="1.0" encoding="utf-8"?>
<Window size="400,420">
  <Font id="0" name="WenQuanYi Micro Hei" size="13" default="true"/>
  <VerticalLayout bkcolor="#FFFFFFFF" inset="0,10,0,10">
    <DisplayList name="listFile" height="400" header="hidden" multiselect="true"/>
  </VerticalLayout>
</Window>)";

struct Call {
  std::string what;
  int pos;
  int range;
  int count;
  bool operator==(const Call&) const = default;
};

// Keeps the order of scroll reports, so that a test can compare a whole wheel movement at once.
// Steps and ends share one vector because their order matters; requests for more rows go to
// another. The scroll kind is expected to be 0 throughout and is therefore checked here instead of
// being stored.
class RecordingSink : public ui::DisplayEventCbk {
 public:
  void OnScrollEnd(int32_t kind, int32_t pos, int32_t range, int32_t count) override {
    EXPECT_EQ(kind, 0);
    calls.push_back({"end", pos, range, count});
  }
  void OnScrollStep(int32_t kind, int32_t pos, int32_t range, int32_t count) override {
    EXPECT_EQ(kind, 0);
    calls.push_back({"step", pos, range, count});
  }
  void LoadMoreRows(int32_t kind, int32_t count, int32_t onlyWhenShort) override {
    EXPECT_EQ(kind, 0);
    loads.push_back({count, onlyWhenShort});
  }
  std::vector<Call> calls;
  std::vector<std::pair<int, int>> loads;
};

class DisplayListTest : public ::testing::Test {
 protected:
  // Skin() runs while env_ is being initialised, so skin_ and path_ must be declared before env_:
  // members are constructed in the order of declaration, and the layout file has to exist before
  // the host window is made from it.
  DisplayListTest() : env_(Skin()), host_(u"List.xml") {
    host_.Create(nullptr, u"Host", uibase::WS_POPUP | uibase::WS_VISIBLE, 0);
    env_.RunUntilIdle();
    list_ = static_cast<ui::DisplayListUI*>(
        host_.GetPaintManager()->FindControl(u"listFile")->GetInterface(u"DisplayListUI"));
  }
  // The path is kept in a member because the function returns a reference, which would dangle if
  // it named a local.
  const std::string& Skin() {
    skin_.Write("List.xml", kLayout);
    return path_ = skin_.path();
  }
  // Names continue from the current count, so a second call on a filled list goes on numbering.
  // The loop runs at the end so that the layout, and with it the scroll range, takes in the new
  // rows before a test reads them.
  void AddRows(int n) {
    for (int i = 0; i < n; ++i) {
      auto* row = new uibase::CListContainerElementUI;
      row->SetFixedHeight(20);
      auto* name = new uibase::CLabelUI;
      name->SetText(u"file_" + base::NumberToString16(list_->GetCount()) + u".jpg");
      row->Add(name);
      list_->Add(row);
    }
    env_.RunUntilIdle();
  }
  std::vector<int> Selected() { return list_->GetSelectedItems(); }
  int Pos() { return list_->GetScrollPos().cy; }

  ResultSkin skin_;
  std::string path_;
  UiTestEnvironment env_;
  ResultHostWindow host_;
  ui::DisplayListUI* list_ = nullptr;
  RecordingSink sink_;
};

// The list is empty here, so the row count comes from the height alone: 410 / 20 gives 20 whole
// rows, 19 gives none and 20 gives one. A layout with room for no row still makes its one request,
// with a count of 0.
TEST_F(DisplayListTest, ReportsTheRowsThatFitAfterEachLayout) {
  ASSERT_NE(list_, nullptr);
  list_->SetDisplayEventCbk(&sink_);
  struct Case {
    int height;
    int rows;
  } cases[] = {{410, 20}, {19, 0}, {20, 1}, {0, 0}};
  for (const Case& c : cases) {
    sink_.loads.clear();
    list_->SetPos(uibase::RECT{0, 10, 400, 10 + c.height});
    EXPECT_EQ(list_->GetVisibleRowCount(), c.rows) << c.height;
    ASSERT_EQ(sink_.loads.size(), 1u) << c.height;
    EXPECT_EQ(sink_.loads[0], std::make_pair(c.rows, 1)) << c.height;
  }
}

// A step moves by speed * (left / total)^2, cut to a whole number. With speed 8 and 4 steps that
// is 8 * 9/16 = 4, then 8 * 4/16 = 2, then 8 * 1/16 = 0, so 500 goes to 496 and 494 and the step
// that moves nothing reports the end. At either limit the first step cannot move, and the end is
// the sole report.
TEST_F(DisplayListTest, WheelScrollsDecelerate) {
  AddRows(200);
  list_->SetDisplayEventCbk(&sink_);
  const int range = list_->GetScrollRange().cy;
  ASSERT_GT(range, 1000);
  UiDriver driver(host_.GetPaintManager());
  const uibase::POINT inside{200, 100};
  struct Case {
    const char* what;
    int start;
    int notches;  // positive: up
    int speed;
    unsigned steps;
    std::vector<Call> calls;
  } cases[] = {
      {"one notch up", 500, 1, 8, 4,
       {{"step", 496, range, 20}, {"step", 494, range, 20}, {"end", 494, range, 20}}},
      {"one notch down", 500, -1, -8, 4,
       {{"step", 504, range, 20}, {"step", 506, range, 20}, {"end", 506, range, 20}}},
      {"up at the top", 0, 1, 8, 4, {{"end", 0, range, 20}}},
      {"down at the bottom", range, -1, -8, 4, {{"end", range, range, 20}}},
  };
  for (const Case& c : cases) {
    list_->SetScrollPos(uibase::SIZE{0, c.start});
    // Cleared after the list is put in place, so that the comparison below sees just what the
    // wheel caused.
    sink_.calls.clear();
    driver.Wheel(inside, c.notches);
    EXPECT_EQ(list_->GetScrollSpeed(), c.speed) << c.what;
    EXPECT_EQ(list_->GetTotalSteps(), c.steps) << c.what;
    // A step takes 50 units of time, so 400 leaves room for eight, twice the four a notch asks
    // for; the speed must be back at 0 by then, or the next case would start from a moving list.
    env_.Advance(400, 50);
    EXPECT_EQ(sink_.calls, c.calls) << c.what;
    EXPECT_EQ(list_->GetScrollSpeed(), 0) << c.what;
  }
}

TEST_F(DisplayListTest, QuickNotchesReachTheTopSpeed) {
  AddRows(200);
  list_->SetDisplayEventCbk(&sink_);
  list_->SetScrollPos(uibase::SIZE{0, 2000});
  UiDriver driver(host_.GetPaintManager());
  driver.Wheel(uibase::POINT{200, 100}, 13);
  EXPECT_EQ(list_->GetScrollSpeed(), 100);
  EXPECT_EQ(list_->GetTotalSteps(), 20u);
  int expected = 2000;
  // With speed 100 over 20 steps the formula becomes 100 * left^2 / 400, which is left * left / 4
  // in whole numbers. The first tick leaves 19 steps and moves 90, from 2000 to 1910; the second
  // leaves 18 and moves 81, to 1829.
  for (int left = 19; left >= 1; --left) {
    env_.Advance(50, 50);
    expected -= left * left / 4;
    if (left > 1) {
      EXPECT_EQ(Pos(), expected) << left;
    }
  }
  // The 19th step moves nothing and ends the scroll.
  ASSERT_FALSE(sink_.calls.empty());
  EXPECT_EQ(sink_.calls.back().what, "end");
  // The ticks with 19 down to 2 steps left each move at least 4 / 4 = 1 pixel, which makes 18 step
  // reports.
  EXPECT_EQ(std::count_if(sink_.calls.begin(), sink_.calls.end(),
                          [](const Call& c) { return c.what == "step"; }), 18);
}

TEST_F(DisplayListTest, ANotchDownDuringAScrollUpTurnsIt) {
  AddRows(200);
  list_->SetScrollPos(uibase::SIZE{0, 500});
  UiDriver driver(host_.GetPaintManager());
  driver.Wheel(uibase::POINT{200, 100}, 1);
  env_.Advance(50, 50);  // 3 of 4 steps left: the step's delta is (3/4)^2 * 8 = 4
  driver.Wheel(uibase::POINT{200, 100}, -1);
  // The turning notch adds -16, twice the -8 it gives a list at rest, to the 4 still in motion, so
  // the list changes direction at once with a speed of -12.
  EXPECT_EQ(list_->GetScrollSpeed(), 4 - 16);
  EXPECT_EQ(list_->GetTotalSteps(), 6u);
}

// From a selection of several rows, up goes to the row above the lowest index and down to the row
// below the highest: {3, 5} gives 2 or 6. Both stop at the ends of the list, and up with nothing
// selected selects nothing. Selecting all needs both the control key and multiple selection.
TEST_F(DisplayListTest, KeysMoveTheSelection) {
  struct Case {
    const char* what;
    int rows;
    std::vector<int> before;
    uibase::WPARAM key;
    bool control;
    bool multi;
    std::vector<int> after;
  } cases[] = {
      {"up from 0", 10, {0}, uibase::VK_UP, false, true, {0}},
      {"up from 1", 10, {1}, uibase::VK_UP, false, true, {0}},
      {"up from a range", 10, {3, 5}, uibase::VK_UP, false, true, {2}},
      {"up without selection", 10, {}, uibase::VK_UP, false, true, {}},
      {"down from the last", 10, {9}, uibase::VK_DOWN, false, true, {9}},
      {"down from a range", 10, {3, 5}, uibase::VK_DOWN, false, true, {6}},
      {"home", 10, {4}, uibase::VK_HOME, false, true, {0}},
      {"end", 10, {4}, uibase::VK_END, false, true, {9}},
      {"ctrl+a", 4, {1}, u'A', true, true, {0, 1, 2, 3}},
      {"ctrl+a single", 4, {1}, u'A', true, false, {1}},
      {"a alone", 4, {1}, u'A', false, true, {1}},
      {"home on an empty list", 0, {}, uibase::VK_HOME, false, true, {}},
      {"end on an empty list", 0, {}, uibase::VK_END, false, true, {}},
      {"down on an empty list", 0, {}, uibase::VK_DOWN, false, true, {}},
  };
  UiDriver driver(host_.GetPaintManager());
  for (const Case& c : cases) {
    // Each case starts from fresh rows, so no selection carries over, and the mode is set before
    // the starting rows are selected. The list takes the focus last because keys go to the focused
    // control.
    list_->RemoveAll();
    AddRows(c.rows);
    list_->SetMultiSelect(c.multi);
    for (int i : c.before)
      list_->SelectMultiItem(i);
    list_->SetFocus();
    env_.RunUntilIdle();
    driver.Key(c.key, false, c.control);
    EXPECT_EQ(Selected(), c.after) << c.what;
  }
}

TEST_F(DisplayListTest, EveryScrollOutsideTheWheelIsReported) {
  AddRows(200);
  list_->SetDisplayEventCbk(&sink_);
  list_->SetFocus();
  UiDriver driver(host_.GetPaintManager());
  driver.Key(uibase::VK_NEXT);
  // Paging by key jumps to its target without the wheel's slowing steps, so one end report is all
  // that is expected.
  ASSERT_EQ(sink_.calls.size(), 1u);
  EXPECT_EQ(sink_.calls[0].what, "end");
  EXPECT_GT(sink_.calls[0].pos, 0);
  // A drag of the scroll bar's thumb down to the end.
  sink_.calls.clear();
  const uibase::RECT pos = list_->GetPos();
  driver.ClickAt(uibase::POINT{pos.right - 3, pos.bottom - 2});
  ASSERT_FALSE(sink_.calls.empty());
  // With a single report the position must be above 0. With several, the last must be at least the
  // first: "greater than first - 1" is "not less than first" in whole numbers.
  EXPECT_GT(sink_.calls.back().pos, sink_.calls.size() == 1 ? 0 : sink_.calls[0].pos - 1);
}

TEST_F(DisplayListTest, Shot) {
  const char16_t* names[] = {u"年度报告.docx", u"IMG_2041.jpg", u"会议纪要 2019-03-05.txt",
                             u"song.mp3", u"备份.zip"};
  for (int i = 0; i < 40; ++i) {
    auto* row = new uibase::CListContainerElementUI;
    row->SetFixedHeight(20);
    row->SetAttribute(u"inset", u"8,0,8,0");
    const std::u16string texts[] = {names[i % 5], base::NumberToString16(12 * i + 3) + u" KB",
                                    u"2019-03-05 08:04:09"};
    const int widths[] = {0, 80, 140};
    for (int c = 0; c < 3; ++c) {
      auto* label = new uibase::CLabelUI;
      label->SetText(texts[c]);
      // A width of 0 leaves the label without a fixed width, so the name column takes what the 80
      // and 140 pixel columns leave.
      if (widths[c])
        label->SetFixedWidth(widths[c]);
      row->Add(label);
    }
    list_->Add(row);
  }
  env_.RunUntilIdle();
  list_->SelectItem(2);
  // Row 2 begins at 2 * 20 = 40, so this puts the selected row at the top of the view with the
  // unselected row 3 right below it.
  list_->SetScrollPos(uibase::SIZE{0, 40});
  UiDriver driver(host_.GetPaintManager());
  const std::string path = result_ui_test::ShotPath("display_list.png");
  ASSERT_TRUE(driver.SavePng(path));
  // The selected row, scrolled into view, is marked against the one below.
  const test_support::ShotImage shot = test_support::ReadShot(path);
  const uibase::RECT selected = list_->GetItemAt(2)->GetPos();
  const uibase::RECT plain = list_->GetItemAt(3)->GetPos();
  ASSERT_GT(selected.bottom, 0);
  // Both samples lie at the same place within their rows, and the last column has the same text in
  // every row, so a difference in colour comes from the selection and not from the text.
  EXPECT_NE(shot.At(selected.right - 12, (selected.top + selected.bottom) / 2),
            shot.At(plain.right - 12, (plain.top + plain.bottom) / 2));
}

}  // namespace
