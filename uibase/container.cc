/*
 * Keeps an ordered list of child controls and passes layout, painting, visibility and searches
 * down to them. SetPos places the children inside the client area, DoPaint draws them in list
 * order with float children on top, and a hit test in FindControl goes the opposite way, so what
 * is painted last is hit first. Scrolling rests on m_szScrollPos and m_szScrollRange:
 * ProcessScrollBar sets the range from a content height, SetScrollPos clamps to it and shifts the
 * children. A vertical range above zero is what makes the bar take up width, paint and react to
 * the mouse.
 */
#include "uibase/container.h"

#include <cairo.h>

#include <algorithm>

#include "uibase/paint_manager.h"

namespace uibase {

namespace {
constexpr int kScrollBarWidth = 8;
constexpr int kMinThumb = 20;
}  // namespace

CContainerUI::CContainerUI() = default;

// The list is emptied before the children are deleted, so code reached from a child's destructor
// finds no half-deleted items here. With auto-destroy off the children are left alone and belong
// to whoever added them.
CContainerUI::~CContainerUI() {
  std::vector<CControlUI*> items;
  items.swap(m_items);
  if (m_bAutoDestroy) {
    for (CControlUI* c : items)
      delete c;
  }
}

const char16_t* CContainerUI::GetClass() const { return u"ContainerUI"; }

void* CContainerUI::GetInterface(const base::string16& name) {
  if (name == u"Container" || name == u"IContainer")
    return this;
  return CControlUI::GetInterface(name);
}

CControlUI* CContainerUI::GetItemAt(int index) const {
  if (index < 0 || index >= static_cast<int>(m_items.size()))
    return nullptr;
  return m_items[index];
}

int CContainerUI::GetItemIndex(CControlUI* control) const {
  auto it = std::find(m_items.begin(), m_items.end(), control);
  return it == m_items.end() ? -1 : static_cast<int>(it - m_items.begin());
}

// The index is the final position, since the control is taken out before it is put back: in A B C
// D, moving A to 2 gives B C A D.
bool CContainerUI::SetItemIndex(CControlUI* control, int index) {
  int from = GetItemIndex(control);
  if (from < 0 || index < 0 || index >= static_cast<int>(m_items.size()))
    return false;
  m_items.erase(m_items.begin() + from);
  m_items.insert(m_items.begin() + index, control);
  NeedUpdate();
  return true;
}

bool CContainerUI::Add(CControlUI* control) {
  return AddAt(control, static_cast<int>(m_items.size()));
}

// An index equal to the count appends; a null control, the container itself or an index outside
// that range is refused without changes.
bool CContainerUI::AddAt(CControlUI* control, int index) {
  if (!control || control == this || index < 0 || index > static_cast<int>(m_items.size()))
    return false;
  // Without a manager the child gets just its parent, and init is false so DoInit does not run
  // yet. SetManager hands the manager down to the children later.
  if (m_pManager)
    m_pManager->InitControls(control, this);
  else
    control->SetManager(nullptr, this, false);
  // A child added to a hidden container has to take over the hidden state, because SetVisible and
  // SetInternVisible pass it on only when they are called.
  if (!IsVisible())
    control->SetInternVisible(false);
  m_items.insert(m_items.begin() + index, control);
  NeedUpdate();
  return true;
}

// The qualified call bypasses virtual dispatch, so an override of RemoveAt in a derived class is
// not run from here.
bool CContainerUI::Remove(CControlUI* control, bool doNotDestroy) {
  auto it = std::find(m_items.begin(), m_items.end(), control);
  return it != m_items.end() &&
         CContainerUI::RemoveAt(static_cast<int>(it - m_items.begin()), doNotDestroy);
}

// With doNotDestroy set, or auto-destroy off, the control is only taken out of the list and the
// caller is left to delete it.
bool CContainerUI::RemoveAt(int index, bool doNotDestroy) {
  if (index < 0 || index >= static_cast<int>(m_items.size()))
    return false;
  CControlUI* control = m_items[index];
  m_items.erase(m_items.begin() + index);
  if (m_pManager)
    m_pManager->ForgetControl(control);
  // During dispatch the control may still have a method on the call stack, for example when its
  // own click removes it, so its deletion is put off.
  if (m_bAutoDestroy && !doNotDestroy) {
    if (m_pManager && m_pManager->IsDispatching())
      m_pManager->AddDelayedCleanup(control);
    else
      delete control;
  }
  NeedUpdate();
  return true;
}

// Works on a swapped-out copy, so the container already counts as empty while its children are
// forgotten and deleted. The ownership rules are those of RemoveAt.
void CContainerUI::RemoveAll() {
  std::vector<CControlUI*> items;
  items.swap(m_items);
  for (CControlUI* c : items) {
    if (m_pManager)
      m_pManager->ForgetControl(c);
    if (m_bAutoDestroy) {
      if (m_pManager && m_pManager->IsDispatching())
        m_pManager->AddDelayedCleanup(c);
      else
        delete c;
    }
  }
  // With no content left the scroll bar goes too, and new content starts at the top.
  m_szScrollPos = SIZE{};
  m_szScrollRange = SIZE{};
  NeedUpdate();
}

// The inset and child padding are stored unscaled and scaled on each read, so callers of the
// getters must not scale them again.
RECT CContainerUI::GetInset() const { return Scale(m_rcInset); }
void CContainerUI::SetInset(RECT rc) {
  m_rcInset = rc;
  NeedUpdate();
}
int CContainerUI::GetChildPadding() const { return Scale(m_iChildPadding); }
void CContainerUI::SetChildPadding(int padding) {
  m_iChildPadding = std::max(0, padding);
  NeedUpdate();
}

// Takes the same border and inset off as VScrollBarRect, so a visible bar starts where the client
// area ends. At scale 1, an item from 0 to 200 with inset 10, border 1 and a bar has a client area
// from 11 to 181. If nothing is left the result is empty, not inverted.
RECT CContainerUI::GetClientPos() const {
  RECT rc = m_rcItem;
  RECT inset = GetInset();
  const int border = GetBorderSize();
  rc.left += inset.left + border;
  rc.top += inset.top + border;
  rc.right -= inset.right + border;
  rc.bottom -= inset.bottom + border;
  if (IsVScrollVisible())
    rc.right -= Scale(kScrollBarWidth);
  if (rc.right < rc.left)
    rc.right = rc.left;
  if (rc.bottom < rc.top)
    rc.bottom = rc.top;
  return rc;
}

// Children are handled first, so with init set their DoInit runs before this container's own.
void CContainerUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
  for (CControlUI* c : m_items)
    c->SetManager(manager, this, init);
  CControlUI::SetManager(manager, parent, init);
}

