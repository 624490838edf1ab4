#ifndef VESTERLY_DUI_RESULTPAGING_H_
#define VESTERLY_DUI_RESULTPAGING_H_

#include <cstdint>

#include "base/strings/string16.h"

// How the result views are filled page by page from the found files.
namespace result_paging {

// Height of a list row; the rows of a page are the list's height over it.
inline constexpr int32_t kRowHeight = 20;
// Tiles one load adds, and list rows on a switch to the list.
inline constexpr int32_t kTileLoad = 12;
inline constexpr int32_t kListSwitchLoad = 5;
// A scroll that stops closer than this to the end loads more.
inline constexpr int32_t kLoadMoreDistance = 400;
// Longest tile caption shown whole.
inline constexpr size_t kTileCaptionChars = 13;

// The entries [begin, end) of the source list to add; |end| is the view's
// new loaded count.
struct PageLoad {
  int32_t begin = 0;
  int32_t end = 0;
};

// A view holding |have| items, filled |loaded| entries into a source list of
// |total|, asked for |count| more. False when nothing is to change (the
// visible page is full and only a short view was to be filled).
bool PlanPageLoad(int32_t have, int32_t loaded, int32_t count, bool onlyWhenShort, int32_t total,
                  PageLoad* out);

// Rows of a page for a list of that height.
int32_t RowsForHeight(int32_t height);

// Whether a scroll that stopped at |pos| of |range| is near enough the end.
bool NeedsMoreAfterScroll(int32_t pos, int32_t range);

// The name a list row shows: with ".ext" added when the name has no
// extension of its own.
base::string16 RowDisplayName(const base::string16& name, const base::string16& ext);

// The caption of a tile: names of 13 characters or more are cut to 13 and
// followed by "...".
base::string16 TileCaption(const base::string16& name);

}  // namespace result_paging

#endif  // VESTERLY_DUI_RESULTPAGING_H_
