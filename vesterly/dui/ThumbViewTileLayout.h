#ifndef VESTERLY_DUI_THUMBVIEWTILELAYOUT_H_
#define VESTERLY_DUI_THUMBVIEWTILELAYOUT_H_

#include <cstdint>

#include "uibase/tab_layout.h"

namespace ui {

class DisplayEventCbk;

// The thumbnail tiles of the result page. The wheel starts a decelerating
// glide (timer kGlideTimerId every kGlidePeriodMs) whose speed a notch sets;
// a notch alone glides a row of tiles. Each step is reported to the display
// sink with OnScrollStep and its end with OnScrollEnd, both with view kind 1
// and the count kLoadCount.
class ThumbViewTileLayout : public uibase::CTileLayoutUI {
 public:
  static constexpr uibase::UINT kGlideTimerId = 1002;
  static constexpr uibase::UINT kGlidePeriodMs = 50;
  static constexpr int32_t kLoadCount = 12;
  static constexpr int32_t kMaxSpeed = 100;
  // What the steps of a notch alone (speed 8, over 4 steps of (3/4)^2,
  // (2/4)^2, (1/4)^2 and 0 of it) add up to.
  static constexpr double kNotchTravel = 7.0;

  const char16_t* GetClass() const override { return u"ThumbViewTileLayout"; }
  void* GetInterface(const base::string16& name) override;
  void DoEvent(uibase::TEventUI& event) override;

  void SetDisplayEventCbk(DisplayEventCbk* sink) { sink_ = sink; }
  // Ticks or unticks the "optName" option of every tile (tiles without it are skipped).
  void TickAll(bool value);
  void SetTileTicked(int index, bool value);
  bool IsTileTicked(int index) const;
  void StopGlide();

  int32_t speed() const { return speed_; }
  uint32_t total_steps() const { return totalSteps_; }
  uint32_t remaining_steps() const { return remainingSteps_; }

 private:
  // The speed of the glide at this step (towards the top when positive).
  int32_t CurrentDelta() const;
  // The pixels the next step moves: a notch's travel is a row of tiles.
  int32_t StepPixels() const;
  void GlideStep();
  void OnWheel(uibase::WPARAM wParam);

  DisplayEventCbk* sink_ = nullptr;
  int32_t speed_ = 0;
  uint32_t totalSteps_ = 0;
  uint32_t remainingSteps_ = 0;
};

}  // namespace ui

#endif  // VESTERLY_DUI_THUMBVIEWTILELAYOUT_H_
