/*
 * Places the children of a vertical and a horizontal box inside the client rectangle. Both SetPos
 * methods collect the visible, non-float children into slots, let Share size those that estimated
 * zero along the axis, then walk the slots handing out rectangles; floats are placed last, against
 * the final client area. The vertical box also scrolls: its content height goes to
 * ProcessScrollBar before anything is positioned. It records in m_bOrdered whether a visible float
 * breaks the top-to-bottom order, and VisibleRange relies on that flag for its binary search.
 */
#include <algorithm>

#include "uibase/vertical_layout.h"

namespace uibase {

namespace {

// One axis of the box algorithm: |main| is the size along the axis of each
// visible, non-float child (0 = shares what is left).
struct Slot {
  CControlUI* control;
  int size;
  bool stretch;
  int min;
  int max;
  SIZE estimate;
  RECT padding;
};

// Shares |free| among the stretching slots, honouring min and max.
void Share(std::vector<Slot>& slots, int free) {
  int stretch_count = 0;
  for (const Slot& s : slots)
    stretch_count += s.stretch;
  std::vector<bool> done(slots.size(), false);
  while (stretch_count > 0) {
    // A negative |free| counts as zero, so slots that do not fit fall back to their minimum.
    const int each = std::max(0, free) / stretch_count;
    bool clamped = false;
    for (size_t i = 0; i < slots.size(); ++i) {
      Slot& s = slots[i];
      if (!s.stretch || done[i])
        continue;
      // For example, 100 px among three slots gives 33; one with a maximum of 20 is fixed at 20,
      // and the next pass shares 80 between the other two, 40 for both.
      if (each < s.min || each > s.max) {
        s.size = std::clamp(each, s.min, s.max);
        done[i] = true;
        free -= s.size;
        --stretch_count;
        clamped = true;
      }
    }
    // A fixed slot changes what is left for the others, so the share is worked out again. Every
    // such pass fixes at least one slot, which ends the loop.
    if (clamped)
      continue;
    // The division's remainder goes out one pixel at a time from the first slot: 100 px among
    // three gives 34, 33, 33.
    int left = std::max(0, free) - each * stretch_count;
    for (size_t i = 0; i < slots.size(); ++i) {
      Slot& s = slots[i];
      if (!s.stretch || done[i])
        continue;
      s.size = each + (left > 0 ? 1 : 0);
      if (left > 0)
        --left;
      done[i] = true;
    }
    break;
  }
}

}  // namespace

const char16_t* CVerticalLayoutUI::GetClass() const { return u"VerticalLayoutUI"; }
void* CVerticalLayoutUI::GetInterface(const base::string16& name) {
  if (name == u"VerticalLayout")
    return this;
  return CContainerUI::GetInterface(name);
}

SIZE CVerticalLayoutUI::EstimateSize(SIZE available) {
  return CControlUI::EstimateSize(available);
}

void CVerticalLayoutUI::SetPos(RECT rc, bool bNeedInvalidate) {
  CControlUI::SetPos(rc, bNeedInvalidate);
  RECT client = GetClientPos();
  const int padding = GetChildPadding();
  std::vector<Slot> slots;
  slots.reserve(m_items.size());
  int fixed_total = 0;
  m_bOrdered = true;
  SIZE available{RectWidth(client), RectHeight(client)};
  for (CControlUI* c : m_items) {
    if (!c->IsVisible())
      continue;
    if (c->IsFloat()) {
      m_bOrdered = false;
      continue;
    }
    RECT pad = c->GetPadding();
    SIZE sz = c->EstimateSize(available);
    // The maximum is raised to at least the minimum because std::clamp is undefined when its
    // bounds are reversed. An estimated height of zero marks the slot as stretching.
    Slot s{c, sz.cy, sz.cy == 0, c->GetMinHeight(), std::max(c->GetMinHeight(), c->GetMaxHeight()),
           sz, pad};
    if (!s.stretch)
      s.size = std::clamp(s.size, s.min, s.max);
    fixed_total += (s.stretch ? 0 : s.size) + pad.top + pad.bottom;
    slots.push_back(s);
  }
  if (!slots.empty())
    fixed_total += padding * static_cast<int>(slots.size() - 1);
  // Once scrolling is enabled and the fixed parts overflow, there is nothing to share: stretching
  // slots take their minimum and the content grows past the client area.
  if (!m_bVScrollEnabled || fixed_total <= RectHeight(client))
    Share(slots, RectHeight(client) - fixed_total);
  else
    for (Slot& s : slots)
      if (s.stretch)
        s.size = s.min;
  int content = 0;
  for (const Slot& s : slots)
    content += s.size + s.padding.top + s.padding.bottom;
  if (!slots.empty())
    content += padding * static_cast<int>(slots.size() - 1);
  ProcessScrollBar(rc, 0, content);
  // Read again after ProcessScrollBar, so the children are placed in the client area as that call
  // left it.
  client = GetClientPos();
  int y = client.top - m_szScrollPos.cy;
  // Slots hold no entry for hidden or float children, so this index advances only past the same
  // test that filled them; the two conditions must stay in step.
  size_t si = 0;
  for (CControlUI* c : m_items) {
    if (!c->IsVisible() || c->IsFloat()) {
      if (!c->IsVisible()) {
        // Hidden children keep an empty rect in order, so searches stay sorted.
        RECT r{client.left, y, client.left, y};
        if (!(c->GetPos() == r))
          c->SetPosPending(r);
      }
      continue;
    }
    const Slot& s = slots[si++];
    const RECT& pad = s.padding;
    // Without an estimated width the child fills the row: a 200 px client with paddings of 10 and
    // 10 gives 180, which a maximum of 150 then cuts to 150.
    int width = s.estimate.cx > 0 ? s.estimate.cx : RectWidth(client) - pad.left - pad.right;
    width = std::clamp(width, c->GetMinWidth(), std::max(c->GetMinWidth(), c->GetMaxWidth()));
    RECT r{client.left + pad.left, y + pad.top, client.left + pad.left + width,
           y + pad.top + s.size};
    // Children wholly scrolled out of view skip the full SetPos; they only get a pending
    // rectangle, and only when it changed. Their rectangles must still be current, since
    // VisibleRange searches them.
    const bool shows = r.bottom > client.top && r.top < client.bottom;
    if (shows) {
      c->SetPos(r, false);
    } else if (!(c->GetPos() == r)) {
      c->SetPosPending(r);
    }
    y = r.bottom + pad.bottom + padding;
  }
  m_bAnyFloat = !m_bOrdered;
  for (size_t i = 0; m_bAnyFloat && i < m_items.size(); ++i) {
    if (m_items[i]->IsVisible() && m_items[i]->IsFloat())
      SetFloatPos(m_items[i], client);
  }
}

// Gives inclusive indexes; |last| is less than |first| when nothing matches, as with an empty list
// (0 and -1). Short or unordered lists return the whole range.
void CVerticalLayoutUI::VisibleRange(const RECT& rc, int* first, int* last) const {
  const int n = static_cast<int>(m_items.size());
  if (!m_bOrdered || n < 64) {
    *first = 0;
    *last = n - 1;
    return;
  }
  // With 20 px rows from 0 and |rc| spanning 40 to 100, the first row ending below 40 is row 2 and
  // the first starting at 100 or later is row 5, so the range is 2 to 4.
  auto lo = std::lower_bound(m_items.begin(), m_items.end(), rc.top,
                             [](CControlUI* c, int top) { return c->GetPos().bottom <= top; });
  auto hi = std::lower_bound(lo, m_items.end(), rc.bottom,
                             [](CControlUI* c, int bottom) { return c->GetPos().top < bottom; });
  *first = static_cast<int>(lo - m_items.begin());
  *last = static_cast<int>(hi - m_items.begin()) - 1;
}

const char16_t* CHorizontalLayoutUI::GetClass() const { return u"HorizontalLayoutUI"; }
void* CHorizontalLayoutUI::GetInterface(const base::string16& name) {
  if (name == u"HorizontalLayout")
    return this;
  return CContainerUI::GetInterface(name);
}

SIZE CHorizontalLayoutUI::EstimateSize(SIZE available) {
  return CControlUI::EstimateSize(available);
}

void CHorizontalLayoutUI::SetPos(RECT rc, bool bNeedInvalidate) {
  CControlUI::SetPos(rc, bNeedInvalidate);
  // Zero content is passed, as this box does not scroll along its axis; positions below use no
  // scroll offset.
  ProcessScrollBar(rc, 0, 0);
  RECT client = GetClientPos();
  const int padding = GetChildPadding();
  std::vector<Slot> slots;
  int fixed_total = 0;
  SIZE available{RectWidth(client), RectHeight(client)};
  for (CControlUI* c : m_items) {
    if (!c->IsVisible() || c->IsFloat())
      continue;
    RECT pad = c->GetPadding();
    SIZE sz = c->EstimateSize(available);
    Slot s{c, sz.cx, sz.cx == 0, c->GetMinWidth(), std::max(c->GetMinWidth(), c->GetMaxWidth()),
           sz, pad};
    if (!s.stretch)
      s.size = std::clamp(s.size, s.min, s.max);
    fixed_total += (s.stretch ? 0 : s.size) + pad.left + pad.right;
    slots.push_back(s);
  }
  if (!slots.empty())
    fixed_total += padding * static_cast<int>(slots.size() - 1);
  Share(slots, RectWidth(client) - fixed_total);
  int x = client.left;
  for (const Slot& s : slots) {
    CControlUI* c = s.control;
    const RECT& pad = s.padding;
    int height = s.estimate.cy > 0 ? s.estimate.cy : RectHeight(client) - pad.top - pad.bottom;
    height = std::clamp(height, c->GetMinHeight(), std::max(c->GetMinHeight(), c->GetMaxHeight()));
    RECT r{x + pad.left, client.top + pad.top, x + pad.left + s.size, client.top + pad.top + height};
    c->SetPos(r, false);
    x = r.right + pad.right + padding;
  }
  // Floats took no slot and no room above, so they are placed separately once the row is done.
  for (CControlUI* c : m_items) {
    if (c->IsVisible() && c->IsFloat())
      SetFloatPos(c, client);
  }
}

}  // namespace uibase
