/*
 * Scrolls the thumbnail tiles with a slowing glide and ticks their options. A wheel event sets a
 * speed and a number of steps and starts a timer; each timer event runs GlideStep, which moves the
 * view and tells the sink. When the steps run out or the view is at its edge, the glide is
 * cleared, the timer stopped and the end reported.
 */
#include "dui/ThumbViewTileLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "dui/DisplayEventCbk.h"
#include "uibase/option.h"
#include "uibase/paint_manager.h"

namespace ui {

namespace {

// Gives null for a null tile, so callers may pass an index for which GetItemAt finds nothing.
uibase::COptionUI* TileOption(uibase::CControlUI* tile) {
  if (!tile) return nullptr;
  auto* found = tile->FindControl(
      [](uibase::CControlUI* c, void*) -> uibase::CControlUI* {
        return c->GetName() == u"optName" ? c : nullptr;
      },
      nullptr, uibase::UIFIND_ALL);
  return found ? static_cast<uibase::COptionUI*>(found->GetInterface(u"Option")) : nullptr;
}

}  // namespace

void* ThumbViewTileLayout::GetInterface(const base::string16& name) {
  if (name == u"ThumbViewTileLayout") return this;
  return CTileLayoutUI::GetInterface(name);
}

int32_t ThumbViewTileLayout::CurrentDelta() const {
  if (totalSteps_ == 0) return 0;
  const double ratio = static_cast<double>(remainingSteps_) / totalSteps_;
  return static_cast<int32_t>(ratio * ratio * speed_);
}

int32_t ThumbViewTileLayout::StepPixels() const {
  if (totalSteps_ == 0) return 0;
  const double ratio = static_cast<double>(remainingSteps_) / totalSteps_;
  const int row = m_nRowHeight > 0 ? m_nRowHeight : 30;
  // The square of the remaining share slows the glide. For speed 8, 4 steps and a row of 30, the
  // steps move 19, 9, 2 and 0 pixels, together one row.
  return static_cast<int32_t>(std::lround(ratio * ratio * speed_ * row / kNotchTravel));
}

void ThumbViewTileLayout::GlideStep() {
  if (remainingSteps_ != 0) {
    --remainingSteps_;
    const int32_t delta = StepPixels();
    uibase::SIZE pos = GetScrollPos();
    const uibase::SIZE range = GetScrollRange();
    // A step of zero pixels, or one against the edge it heads for, falls through and ends the
    // glide early.
    if ((delta > 0 && pos.cy != 0) || (delta < 0 && pos.cy != range.cy)) {
      SetScrollPos(uibase::SIZE{pos.cx, pos.cy - delta});
      pos = GetScrollPos();
      if (sink_) sink_->OnScrollStep(1, pos.cy, GetScrollRange().cy, kLoadCount);
      return;
    }
  }
  speed_ = 0;
  totalSteps_ = remainingSteps_ = 0;
  StopGlide();
  const uibase::SIZE pos = GetScrollPos();
  if (sink_) sink_->OnScrollEnd(1, pos.cy, GetScrollRange().cy, kLoadCount);
}

void ThumbViewTileLayout::OnWheel(uibase::WPARAM wParam) {
  const int32_t current = CurrentDelta();
  switch (wParam & 0xFFFF) {
    case uibase::SB_LINEUP:
      // Turning against the glide adds 16 instead of 8, to reverse it sooner: speed -8 with 3 of 4
      // steps left gives -4, so the new speed is 12.
      speed_ = speed_ < 0 ? current + 16 : current + 8;
      break;
    case uibase::SB_LINEDOWN:
      speed_ = speed_ > 0 ? current - 16 : current - 8;
      break;
    default:
      break;
  }
  speed_ = std::clamp(speed_, -kMaxSpeed, kMaxSpeed);
  // The step count grows with the root of the speed: 8 gives 4 steps, the limit of 100 gives 20,
  // about a second of timer periods.
  totalSteps_ = remainingSteps_ =
      2 * static_cast<uint32_t>(std::sqrt(static_cast<double>(std::abs(speed_))));
  if (m_pManager) m_pManager->SetTimer(this, kGlideTimerId, kGlidePeriodMs);
}

void ThumbViewTileLayout::DoEvent(uibase::TEventUI& event) {
  if (!IsMouseEnabled() && event.Type > uibase::UIEVENT__MOUSEBEGIN &&
      event.Type < uibase::UIEVENT__MOUSEEND) {
    if (m_pParent)
      m_pParent->DoEvent(event);
    else
      CTileLayoutUI::DoEvent(event);
    return;
  }
  switch (event.Type) {
    case uibase::UIEVENT_SETFOCUS:
      m_bFocused = true;
      return;
    case uibase::UIEVENT_KILLFOCUS:
      m_bFocused = false;
      return;
    case uibase::UIEVENT_TIMER:
      if (event.wParam == kGlideTimerId) {
        GlideStep();
        return;
      }
      break;
    case uibase::UIEVENT_SCROLLWHEEL:
      OnWheel(event.wParam);
      return;
    default:
      break;
  }
  CTileLayoutUI::DoEvent(event);
}

void ThumbViewTileLayout::StopGlide() {
  if (m_pManager) m_pManager->KillTimer(this, kGlideTimerId);
}

void ThumbViewTileLayout::TickAll(bool value) {
  for (int i = 0; i < GetCount(); ++i) SetTileTicked(i, value);
}

void ThumbViewTileLayout::SetTileTicked(int index, bool value) {
  if (uibase::COptionUI* opt = TileOption(GetItemAt(index))) opt->Selected(value, true);
}

bool ThumbViewTileLayout::IsTileTicked(int index) const {
  uibase::COptionUI* opt = TileOption(GetItemAt(index));
  return opt && opt->IsSelected();
}

}  // namespace ui
