/*
 * Two containers that differ in how they place children. CTabLayoutUI keeps m_iCurSel as the index
 * of the child on show: SelectItem changes the visibility flags, and SetPos then places that child
 * alone. CTileLayoutUI derives a grid from the item size or column count in SetPos and stores its
 * geometry, which VisibleRange later uses to turn a rectangle into child indices without visiting
 * the children. That shortcut is valid only while the stored geometry matches the children, so
 * SetPos has to run after a change.
 */
#include "uibase/tab_layout.h"

#include <algorithm>

#include "uibase/paint_manager.h"

namespace uibase {

const char16_t* CTabLayoutUI::GetClass() const { return u"TabLayoutUI"; }
// The result is an untyped pointer, so the caller must cast it to the class that belongs to the
// name asked for.
void* CTabLayoutUI::GetInterface(const base::string16& name) {
  if (name == u"TabLayout")
    return this;
  return CContainerUI::GetInterface(name);
}

bool CTabLayoutUI::Add(CControlUI* control) { return AddAt(control, GetCount()); }

bool CTabLayoutUI::AddAt(CControlUI* control, int index) {
  if (!CContainerUI::AddAt(control, index))
    return false;
  // With nothing selected, the first visible child added becomes the selection; other children are
  // hidden on arrival.
  if (m_iCurSel < 0 && control->IsVisible()) {
    m_iCurSel = GetItemIndex(control);
  } else {
    if (index <= m_iCurSel && m_iCurSel >= 0 && GetItemAt(m_iCurSel) != control)
      ++m_iCurSel;
    control->SetVisible(false);
  }
  // A "selectedid" of 2 set while there are no children waits here until the child at index 2 is
  // added. The pending value is cleared before selecting, so it applies once.
  if (m_iPendingSel >= 0 && GetItemIndex(control) == m_iPendingSel) {
    m_iPendingSel = -1;
    SelectItem(index, false);
  }
  return true;
}

bool CTabLayoutUI::Remove(CControlUI* control, bool doNotDestroy) {
  // Looked up before the base call, after which the control is no longer among the children.
  int index = GetItemIndex(control);
  if (index < 0)
    return false;
  bool ok = CContainerUI::Remove(control, doNotDestroy);
  if (index == m_iCurSel) {
    // Reset first, or SelectItem(0) would take index 0 for the current selection when child 0 was
    // removed, and return without showing its successor.
    m_iCurSel = -1;
    if (GetCount() > 0)
      SelectItem(0, false);
  } else if (index < m_iCurSel) {
    // The children after the removed one move down: with 3 selected, removing 1 leaves the same
    // child at 2.
    --m_iCurSel;
  }
  return ok;
}

void CTabLayoutUI::RemoveAll() {
  m_iCurSel = -1;
  CContainerUI::RemoveAll();
}

bool CTabLayoutUI::SelectItem(int index, bool trigger_event) {
  if (index < 0 || index >= GetCount())
    return false;
  // Selecting the current child again succeeds without a layout, a focus change or a notification.
  if (index == m_iCurSel)
    return true;
  const int old = m_iCurSel;
  m_iCurSel = index;
  for (int i = 0; i < GetCount(); ++i)
    m_items[i]->SetVisible(i == index);
  NeedParentUpdate();
  NeedUpdate();
  if (m_pManager) {
    // The focused control may be on the page just hidden. Focus is dropped before the
    // notification, so a handler can set a new one; it also sees m_iCurSel already changed. The
    // old index is -1 if nothing was selected.
    m_pManager->SetFocus(nullptr);
    if (trigger_event)
      m_pManager->SendNotify(this, u"tabselect", static_cast<WPARAM>(index), old);
  }
  return true;
}

bool CTabLayoutUI::SelectItem(CControlUI* control) { return SelectItem(GetItemIndex(control)); }

void CTabLayoutUI::SetPos(RECT rc, bool bNeedInvalidate) {
  CControlUI::SetPos(rc, bNeedInvalidate);
  RECT client = GetClientPos();
  for (int i = 0; i < GetCount(); ++i) {
    CControlUI* c = m_items[i];
    if (i != m_iCurSel || !c->IsVisible())
      continue;
    if (c->IsFloat()) {
      SetFloatPos(c, client);
      continue;
    }
    RECT pad = c->GetPadding();
    c->SetPos(RECT{client.left + pad.left, client.top + pad.top, client.right - pad.right,
                   client.bottom - pad.bottom},
              false);
  }
}

bool CTabLayoutUI::SetAttribute(const base::string16& name, const base::string16& value) {
  int n;
  if (name == u"selectedid" && ParseInt(value, &n)) {
    // An index past the end is kept for a later AddAt. A negative one is refused by SelectItem,
    // yet the attribute still counts as handled.
    if (n >= GetCount())
      m_iPendingSel = n;
    else
      SelectItem(n, false);
    return true;
  }
  return CContainerUI::SetAttribute(name, value);
}

const char16_t* CTileLayoutUI::GetClass() const { return u"TileLayoutUI"; }
void* CTileLayoutUI::GetInterface(const base::string16& name) {
  if (name == u"TileLayout")
    return this;
  return CContainerUI::GetInterface(name);
}

// m_szItem stays unscaled; scaling at each call lets the result follow the current scale.
SIZE CTileLayoutUI::GetItemSize() const { return SIZE{Scale(m_szItem.cx), Scale(m_szItem.cy)}; }

void CTileLayoutUI::SetItemSize(SIZE size) {
  m_szItem = size;
  NeedUpdate();
}

// Zero means that SetPos works out the number from the width; negative values are ignored.
void CTileLayoutUI::SetColumns(int columns) {
  if (columns < 0)
    return;
  m_nColumns = columns;
  NeedUpdate();
}

void CTileLayoutUI::SetPos(RECT rc, bool bNeedInvalidate) {
  CControlUI::SetPos(rc, bNeedInvalidate);
  RECT client = GetClientPos();
  const int padding = GetChildPadding();
  SIZE item = GetItemSize();
  // Columns: as many cells of the item size as fit, or the given number.
  int columns = m_nColumns;
  if (columns <= 0) {
    const int cell = item.cx > 0 ? item.cx + padding : 0;
    // The last cell needs no padding after it, hence the added padding: width 320, cells of 100
    // and padding 10 give 330 / 110 = 3 columns. At least one column is kept, however narrow the
    // client.
    columns = cell > 0 ? std::max(1, (RectWidth(client) + padding) / cell) : 1;
  }
  int cell_width = item.cx > 0 ? item.cx : (RectWidth(client) - padding * (columns - 1)) / columns;
  int row_height = item.cy;
  // Without an item height, the first visible, non-floating child sets it for the whole grid; if
  // that gives nothing, the cells become square.
  if (row_height <= 0) {
    for (CControlUI* c : m_items) {
      if (c->IsVisible() && !c->IsFloat()) {
        row_height = std::max(row_height, c->EstimateSize(SIZE{cell_width, 0}).cy);
        break;
      }
    }
    if (row_height <= 0)
      row_height = cell_width;
  }
  int visible_count = 0;
  // Uniform means that every child is visible and not floating, so a child's index is also its
  // cell number. VisibleRange depends on this.
  m_bUniform = true;
  m_bAnyFloat = false;
  for (CControlUI* c : m_items) {
    if (c->IsFloat())
      m_bUniform = false, m_bAnyFloat = true;
    else if (c->IsVisible())
      ++visible_count;
    else
      m_bUniform = false;
  }
  // Rounds up: 7 children in 3 columns need (7 + 2) / 3 = 3 rows.
  const int rows = (visible_count + columns - 1) / columns;
  const int content = rows > 0 ? rows * row_height + (rows - 1) * padding : 0;
  ProcessScrollBar(rc, 0, content);
  client = GetClientPos();
  m_nColumnsUsed = columns;
  // Unlike row_height, this includes the padding, as the distance from one row's top to the next.
  m_nRowHeight = row_height + padding;
  m_nTop = client.top - m_szScrollPos.cy;
  int index = 0;
  for (CControlUI* c : m_items) {
    if (!c->IsVisible())
      continue;
    if (c->IsFloat()) {
      SetFloatPos(c, client);
      continue;
    }
    const int row = index / columns, col = index % columns;
    ++index;
    RECT pad = c->GetPadding();
    RECT r{client.left + col * (cell_width + padding) + pad.left,
           m_nTop + row * (row_height + padding) + pad.top,
           client.left + col * (cell_width + padding) + cell_width - pad.right,
           m_nTop + row * (row_height + padding) + row_height - pad.bottom};
    // Cells outside the client get no full SetPos, just a pending rectangle, and that only if it
    // differs from the current one.
    if (r.bottom > client.top && r.top < client.bottom) {
      c->SetPos(r, false);
    } else if (!(c->GetPos() == r)) {
      c->SetPosPending(r);
    }
  }
}

void CTileLayoutUI::VisibleRange(const RECT& rc, int* first, int* last) const {
  const int n = static_cast<int>(m_items.size());
  if (!m_bUniform || m_nRowHeight <= 0 || n < 64) {
    *first = 0;
    *last = n - 1;
    return;
  }
  // With m_nTop -130, row distance 60, 3 columns and rc from 0 to 100, the rows are 130 / 60 = 2
  // to 230 / 60 = 3, so the children are 6 to 11.
  const int row_first = std::max(0, (rc.top - m_nTop) / m_nRowHeight);
  const int row_last = std::max(0, (rc.bottom - m_nTop) / m_nRowHeight);
  *first = std::min(n, row_first * m_nColumnsUsed);
  *last = std::min(n - 1, (row_last + 1) * m_nColumnsUsed - 1);
}

bool CTileLayoutUI::SetAttribute(const base::string16& name, const base::string16& value) {
  SIZE sz;
  int n;
  if (name == u"itemsize" && ParseSize(value, &sz)) {
    SetItemSize(sz);
  } else if (name == u"columns" && ParseInt(value, &n)) {
    SetColumns(n);
  } else {
    return CContainerUI::SetAttribute(name, value);
  }
  return true;
}

}  // namespace uibase
