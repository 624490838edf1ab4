/*
 * Puts 1000 rows of height 20 into a view 200 high and checks which of them get a rectangle as the
 * view scrolls. Rows out of sight must have an empty rectangle, including rows that were placed
 * earlier. Each change of scroll position or rows is followed by a run until idle, because
 * positions are updated only then.
 */
#include "uibase/row_layout.h"

#include <gtest/gtest.h>

#include "tests/uibase/ui_test_window.h"
#include "uibase/paint_manager.h"

namespace uibase {
namespace {

// Out of sight: an empty rectangle.
constexpr int kOut = -9999;

class RowLayoutTest : public ::testing::Test {
 protected:
  // Skin() runs inside the initialiser list, so skin_ and path_ must be declared before env_, and
  // the layout is on disk before the window asks for it.
  RowLayoutTest() : env_(Skin()), window_(u"Rows.xml") {
    window_.Create(nullptr, u"Rows", WS_POPUP | WS_VISIBLE, 0);
    env_.RunUntilIdle();
    auto* host = static_cast<CContainerUI*>(
        window_.GetPaintManager()->FindControl(u"host")->GetInterface(u"Container"));
    rows_ = new CUniformRowLayoutUI;
    rows_->EnableScrollBar(true, false);
    host->Add(rows_);
    for (int i = 0; i < 1000; ++i) {
      auto* row = new CControlUI;
      row->SetFixedHeight(20);
      rows_->Add(row);
    }
    env_.RunUntilIdle();
  }
  const std::string& Skin() {
    skin_.Write("Rows.xml", R"(<Window size="200,200"><VerticalLayout name="host"/></Window>)");
    // Stored in a member because the function returns a reference; path() itself returns a
    // temporary.
    return path_ = skin_.path();
  }
  RECT Row(int i) { return rows_->GetItemAt(i)->GetPos(); }

  test::SkinFolder skin_;
  std::string path_;
  test::UiTestEnvironment env_;
  test::TestWindow window_;
  CUniformRowLayoutUI* rows_ = nullptr;
};

TEST_F(RowLayoutTest, OnlyTheRowsInSightArePlaced) {
  // 20000 of rows less the 200 in sight.
  EXPECT_EQ(rows_->GetScrollRange().cy, 1000 * 20 - 200);
  // At scroll 10010, row 500 starts at 10000 and shows from -10, row 510 lands at 190, and row 499
  // ended at 10000 and is out. The order matters: row 500 is tried again at 0 after being placed,
  // to see its rectangle emptied.
  struct Case {
    int scroll;
    int row;
    int top;
  } cases[] = {
      {0, 0, 0}, {0, 9, 180}, {0, 11, kOut}, {0, 500, kOut},
      {10010, 500, -10}, {10010, 510, 190}, {10010, 0, kOut}, {10010, 499, kOut},
      {0, 500, kOut}, {0, 3, 60},
  };
  for (const Case& c : cases) {
    rows_->SetScrollPos(SIZE{0, c.scroll});
    env_.RunUntilIdle();
    const RECT r = Row(c.row);
    if (c.top == kOut) {
      EXPECT_TRUE(IsRectEmpty(r)) << c.scroll << " " << c.row;
    } else {
      EXPECT_EQ(r.top, c.top) << c.scroll << " " << c.row;
      EXPECT_EQ(RectHeight(r), 20) << c.scroll << " " << c.row;
    }
  }
  // Hit tests find the row under a point.
  rows_->SetScrollPos(SIZE{0, 10010});
  env_.RunUntilIdle();
  // 10010 + 15 = 10025, which lies in row 501, from 10020 to 10040.
  EXPECT_EQ(window_.GetPaintManager()->FindControl(POINT{50, 15}), rows_->GetItemAt(501));
}

TEST_F(RowLayoutTest, RemovingAndBringingRowsIntoSight) {
  rows_->SetScrollPos(SIZE{0, 2000});
  env_.RunUntilIdle();
  rows_->RemoveAt(100);  // the first row in sight
  env_.RunUntilIdle();
  // The old row 101 has moved up to index 100 and takes the freed place at the top.
  EXPECT_EQ(Row(100).top, 0);
  for (int i = 0; i < 1000 - 1; ++i) {
    const RECT r = Row(i);
    // Rows 100 to 109 fill the view exactly; 110 is left unchecked as the one at its edge.
    if (i < 100 || i > 110)
      ASSERT_TRUE(IsRectEmpty(r)) << i;
  }
  rows_->EnsureRowVisible(700);
  env_.RunUntilIdle();
  // A row below the view is brought in at the bottom edge, and one above it, as row 3 next, at the
  // top edge.
  EXPECT_EQ(Row(700).bottom, 200);
  rows_->EnsureRowVisible(3);
  env_.RunUntilIdle();
  EXPECT_EQ(Row(3).top, 0);
}

}  // namespace
}  // namespace uibase