// The base call comes first because the children get the effective state, not the requested one:
// showing a container under a hidden parent leaves its children hidden. They also look at this
// container's IsVisible to decide whether to call ForgetControl themselves.
void CContainerUI::SetVisible(bool visible) {
  if (m_bVisible == visible)
    return;
  CControlUI::SetVisible(visible);
  for (CControlUI* c : m_items)
    c->SetInternVisible(IsVisible());
}

void CContainerUI::SetInternVisible(bool visible) {
  CControlUI::SetInternVisible(visible);
  for (CControlUI* c : m_items)
    c->SetInternVisible(IsVisible());
}

// The children keep their own enabled flags; a search with UIFIND_ENABLED still misses them, as
// FindControl stops at a disabled container.
void CContainerUI::SetEnabled(bool enabled) {
  CControlUI::SetEnabled(enabled);
  Invalidate();
}

// A fixed width or height of 0 means "up to the client edge": with a client width of 300 and an x
// of 20, the child becomes 280 wide.
void CContainerUI::SetFloatPos(CControlUI* child, const RECT& client) {
  SIZE xy = child->GetFixedXY();
  int w = child->GetFixedWidth();
  int h = child->GetFixedHeight();
  if (w == 0)
    w = RectWidth(client) - xy.cx;
  if (h == 0)
    h = RectHeight(client) - xy.cy;
  RECT rc{client.left + xy.cx, client.top + xy.cy, client.left + xy.cx + w, client.top + xy.cy + h};
  // The flag tells CControlUI::SetPos that this rectangle comes from the stored place. Without it
  // KeepFloatPlace would write the pixels back, turning a "fill" size of 0 into a fixed one.
  child->m_bPlacedByLayout = true;
  child->SetPos(rc, false);
  child->m_bPlacedByLayout = false;
}

