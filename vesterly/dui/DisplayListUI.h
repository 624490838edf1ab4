#ifndef VESTERLY_DUI_DISPLAYLISTUI_H_
#define VESTERLY_DUI_DISPLAYLISTUI_H_

#include <cstdint>

#include "uibase/list.h"

namespace ui {

class DisplayEventCbk;

// The result list: a library list of rows 20 pixels high, only those in
// sight laid out, with a smooth, decelerating wheel scroll,
// its own keys over a multi-selection, and a sink told how many rows fit and
// where the list has been scrolled to, so that its owner loads rows by page.
class DisplayListUI : public uibase::CListUI {
 public:
  static constexpr uibase::UINT kScrollTimerId = 1001;
  static constexpr uibase::UINT kScrollPeriodMs = 50;
  static constexpr int kRowHeight = 20;
  static constexpr int kMaxSpeed = 100;

  DisplayListUI();
  ~DisplayListUI() override;

  const char16_t* GetClass() const override;
  void* GetInterface(const base::string16& name) override;
  void SetPos(uibase::RECT rc, bool bNeedInvalidate = true) override;
  void DoEvent(uibase::TEventUI& event) override;

  void SetDisplayEventCbk(DisplayEventCbk* sink) { sink_ = sink; }
  // Rows of 20 pixels that fit in the control's height.
  int GetVisibleRowCount() const;
  // The first selectable row from |index| in one direction (then the
  // other); -1 when there is none.
  int FindSelectable(int index, bool forward) const;

  int32_t GetScrollSpeed() const { return speed_; }
  uint32_t GetTotalSteps() const { return totalSteps_; }
  uint32_t GetRemainingSteps() const { return remainingSteps_; }

 private:
  // How far the current step moves the list (positive: towards the top).
  int32_t StepDelta() const;
  void StartWheelScroll(bool up);
  void ScrollStep();
  void OnKeyDown(uibase::TEventUI& event);
  void SelectOnly(int index);
  // Reports a position change made outside a wheel scroll.
  void ReportMoved(uibase::SIZE before);
  bool OnBodyEvent(uibase::TEventUI* event);

  DisplayEventCbk* sink_ = nullptr;
  int32_t speed_ = 0;
  uint32_t totalSteps_ = 0;
  uint32_t remainingSteps_ = 0;
};

}  // namespace ui

#endif  // VESTERLY_DUI_DISPLAYLISTUI_H_
