/*
 * Runs the result list's scrolling and keys and tells a sink when rows may be needed. A wheel
 * notch sets a speed and a number of steps; a timer then takes one step per tick, each shorter
 * than the last, until the movement fades out or meets an edge. Other ways of moving, such as keys
 * or the scroll bar, are noticed by comparing the position before and after the event. The step
 * counters tell the two apart, so that one movement is not reported by both paths.
 */
#include "dui/DisplayListUI.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/strings/string_util.h"
#include "dui/DisplayEventCbk.h"
#include "uibase/paint_manager.h"
#include "uibase/row_layout.h"

using namespace uibase;

namespace ui {

namespace {

constexpr int32_t kListView = 0;

bool IsSelectable(CControlUI* row) {
  return row && row->IsVisible() && row->IsEnabled() && row->GetInterface(u"ListItem");
}

}  // namespace

DisplayListUI::DisplayListUI() : CListUI(new CUniformRowLayoutUI) {
  // The wheel over the body (between rows) and drags of its scroll bar come here too.
  GetList()->OnEvent.push_back([this](TEventUI* e) { return OnBodyEvent(e); });
}

// The timer names this control as its target, so it must be gone before the control is.
DisplayListUI::~DisplayListUI() {
  if (m_pManager)
    m_pManager->KillTimer(this, kScrollTimerId);
}

const char16_t* DisplayListUI::GetClass() const { return u"DisplayListUI"; }

void* DisplayListUI::GetInterface(const base::string16& name) {
  if (base::LowerCaseEqualsASCII(name, "displaylistui"))
    return this;
  return CListUI::GetInterface(name);
}

// Only whole rows count: a height of 205 gives 10.
int DisplayListUI::GetVisibleRowCount() const {
  return std::abs(RectHeight(GetPos()) / kRowHeight);
}

// Every layout asks for a page of rows, but only if the view is short of them, so repeated
// resizing does not keep adding rows.
void DisplayListUI::SetPos(RECT rc, bool bNeedInvalidate) {
  CListUI::SetPos(rc, bNeedInvalidate);
  if (sink_)
    sink_->LoadMoreRows(kListView, GetVisibleRowCount(), 1);
}

// An index out of range is clamped first. The second pass starts at the same row the other way, so
// (0, false) tests row 0 and then searches down the list.
int DisplayListUI::FindSelectable(int index, bool forward) const {
  const int count = GetCount();
  if (count == 0)
    return -1;
  index = std::clamp(index, 0, count - 1);
  for (int pass = 0; pass < 2; ++pass, forward = !forward) {
    for (int i = index; i >= 0 && i < count; i += forward ? 1 : -1)
      if (IsSelectable(GetItemAt(i)))
        return i;
  }
  return -1;
}

// An index of -1, as FindSelectable returns when it finds nothing, leaves the selection alone.
void DisplayListUI::SelectOnly(int index) {
  if (index < 0)
    return;
  UnSelectAllItems();
  SelectItem(index, true);
  static_cast<CUniformRowLayoutUI*>(GetList())->EnsureRowVisible(index);
}

// While steps remain, ScrollStep does the reporting, so a change seen here is ignored.
void DisplayListUI::ReportMoved(SIZE before) {
  const SIZE pos = GetScrollPos();
  if (pos.cy == before.cy || remainingSteps_ != 0 || !sink_)
    return;
  sink_->OnScrollEnd(kListView, pos.cy, GetScrollRange().cy, GetVisibleRowCount());
}

bool DisplayListUI::OnBodyEvent(TEventUI* event) {
  if (event->Type == UIEVENT_SCROLLWHEEL) {
    DoEvent(*event);
    return false;
  }
  const SIZE before = GetScrollPos();
  GetList()->DoEvent(*event);
  ReportMoved(before);
  return false;
}

int32_t DisplayListUI::StepDelta() const {
  // (remaining / total)^2 x speed, truncated towards zero; in integers so
  // that no rounding error of a double loses a pixel.
  if (totalSteps_ == 0)
    return 0;
  const int64_t rem = remainingSteps_, total = totalSteps_;
  return static_cast<int32_t>(rem * rem * speed_ / (total * total));
}

// A notch builds on the pace left at this moment, not on the starting speed. From rest, up gives
// speed 8 and 4 steps, and the ticks move 4, then 2 pixels, then end. A notch against the movement
// counts double: at -8 it gives 8, but at -100 it gives -84, which only brakes.
void DisplayListUI::StartWheelScroll(bool up) {
  const int32_t current = StepDelta();
  if (up)
    speed_ = speed_ < 0 ? current + 16 : current + 8;
  else
    speed_ = speed_ > 0 ? current - 16 : current - 8;
  speed_ = std::clamp(speed_, -kMaxSpeed, kMaxSpeed);
  // The clamp to 100 limits this to 20 steps, about one second of 50 ms ticks.
  totalSteps_ = remainingSteps_ =
      2 * static_cast<uint32_t>(std::sqrt(static_cast<double>(std::abs(speed_))));
  if (m_pManager)
    m_pManager->SetTimer(this, kScrollTimerId, kScrollPeriodMs);
}

void DisplayListUI::ScrollStep() {
  int32_t delta = 0;
  SIZE pos = GetScrollPos();
  if (remainingSteps_ != 0) {
    // Counted down before the delta is taken, so the first tick already moves less than the full
    // speed.
    --remainingSteps_;
    delta = StepDelta();
  }
  const SIZE range = GetScrollRange();
  // A positive delta lowers the position. A delta that has shrunk to 0, or an edge in the
  // direction of travel, falls through to the end of the scroll.
  if ((delta > 0 && pos.cy != 0) || (delta < 0 && pos.cy != range.cy)) {
    SetScrollPos(SIZE{pos.cx, pos.cy - delta});
    if (sink_)
      sink_->OnScrollStep(kListView, GetScrollPos().cy, GetScrollRange().cy, GetVisibleRowCount());
    return;
  }
  // Cleared before the sink is told, so that a sink asking for speed or steps finds the list at
  // rest.
  speed_ = 0;
  totalSteps_ = remainingSteps_ = 0;
  if (m_pManager)
    m_pManager->KillTimer(this, kScrollTimerId);
  if (sink_)
    sink_->OnScrollEnd(kListView, GetScrollPos().cy, GetScrollRange().cy, GetVisibleRowCount());
}

void DisplayListUI::OnKeyDown(TEventUI& event) {
  const int count = GetCount();
  const SIZE before = GetScrollPos();
  switch (event.chKey) {
    case VK_RETURN:
      if (GetCurSel() >= 0 && GetItemAt(GetCurSel()))
        GetItemAt(GetCurSel())->Activate();
      break;
    case VK_PRIOR:
      PageUp();
      break;
    case VK_NEXT:
      PageDown();
      break;
    case VK_HOME:
      SelectOnly(FindSelectable(0, false));
      break;
    case VK_END:
      SelectOnly(FindSelectable(count - 1, true));
      break;
    // With several rows selected, up starts from the topmost and down from the lowest: 3, 5 and 7
    // lead to 2 or 8.
    case VK_UP: {
      const std::vector<int> selected = GetSelectedItems();
      if (!selected.empty())
        SelectOnly(std::max(0, *std::min_element(selected.begin(), selected.end()) - 1));
      break;
    }
    case VK_DOWN: {
      const std::vector<int> selected = GetSelectedItems();
      if (!selected.empty())
        SelectOnly(std::min(count - 1, *std::max_element(selected.begin(), selected.end()) + 1));
      break;
    }
    case u'A':
      if (IsMultiSelect() && (event.wKeyState & UIKEY_CONTROL))
        SelectAllItems();
      break;
    default:
      // Keys not handled here go to the vertical layout, past CListUI's own event handling, and
      // are not checked for movement.
      CVerticalLayoutUI::DoEvent(event);
      return;
  }
  ReportMoved(before);
}

void DisplayListUI::DoEvent(TEventUI& event) {
  if (!IsMouseEnabled() && event.Type > UIEVENT__MOUSEBEGIN && event.Type < UIEVENT__MOUSEEND) {
    if (m_pParent)
      m_pParent->DoEvent(event);
    else
      CVerticalLayoutUI::DoEvent(event);
    return;
  }
  switch (event.Type) {
    case UIEVENT_SETFOCUS:
      m_bFocused = true;
      return;
    case UIEVENT_KILLFOCUS:
      m_bFocused = false;
      return;
    case UIEVENT_TIMER:
      if (event.wParam == kScrollTimerId) {
        ScrollStep();
        return;
      }
      break;
    case UIEVENT_SCROLLWHEEL:
      if (LOWORD(event.wParam) == SB_LINEUP || LOWORD(event.wParam) == SB_LINEDOWN)
        StartWheelScroll(LOWORD(event.wParam) == SB_LINEUP);
      return;
    case UIEVENT_KEYDOWN:
      OnKeyDown(event);
      return;
    default:
      break;
  }
  CVerticalLayoutUI::DoEvent(event);
}

}  // namespace ui