// The base call must come first, since GetClientPos reads the new m_rcItem.
void CContainerUI::SetPos(RECT rc, bool bNeedInvalidate) {
  CControlUI::SetPos(rc, bNeedInvalidate);
  if (m_items.empty())
    return;
  RECT client = GetClientPos();
  // Counted afresh on each pass over visible children. DoPaint skips its float loop when this
  // stays false.
  m_bAnyFloat = false;
  for (CControlUI* c : m_items) {
    if (!c->IsVisible())
      continue;
    if (c->IsFloat()) {
      m_bAnyFloat = true;
      SetFloatPos(c, client);
      continue;
    }
    RECT pad = c->GetPadding();
    RECT r{client.left + pad.left, client.top + pad.top, client.right - pad.right,
           client.bottom - pad.bottom};
    // An estimate of 0, or one at least as large as the room, fills the room. With 100 pixels
    // free, an estimate of 40 gives 40 from the left, while 0 or 150 gives 100.
    SIZE sz = c->EstimateSize(SIZE{RectWidth(r), RectHeight(r)});
    if (sz.cx > 0 && sz.cx < RectWidth(r))
      r.right = r.left + sz.cx;
    if (sz.cy > 0 && sz.cy < RectHeight(r))
      r.bottom = r.top + sz.cy;
    c->SetPos(r, false);
  }
}

void CContainerUI::Move(SIZE offset, bool bNeedInvalidate) {
  CControlUI::Move(offset, bNeedInvalidate);
  for (CControlUI* c : m_items) {
    if (c->IsVisible())
      c->Move(offset, false);
  }
}

// The range is the part of the content that does not fit: content 500 high in an item of 300 with
// inset 10 above and below and no border gives 500 - 280 = 220. The position is clamped
// afterwards, so shrinking content pulls it back.
void CContainerUI::ProcessScrollBar(RECT rc, int cxRequired, int cyRequired) {
  (void)rc;
  (void)cxRequired;
  SIZE old_range = m_szScrollRange;
  if (!m_bVScrollEnabled) {
    m_szScrollRange = SIZE{};
    m_szScrollPos = SIZE{};
    return;
  }
  RECT inner = m_rcItem;
  RECT inset = GetInset();
  const int border = GetBorderSize();
  const int height = RectHeight(inner) - inset.top - inset.bottom - 2 * border;
  m_szScrollRange.cy = std::max(0, cyRequired - height);
  m_szScrollPos.cy = std::clamp(m_szScrollPos.cy, 0, m_szScrollRange.cy);
  // Asking on every call would let a layout pass that calls this request the next one without end.
  if (!(old_range.cy > 0) != !(m_szScrollRange.cy > 0))
    NeedUpdate();  // the scroll bar appeared or went: the width changed
}

// Callers may pass positions beyond either end, as the line and page methods do; they are clamped
// here. An unchanged position returns before any child is touched.
void CContainerUI::SetScrollPos(SIZE pos) {
  pos.cy = std::clamp(pos.cy, 0, m_szScrollRange.cy);
  pos.cx = std::clamp(pos.cx, 0, m_szScrollRange.cx);
  if (pos.cy == m_szScrollPos.cy && pos.cx == m_szScrollPos.cx)
    return;
  // Old minus new, because content moves against the scroll position: going from 0 to 30 shifts
  // the children by -30.
  const int dx = m_szScrollPos.cx - pos.cx, dy = m_szScrollPos.cy - pos.cy;
  m_szScrollPos = pos;
  // Children move by the offset; only those that come into sight are laid out.
  const RECT client = GetClientPos();
  // Float children stay where they are. Children out of sight skip the full layout; DoPaint calls
  // SetPos for a child still marked as needing an update before painting it.
  for (CControlUI* c : m_items) {
    if (c->IsFloat())
      continue;
    RECT r = c->GetPos();
    OffsetRect(&r, dx, dy);
    if (c->IsVisible() && r.bottom > client.top && r.top < client.bottom && r.right > client.left && r.left < client.right)
      c->SetPos(r, false);
    else
      c->SetPosPending(r);
  }
  Invalidate();
}

