/*
 * Checks the paging arithmetic from tables of inputs and expected results, with no window: which
 * index range to load next, how many rows fit a height, when a scroll needs more, and how names
 * are shown. The table rows share no state, and one failing row does not stop the rest.
 */
#include "dui/ResultPaging.h"

#include <gtest/gtest.h>

#include "base/strings/utf_string_conversions.h"

namespace result_paging {
namespace {

TEST(ResultPagingTest, PlanPageLoad) {
  struct Case {
    const char* what;
    int32_t have, loaded, count;
    // When set, a list already holding more than count rows loads nothing: 21 against 20 stops, 20
    // still loads.
    bool onlyWhenShort;
    int32_t total;
    bool changes;
    int32_t begin, end;
  } cases[] = {
      {"a 410-pixel list with 3 rows gets 20 more", 3, 3, 20, true, 100, true, 3, 23},
      {"with 21 rows the page is full", 21, 21, 20, true, 100, false, 0, 0},
      {"exactly a page still loads", 20, 20, 20, true, 100, true, 20, 40},
      {"a scroll loads whatever the view holds", 50, 50, 12, false, 100, true, 50, 62},
      {"the rest of a short source", 95, 95, 12, false, 100, true, 95, 100},
      {"all loaded: nothing more", 100, 100, 12, false, 100, true, 100, 100},
      {"an empty source", 0, 0, 20, true, 0, true, 0, 0},
      {"a source shrunk below the loaded count", 10, 10, 20, false, 4, true, 10, 4},
      {"nothing asked, nothing added", 10, 10, 0, false, 100, true, 10, 10},
  };
  for (const Case& c : cases) {
    PageLoad load;
    EXPECT_EQ(PlanPageLoad(c.have, c.loaded, c.count, c.onlyWhenShort, c.total, &load), c.changes)
        << c.what;
    // The range is read only after a true return. Its end is begin plus count, capped by total: 95
    // + 12 becomes 100.
    if (c.changes) {
      EXPECT_EQ(load.begin, c.begin) << c.what;
      EXPECT_EQ(load.end, c.end) << c.what;
    }
  }
}

TEST(ResultPagingTest, RowsAndScrollThreshold) {
  // A row takes 20 pixels, rounded down; a negative height counts by its size, so -45 gives 2.
  EXPECT_EQ(RowsForHeight(410), 20);
  EXPECT_EQ(RowsForHeight(19), 0);
  EXPECT_EQ(RowsForHeight(-45), 2);
  struct {
    // More is due while under 400 remain: 2000 - 1601 = 399 loads, 2000 - 1600 = 400 does not.
    int32_t pos, range;
    bool more;
  } cases[] = {{1601, 2000, true}, {1600, 2000, false}, {0, 300, true}, {0, 400, false}};
  for (const auto& c : cases)
    EXPECT_EQ(NeedsMoreAfterScroll(c.pos, c.range), c.more) << c.pos << " of " << c.range;
}

TEST(ResultPagingTest, NamesShown) {
  struct {
    const char* name;
    const char* ext;
    const char* row;
    // Twelve characters stay whole; from 13 on, the first 13 are kept and three dots added.
    const char* tile;
  } cases[] = {
      {"report", "doc", "report.doc", "report"},
      {"report.doc", "doc", "report.doc", "report.doc"},
      {"report", "", "report", "report"},
      {"holiday_2019.jpg", "jpg", "holiday_2019.jpg", "holiday_2019...."},
      {"abcdefghijkl", "", "abcdefghijkl", "abcdefghijkl"},
      {"abcdefghijklm", "", "abcdefghijklm", "abcdefghijklm..."},
      {"my file.v2 final", "txt", "my file.v2 final.txt", "my file.v2 fi..."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(base::UTF16ToUTF8(RowDisplayName(base::UTF8ToUTF16(c.name), base::UTF8ToUTF16(c.ext))),
              c.row);
    EXPECT_EQ(base::UTF16ToUTF8(TileCaption(base::UTF8ToUTF16(c.name))), c.tile);
  }
}

}  // namespace
}  // namespace result_paging
