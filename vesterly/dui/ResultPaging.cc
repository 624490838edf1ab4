/*
 * Works out which source entries a view loads next and how names are shortened or completed, as
 * functions without state whose callers keep the counts.
 */
#include "dui/ResultPaging.h"

#include <algorithm>
#include <cstdlib>

namespace result_paging {

bool PlanPageLoad(int32_t have, int32_t loaded, int32_t count, bool onlyWhenShort, int32_t total,
                  PageLoad* out) {
  if (have > count && onlyWhenShort)
    return false;
  // Negative when the source list has shrunk below what was loaded.
  const int32_t k = std::min(count, total - loaded);
  // With 40 loaded and 12 asked for, a total of 45 gives [40, 45). A total of 30 gives k = -10 and
  // the range 40 to 30, so nothing is added and the loaded count drops to 30.
  out->begin = loaded;
  out->end = std::max(0, loaded + k);
  return true;
}

int32_t RowsForHeight(int32_t height) { return std::abs(height / kRowHeight); }

bool NeedsMoreAfterScroll(int32_t pos, int32_t range) {
  // For a range of 1000 this holds above 600; a range below 400 loads more even at position 0.
  return pos > range - kLoadMoreDistance;
}

base::string16 RowDisplayName(const base::string16& name, const base::string16& ext) {
  // A last dot followed by a space or backslash starts no extension: "a.txt" has one, "v1. final"
  // has none.
  const size_t dot = name.rfind(u'.');
  const bool hasOwnExt =
      dot != base::string16::npos && name.find_first_of(u"\\ ", dot) == base::string16::npos;
  if (hasOwnExt || ext.empty())
    return name;
  return name + u"." + ext;
}

base::string16 TileCaption(const base::string16& name) {
  if (name.size() < kTileCaptionChars)
    return name;
  return name.substr(0, kTileCaptionChars) + u"...";
}

}  // namespace result_paging