void CContainerUI::LineUp() {
  // A step of 0 or less selects 30; both are unscaled and go through Scale.
  const int step = m_nScrollStep > 0 ? Scale(m_nScrollStep) : Scale(30);
  SetScrollPos(SIZE{m_szScrollPos.cx, m_szScrollPos.cy - step});
}
void CContainerUI::LineDown() {
  const int step = m_nScrollStep > 0 ? Scale(m_nScrollStep) : Scale(30);
  SetScrollPos(SIZE{m_szScrollPos.cx, m_szScrollPos.cy + step});
}
void CContainerUI::PageUp() {
  // At least one pixel, so that paging still moves when the client area has collapsed to nothing.
  SetScrollPos(SIZE{m_szScrollPos.cx, m_szScrollPos.cy - std::max(1, RectHeight(GetClientPos()))});
}
void CContainerUI::PageDown() {
  SetScrollPos(SIZE{m_szScrollPos.cx, m_szScrollPos.cy + std::max(1, RectHeight(GetClientPos()))});
}
void CContainerUI::HomeUp() { SetScrollPos(SIZE{m_szScrollPos.cx, 0}); }
void CContainerUI::EndDown() { SetScrollPos(SIZE{m_szScrollPos.cx, m_szScrollRange.cy}); }

// Scrolls by the smallest distance that brings the edge in: a child ending at 340 in a client area
// ending at 300 moves the position by 40. It relies on the child's rectangle from the last layout.
// The top edge is tested first and wins when both stick out.
void CContainerUI::EnsureVisible(CControlUI* control) {
  if (!control || !m_bVScrollEnabled)
    return;
  RECT client = GetClientPos();
  RECT rc = control->GetPos();
  if (rc.top < client.top)
    SetScrollPos(SIZE{m_szScrollPos.cx, m_szScrollPos.cy - (client.top - rc.top)});
  else if (rc.bottom > client.bottom)
    SetScrollPos(SIZE{m_szScrollPos.cx, m_szScrollPos.cy + (rc.bottom - client.bottom)});
}

// This only permits a bar; it shows once ProcessScrollBar finds more content than fits.
void CContainerUI::EnableScrollBar(bool vertical, bool horizontal) {
  m_bVScrollEnabled = vertical;
  m_bHScrollEnabled = horizontal;
  NeedUpdate();
}

RECT CContainerUI::VScrollBarRect() const {
  const int border = GetBorderSize();
  RECT inset = GetInset();
  return RECT{m_rcItem.right - border - inset.right - Scale(kScrollBarWidth),
              m_rcItem.top + border + inset.top, m_rcItem.right - border - inset.right,
              m_rcItem.bottom - border - inset.bottom};
}

// The thumb is to the track as the visible height is to the content. A track of 200 with a range
// of 600 means content of 800 and a thumb of 50; at position 300 its top is 150 * 300 / 600 = 75
// below the track's top. The products are 64-bit so that long content cannot overflow them.
RECT CContainerUI::VScrollThumbRect() const {
  RECT bar = VScrollBarRect();
  const int track = RectHeight(bar);
  const int content = track + m_szScrollRange.cy;
  int thumb = content > 0 ? static_cast<int>(static_cast<int64_t>(track) * track / content) : track;
  // The lower bound is itself limited to the track, because std::clamp needs its low bound not to
  // exceed the high one.
  thumb = std::clamp(thumb, std::min(Scale(kMinThumb), track), track);
  const int top = m_szScrollRange.cy > 0
                      ? static_cast<int>(static_cast<int64_t>(track - thumb) * m_szScrollPos.cy /
                                         m_szScrollRange.cy)
                      : 0;
  return RECT{bar.left + 1, bar.top + top, bar.right - 1, bar.top + top + thumb};
}

