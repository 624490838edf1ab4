#ifndef VESTERLY_DUI_DISPLAYEVENTCBK_H_
#define VESTERLY_DUI_DISPLAYEVENTCBK_H_

#include <cstdint>

namespace ui {

// What a result view tells its owner so that rows are loaded page by page.
// View kind 0 is the list, 1 the thumbnail tiles.
class DisplayEventCbk {
 public:
  virtual ~DisplayEventCbk() = default;
  // A scroll has stopped (or the position changed outside a wheel scroll).
  virtual void OnScrollEnd(int32_t viewKind, int32_t pos, int32_t range, int32_t count) = 0;
  // One step of a wheel scroll moved the view.
  virtual void OnScrollStep(int32_t viewKind, int32_t pos, int32_t range, int32_t count) = 0;
  // Add up to |count| items; with |onlyWhenShort| nothing when the view
  // already holds more than |count|.
  virtual void LoadMoreRows(int32_t viewKind, int32_t count, int32_t onlyWhenShort) = 0;
};

}  // namespace ui

#endif  // VESTERLY_DUI_DISPLAYEVENTCBK_H_