void CContainerUI::PaintScrollBar(HDC hdc) {
  if (!IsVScrollVisible())
    return;
  RECT bar = VScrollBarRect();
  CRenderEngine::DrawColor(hdc, bar, 0x10000000);
  CRenderEngine::FillRoundRect(hdc, VScrollThumbRect(), Scale(3),
                               m_bScrollDrag ? 0xA0404850 : 0x70404850);
}

// Events go first to the wheel and scroll bar code, and what that does not take goes to
// CControlUI::DoEvent. With the mouse disabled, mouse events skip all this and go to the parent.
void CContainerUI::DoEvent(TEventUI& event) {
  if (!IsMouseEnabled() && event.Type > UIEVENT__MOUSEBEGIN && event.Type < UIEVENT__MOUSEEND) {
    if (m_pParent)
      m_pParent->DoEvent(event);
    return;
  }
  // The wheel is used up even at the end of the range, so an outer container does not start to
  // scroll. Without a visible bar the event travels on to the parent.
  if (event.Type == UIEVENT_SCROLLWHEEL && m_bVScrollEnabled && IsVScrollVisible()) {
    if (LOWORD(event.wParam) == SB_LINEUP)
      LineUp();
    else
      LineDown();
    return;
  }
  if (IsVScrollVisible()) {
    if (event.Type == UIEVENT_BUTTONDOWN && PtInRect(VScrollBarRect(), event.ptMouse)) {
      RECT thumb = VScrollThumbRect();
      if (PtInRect(thumb, event.ptMouse)) {
        m_bScrollDrag = true;
        // Remembering where the thumb was gripped keeps it from jumping to the pointer on the
        // first move.
        m_nScrollDragOffset = event.ptMouse.y - thumb.top;
      } else if (event.ptMouse.y < thumb.top) {
        PageUp();
      } else {
        PageDown();
      }
      Invalidate();
      return;
    }
    if (event.Type == UIEVENT_MOUSEMOVE && m_bScrollDrag) {
      RECT bar = VScrollBarRect();
      RECT thumb = VScrollThumbRect();
      // The inverse of VScrollThumbRect: with 150 pixels of free track and a range of 600, a thumb
      // top of 75 gives position 300. A thumb filling the track leaves nothing to divide by and is
      // skipped.
      const int free = RectHeight(bar) - RectHeight(thumb);
      if (free > 0) {
        const int top = std::clamp(event.ptMouse.y - m_nScrollDragOffset - bar.top, 0, free);
        SetScrollPos(SIZE{m_szScrollPos.cx,
                          static_cast<int>(static_cast<int64_t>(top) * m_szScrollRange.cy / free)});
      }
      return;
    }
    if (event.Type == UIEVENT_BUTTONUP && m_bScrollDrag) {
      m_bScrollDrag = false;
      Invalidate();
      return;
    }
  }
  CControlUI::DoEvent(event);
}

// The last index is inclusive, so an empty list gives 0 and -1 and the callers' loops do not run.
void CContainerUI::VisibleRange(const RECT&, int* first, int* last) const {
  *first = 0;
  *last = static_cast<int>(m_items.size()) - 1;
}

void CContainerUI::DoPaint(HDC hdc, const RECT& rcPaint) {
  RECT paint;
  if (!IntersectRect(&paint, rcPaint, m_rcItem))
    return;
  // Two nested clips: this one to the container, the inner one to the client area. Each cairo_save
  // needs its cairo_restore, or the clip would leak into whatever is painted next.
  cairo_save(hdc);
  cairo_rectangle(hdc, paint.left, paint.top, RectWidth(paint), RectHeight(paint));
  cairo_clip(hdc);
  CControlUI::DoPaint(hdc, paint);
  if (!m_items.empty()) {
    RECT client = GetClientPos();
    RECT child_paint;
    if (IntersectRect(&child_paint, paint, client)) {
      cairo_save(hdc);
      cairo_rectangle(hdc, child_paint.left, child_paint.top, RectWidth(child_paint),
                      RectHeight(child_paint));
      cairo_clip(hdc);
      int first, last;
      VisibleRange(child_paint, &first, &last);
      for (int i = first; i <= last; ++i) {
        CControlUI* c = m_items[i];
        if (!c->IsVisible() || c->IsFloat())
          continue;
        RECT tmp;
        if (!IntersectRect(&tmp, child_paint, c->GetPos()))
          continue;
        // Brings a child up to date that was moved while out of sight, before its contents are
        // drawn.
        if (c->IsUpdateNeeded())
          c->SetPos(c->GetPos(), false);
        c->DoPaint(hdc, child_paint);
      }
      cairo_restore(hdc);
    }
    // Float children may lie over the inset.
    if (MayHaveFloatChildren()) {
      for (size_t i = 0; m_bAnyFloat && i < m_items.size(); ++i) {
        CControlUI* c = m_items[i];
        RECT tmp;
        if (c->IsVisible() && c->IsFloat() && IntersectRect(&tmp, paint, c->GetPos()))
          c->DoPaint(hdc, paint);
      }
    }
  }
  // Painted last, so the bar lies over the children, float ones included.
  PaintScrollBar(hdc);
  cairo_restore(hdc);
}

// Matching and parsing share one condition, so a known name with a bad value falls through to the
// base class, which reports it and returns false.
bool CContainerUI::SetAttribute(const base::string16& name, const base::string16& value) {
  RECT rc;
  int n;
  bool b;
  if (name == u"inset" && ParseRect(value, &rc)) {
    SetInset(rc);
  } else if (name == u"childpadding" && ParseInt(value, &n)) {
    SetChildPadding(n);
  } else if (name == u"vscrollbar" && ParseBool(value, &b)) {
    EnableScrollBar(b, m_bHScrollEnabled);
  } else if (name == u"hscrollbar" && ParseBool(value, &b)) {
    EnableScrollBar(m_bVScrollEnabled, b);
  } else if (name == u"scrollstep" && ParseInt(value, &n)) {
    SetScrollStep(n);
  } else {
    return CControlUI::SetAttribute(name, value);
  }
  return true;
}

// A container ruled out by the visible or enabled flag hides its whole subtree from the search.
// With UIFIND_HITTEST, data must point to a POINT.
CControlUI* CContainerUI::FindControl(FINDCONTROLPROC proc, void* data, UINT flags) {
  if ((flags & UIFIND_VISIBLE) && !IsVisible())
    return nullptr;
  if ((flags & UIFIND_ENABLED) && !IsEnabled())
    return nullptr;
  if (flags & UIFIND_HITTEST) {
    POINT pt = *static_cast<POINT*>(data);
    if (!PtInRect(m_rcItem, pt))
      return nullptr;
    if (!IsMouseEnabled()) {
      // Children may still take the mouse.
    }
    // A point on the bar belongs to the container, even where a float child lies beneath.
    if (IsVScrollVisible() && PtInRect(VScrollBarRect(), pt))
      return IsMouseEnabled() ? proc(this, data) : nullptr;
  }
  if ((flags & UIFIND_ME_FIRST)) {
    CControlUI* me = CControlUI::FindControl(proc, data, flags);
    if (me)
      return me;
  }
  if (flags & UIFIND_HITTEST) {
    POINT pt = *static_cast<POINT*>(data);
    RECT client = GetClientPos();
    // Float children lie on top.
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) {
      if ((*it)->IsFloat()) {
        if (CControlUI* found = (*it)->FindControl(proc, data, flags))
          return found;
      }
    }
    if (PtInRect(client, pt)) {
      int first, last;
      // A rectangle of one pixel lets a layout with ordered children narrow the search to those
      // near the point.
      VisibleRange(RECT{pt.x, pt.y, pt.x + 1, pt.y + 1}, &first, &last);
      for (int i = last; i >= first; --i) {
        CControlUI* c = m_items[i];
        if (c->IsFloat())
          continue;
        if (CControlUI* found = c->FindControl(proc, data, flags))
          return found;
      }
    }
    return IsMouseEnabled() ? CControlUI::FindControl(proc, data, flags) : nullptr;
  }
  // Outside hit tests the search is depth-first in list order, with the container itself asked
  // after its children.
  for (CControlUI* c : m_items) {
    if (CControlUI* found = c->FindControl(proc, data, flags))
      return found;
  }
  return CControlUI::FindControl(proc, data, flags);
}

}  // namespace uibase
