/*
 * Implements a list as a header above a scrolling body, where the rows are children of the body
 * and indexes count rows only. A press on a row goes through HandleRowEvent to the owning list,
 * which changes the selection, sets the state of the rows and notifies the window. The selection
 * is held twice, as a flag in each row and as sorted indexes in the list, so it must change
 * through the list; Reindex rebuilds the indexes from the flags when rows move. Layout copies the
 * header's column positions into a shared info structure, and rows read it as they paint.
 */
#include "uibase/list.h"

#include <algorithm>

#include "uibase/paint_manager.h"

namespace uibase {

namespace {

// GetInterface returns a void pointer, so a row must answer "ListItem" with its CListItemBase
// part, not with its own address. The cast back here is valid only for exactly that type. Null
// means the control is not a row.
CListItemBase* AsItem(CControlUI* c) {
  if (!c)
    return nullptr;
  return static_cast<CListItemBase*>(c->GetInterface(u"ListItem"));
}

}  // namespace

// --- Header ---------------------------------------------------------------

CListHeaderUI::CListHeaderUI() {
  m_cxyFixed.cy = 28;
  m_dwBackColor = 0xFFF3F5F8;
}
const char16_t* CListHeaderUI::GetClass() const { return u"ListHeaderUI"; }
void* CListHeaderUI::GetInterface(const base::string16& name) {
  if (name == u"ListHeader")
    return this;
  return CHorizontalLayoutUI::GetInterface(name);
}
SIZE CListHeaderUI::EstimateSize(SIZE available) {
  SIZE sz = CHorizontalLayoutUI::EstimateSize(available);
  // A header without any height would vanish, so it gets the default height, scaled like other
  // sizes.
  if (sz.cy == 0)
    sz.cy = Scale(28);
  return sz;
}

CListHeaderItemUI::CListHeaderItemUI() {
  m_uTextStyle = DT_VCENTER | DT_SINGLELINE | DT_LEFT;
  m_rcTextPadding = RECT{6, 0, 4, 0};
}
const char16_t* CListHeaderItemUI::GetClass() const { return u"ListHeaderItemUI"; }
void* CListHeaderItemUI::GetInterface(const base::string16& name) {
  if (name == u"ListHeaderItem")
    return this;
  return CButtonUI::GetInterface(name);
}
void CListHeaderItemUI::PaintBorder(HDC hdc) {
  CButtonUI::PaintBorder(hdc);
  // A thin separator on the right.
  RECT sep{m_rcItem.right - 1, m_rcItem.top + Scale(6), m_rcItem.right, m_rcItem.bottom - Scale(6)};
  CRenderEngine::DrawColor(hdc, sep, 0xFFD5D9DF);
}

// --- Rows -----------------------------------------------------------------

bool CListItemBase::Select(bool select, bool trigger) {
  // A row outside a list just keeps its own flag. Inside one, the list decides and calls back to
  // set the flag; setting it here directly would leave the list's indexes behind.
  if (!m_pOwner) {
    m_bSelected = select;
    return true;
  }
  if (select)
    return m_pOwner->SelectItem(m_iIndex, false, trigger);
  return m_pOwner->UnSelectItem(m_iIndex);
}

bool CListItemBase::SelectMulti(bool select) {
  if (!m_pOwner) {
    m_bSelected = select;
    return true;
  }
  // Unlike Select, this keeps the other rows selected if the list allows several.
  if (select)
    return m_pOwner->SelectMultiItem(m_iIndex);
  return m_pOwner->UnSelectItem(m_iIndex);
}

// Shared by both kinds of row. It takes presses, double clicks and hover; what is left goes on to
// the list. |self| is the same row seen as a control, because this base class is not one.
void CListItemBase::HandleRowEvent(CControlUI* self, TEventUI& event) {
  CPaintManagerUI* manager = self->GetManager();
  switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_RBUTTONDOWN:
      if (!self->IsEnabled())
        return;
      // The list takes the keys (arrows, Home, End, pages) from now on.
      if (m_pOwner && manager)
        manager->SetFocus(m_pOwner);
      // Ctrl toggles this row and leaves the others alone.
      if (m_pOwner && m_pOwner->IsMultiSelect() && (event.wKeyState & MK_CONTROL)) {
        if (m_bSelected)
          m_pOwner->UnSelectItem(m_iIndex);
        else
          m_pOwner->SelectMultiItem(m_iIndex);
      } else if (m_pOwner && m_pOwner->IsMultiSelect() && (event.wKeyState & MK_SHIFT) &&
                 m_pOwner->GetCurSel() >= 0) {
        // Both ends are fixed before the loop, because SelectMultiItem moves the current row as it
        // goes. With row 2 current and a press on row 5, a is 2 and b is 5: row 2 is already
        // selected, and 3, 4 and 5 are added. Rows outside the range keep their state.
        const int a = std::min(m_pOwner->GetCurSel(), m_iIndex);
        const int b = std::max(m_pOwner->GetCurSel(), m_iIndex);
        for (int i = a; i <= b; ++i)
          m_pOwner->SelectMultiItem(i);
      } else if (!m_bSelected || (m_pOwner && m_pOwner->GetSelectCount() > 1) ||
                 event.Type == UIEVENT_BUTTONDOWN) {
        // Leaves just this row selected. The one case that skips it is a right press on a row that
        // is already the only selected one.
        Select(true);
      }
      // Sent after the selection has changed, so a handler sees the new state. A right press sends
      // no click.
      if (manager && event.Type == UIEVENT_BUTTONDOWN)
        manager->SendNotify(self, u"itemclick");
      return;
    case UIEVENT_DBLCLICK:
      if (self->IsEnabled() && manager)
        manager->SendNotify(self, u"itemactivate");
      return;
    case UIEVENT_MOUSEENTER:
      // The flag is what the painting code reads for the hot colours, hence the repaint here and
      // on leaving.
      m_bHot = true;
      self->Invalidate();
      return;
    case UIEVENT_MOUSELEAVE:
      m_bHot = false;
      self->Invalidate();
      return;
    case UIEVENT_BUTTONUP:
      return;
  }
  // Keys, the wheel and context menus go to the list.
  if (m_pOwner)
    m_pOwner->DoEvent(event);
}

const char16_t* CListContainerElementUI::GetClass() const { return u"ListContainerElementUI"; }
void* CListContainerElementUI::GetInterface(const base::string16& name) {
  if (name == u"ListItem")
    return static_cast<CListItemBase*>(this);
  if (name == u"ListContainerElement")
    return this;
  return CHorizontalLayoutUI::GetInterface(name);
}

void CListContainerElementUI::DoEvent(TEventUI& event) {
  // A row that ignores the mouse lets the list handle mouse events, so it cannot be selected or
  // become hot by them.
  if (!IsMouseEnabled() && event.Type > UIEVENT__MOUSEBEGIN && event.Type < UIEVENT__MOUSEEND) {
    if (m_pOwner)
      m_pOwner->DoEvent(event);
    return;
  }
  // A row with its own context menu handles the request itself; otherwise it travels on to the
  // list.
  if (event.Type == UIEVENT_CONTEXTMENU && IsContextMenuUsed()) {
    CControlUI::DoEvent(event);
    return;
  }
  // These concern the row as a control, not as a list entry, so they must not be passed to the
  // list.
  if (event.Type == UIEVENT_SETFOCUS || event.Type == UIEVENT_KILLFOCUS ||
      event.Type == UIEVENT_TIMER || event.Type == UIEVENT_SETCURSOR) {
    CHorizontalLayoutUI::DoEvent(event);
    return;
  }
  HandleRowEvent(this, event);
}

// A row's background: selected, then hot, then its own colour, then the list's.
static DWORD RowBackColor(const TListInfoUI* info, bool selected, bool hot, DWORD own) {
  // Without a list there are no shared colours, so selected and hot do not show in the background.
  if (!info)
    return own;
  if (selected)
    return info->dwSelectedBkColor;
  if (hot)
    return info->dwHotBkColor;
  return own ? own : info->dwBkColor;
}

void CListContainerElementUI::PaintBkColor(HDC hdc) {
  TListInfoUI* info = m_pOwner ? m_pOwner->GetListInfo() : nullptr;
  CRenderEngine::DrawColor(hdc, m_rcItem, RowBackColor(info, m_bSelected, m_bHot, m_dwBackColor));
  // The separator covers the bottom pixel row of the item and is drawn after the background, which
  // would hide it. Colour 0 means no line.
  if (info && info->dwLineColor)
    CRenderEngine::DrawColor(hdc, RECT{m_rcItem.left, m_rcItem.bottom - 1, m_rcItem.right, m_rcItem.bottom},
                             info->dwLineColor);
}

bool CListContainerElementUI::Select(bool select, bool trigger) {
  return CListItemBase::Select(select, trigger);
}
bool CListContainerElementUI::SelectMulti(bool select) { return CListItemBase::SelectMulti(select); }

CListLabelElementUI::CListLabelElementUI() { m_cxyFixed.cy = 24; }
const char16_t* CListLabelElementUI::GetClass() const { return u"ListLabelElementUI"; }
void* CListLabelElementUI::GetInterface(const base::string16& name) {
  if (name == u"ListItem")
    return static_cast<CListItemBase*>(this);
  if (name == u"ListLabelElement")
    return this;
  return CLabelUI::GetInterface(name);
}

void CListLabelElementUI::DoEvent(TEventUI& event) {
  if (event.Type == UIEVENT_SETFOCUS || event.Type == UIEVENT_KILLFOCUS ||
      event.Type == UIEVENT_TIMER || event.Type == UIEVENT_SETCURSOR) {
    CLabelUI::DoEvent(event);
    return;
  }
  HandleRowEvent(this, event);
}

// Bypasses the label's estimate, so "autocalcwidth" cannot change the width of a row.
SIZE CListLabelElementUI::EstimateSize(SIZE available) { return CControlUI::EstimateSize(available); }

void CListLabelElementUI::PaintBkColor(HDC hdc) {
  TListInfoUI* info = m_pOwner ? m_pOwner->GetListInfo() : nullptr;
  CRenderEngine::DrawColor(hdc, m_rcItem, RowBackColor(info, m_bSelected, m_bHot, m_dwBackColor));
}

// The colour is looked up in the order selected, hot, the row's own, the list's, the window's
// default. A 0 at any step means not set, so a selected row without a selected colour can still
// take the hot one.
void CListLabelElementUI::PaintText(HDC hdc) {
  TListInfoUI* info = m_pOwner ? m_pOwner->GetListInfo() : nullptr;
  DWORD color = m_dwTextColor;
  if (info) {
    if (m_bSelected && info->dwSelectedTextColor)
      color = info->dwSelectedTextColor;
    else if (m_bHot && info->dwHotTextColor)
      color = info->dwHotTextColor;
    else if (!color)
      color = info->dwTextColor;
  }
  if (!color && m_pManager)
    color = m_pManager->GetDefaultFontColor();
  // A negative list font means none was chosen, and the row's own font is used. Style and padding
  // have no such marker: inside a list they always come from the list.
  const int font = info && info->nFont >= 0 ? info->nFont : GetFont();
  const UINT style = info ? info->uTextStyle : m_uTextStyle;
  RECT pad = Scale(info ? info->rcTextPadding : m_rcTextPadding);
  // Columns of the header, one '\t'-separated part each.
  if (info && !info->rcColumn.empty()) {
    // For "Name\tSize", the first tab is at 4, so column 0 gets "Name" and start becomes 5; no
    // further tab is found, so column 1 gets the rest and the loop ends. Columns beyond the last
    // part stay empty, and parts beyond the last column are not drawn.
    size_t start = 0;
    for (const RECT& col : info->rcColumn) {
      size_t end = m_sText.find(u'\t', start);
      base::string16 part = m_sText.substr(start, end == base::string16::npos ? base::string16::npos
                                                                              : end - start);
      // Left and right come from the header's column, top and bottom from the row.
      RECT rc{col.left + pad.left, m_rcItem.top, col.right - pad.right, m_rcItem.bottom};
      CRenderEngine::DrawText(hdc, m_pManager, rc, part, color, font, style | DT_END_ELLIPSIS);
      if (end == base::string16::npos)
        break;
      start = end + 1;
    }
    return;
  }
  RECT rc{m_rcItem.left + pad.left, m_rcItem.top + pad.top, m_rcItem.right - pad.right,
          m_rcItem.bottom - pad.bottom};
  if (info && info->bShowHtml)
    CRenderEngine::DrawHtmlText(hdc, m_pManager, rc, m_sText, color, font, style);
  else
    CRenderEngine::DrawText(hdc, m_pManager, rc, m_sText, color, font, style);
}

bool CListLabelElementUI::Select(bool select, bool trigger) {
  return CListItemBase::Select(select, trigger);
}
bool CListLabelElementUI::SelectMulti(bool select) { return CListItemBase::SelectMulti(select); }

// --- List -----------------------------------------------------------------

CListUI::CListUI() : CListUI(new CVerticalLayoutUI) {}

// The qualified AddAt calls put header and body into the list itself. The list's own AddAt would
// treat them as content to sort into the header or the body. |body| must not be null, as it is
// used at once.
CListUI::CListUI(CVerticalLayoutUI* body) : m_pHeader(new CListHeaderUI), m_pList(body) {
  m_pList->EnableScrollBar(true, false);
  CContainerUI::AddAt(m_pHeader, 0);
  CContainerUI::AddAt(m_pList, 1);
}

const char16_t* CListUI::GetClass() const { return u"ListUI"; }
void* CListUI::GetInterface(const base::string16& name) {
  if (name == u"List")
    return this;
  return CVerticalLayoutUI::GetInterface(name);
}

CControlUI* CListUI::GetItemAt(int index) const { return m_pList->GetItemAt(index); }
int CListUI::GetItemIndex(CControlUI* control) const {
  // The index stored in the row gives a quick answer, but it is trusted only if the body really
  // has this control there. Otherwise the body searches for it.
  if (CListItemBase* item = AsItem(control)) {
    if (item->GetOwner() == this && m_pList->GetItemAt(item->GetIndex()) == control)
      return item->GetIndex();
  }
  return m_pList->GetItemIndex(control);
}
int CListUI::GetCount() const { return m_pList->GetCount(); }

bool CListUI::SetItemIndex(CControlUI* control, int index) {
  if (!m_pList->SetItemIndex(control, index))
    return false;
  // A move can shift rows on both sides of the new place, so all of them are numbered again.
  Reindex(0);
  return true;
}

// Rows before |from| keep their number, but the selection is rebuilt over the whole list from the
// rows' flags. If rows 2 and 5 are selected and row 1 is removed, the indexes become 1 and 4 and
// the current row is 1, the first selected one. No notification is sent.
void CListUI::Reindex(int from) {
  m_aSelItems.clear();
  m_iCurSel = -1;
  for (int i = 0; i < m_pList->GetCount(); ++i) {
    if (CListItemBase* item = AsItem(m_pList->GetItemAt(i))) {
      if (i >= from)
        item->SetIndex(i);
      if (item->IsSelected()) {
        m_aSelItems.push_back(i);
        if (m_iCurSel < 0)
          m_iCurSel = i;
      }
    }
  }
}

bool CListUI::Add(CControlUI* control) {
  if (!control)
    return false;
  // A header replaces the present one and is put back at position 0, above the body. Header items
  // go into the header, and anything else is appended as a row.
  if (control->GetInterface(u"ListHeader")) {
    auto* header = static_cast<CListHeaderUI*>(control);
    CContainerUI::Remove(m_pHeader);
    m_pHeader = header;
    return CContainerUI::AddAt(header, 0);
  }
  if (control->GetInterface(u"ListHeaderItem"))
    return m_pHeader->Add(control);
  return AddAt(control, GetCount());
}

bool CListUI::AddAt(CControlUI* control, int index) {
  // Add handles null and both header kinds without coming back here, so the two methods cannot
  // call each other endlessly.
  if (!control || control->GetInterface(u"ListHeader") || control->GetInterface(u"ListHeaderItem"))
    return Add(control);
  if (!m_pList->AddAt(control, index))
    return false;
  if (CListItemBase* item = AsItem(control)) {
    item->SetOwner(this);
    item->SetIndex(index);
  }
  // The count already includes the new row. Inserting at 1 into three rows gives 1 < 3, and the
  // rows behind it must be renumbered; appending at 3 moves nothing, so at most the new index is
  // added at the end, where it keeps the order.
  if (index < GetCount() - 1)
    Reindex(index);
  else if (CListItemBase* item = AsItem(control); item && item->IsSelected())
    m_aSelItems.push_back(index);
  return true;
}

bool CListUI::Remove(CControlUI* control, bool doNotDestroy) {
  // The lookup covers rows only, so the header cannot be removed this way.
  const int index = GetItemIndex(control);
  return index >= 0 && RemoveAt(index, doNotDestroy);
}

bool CListUI::RemoveAt(int index, bool doNotDestroy) {
  if (!m_pList->RemoveAt(index, doNotDestroy))
    return false;
  // The rows behind the gap have moved up by one, and the selection may have lost an entry.
  Reindex(index);
  return true;
}

void CListUI::RemoveAll() {
  m_iCurSel = -1;
  m_aSelItems.clear();
  m_pList->RemoveAll();
}

bool CListUI::SelectItem(int index, bool take_focus, bool trigger_event) {
  CControlUI* control = GetItemAt(index);
  CListItemBase* item = AsItem(control);
  // A missing or disabled row is refused before anything changes, so the old selection survives. A
  // negative index passes, because it means selecting nothing.
  if (index >= 0 && (!item || !control->IsEnabled()))
    return false;
  const int old = m_iCurSel;
  // Single selection: every other row goes.
  for (int i : std::vector<int>(m_aSelItems)) {
    if (i == index)
      continue;
    if (CListItemBase* other = AsItem(GetItemAt(i))) {
      other->SetSelectedState(false);
      GetItemAt(i)->Invalidate();
    }
  }
  m_aSelItems.clear();
  m_iCurSel = index;
  // Clearing the selection ends here, without a notification.
  if (index < 0)
    return true;
  item->SetSelectedState(true);
  m_aSelItems.push_back(index);
  control->Invalidate();
  EnsureVisible(index);
  if (take_focus)
    control->SetFocus();
  // Comes last, so a handler finds the new selection complete. It carries the new and the previous
  // index, and selecting the current row again sends nothing.
  if (trigger_event && m_pManager && old != index)
    m_pManager->SendNotify(this, u"itemselect", static_cast<WPARAM>(index), old);
  return true;
}

bool CListUI::SelectMultiItem(int index, bool take_focus) {
  if (!m_bMultiSel)
    return SelectItem(index, take_focus);
  CControlUI* control = GetItemAt(index);
  CListItemBase* item = AsItem(control);
  if (!item || !control->IsEnabled())
    return false;
  // An already selected row does not become the current one and is not reported again.
  if (item->IsSelected())
    return true;
  item->SetSelectedState(true);
  // Keeps the indexes ascending: 3 goes into {1, 4} as {1, 3, 4}. UnSelectItem relies on this to
  // find the topmost row at the front.
  m_aSelItems.insert(std::upper_bound(m_aSelItems.begin(), m_aSelItems.end(), index), index);
  const int old = m_iCurSel;
  m_iCurSel = index;
  control->Invalidate();
  if (take_focus)
    control->SetFocus();
  if (m_pManager)
    m_pManager->SendNotify(this, u"itemselect", static_cast<WPARAM>(index), old);
  return true;
}

bool CListUI::UnSelectItem(int index, bool others) {
  if (others) {
    // Works on a copy, since each nested call erases from m_aSelItems.
    for (int i : std::vector<int>(m_aSelItems)) {
      if (i != index)
        UnSelectItem(i);
    }
    return true;
  }
  CControlUI* control = GetItemAt(index);
  CListItemBase* item = AsItem(control);
  if (!item)
    return false;
  item->SetSelectedState(false);
  m_aSelItems.erase(std::remove(m_aSelItems.begin(), m_aSelItems.end(), index), m_aSelItems.end());
  // If the current row goes, the topmost one still selected takes over: with {1, 3, 4} and 3
  // current, {1, 4} remains and 1 becomes current. With nothing left it is -1.
  if (m_iCurSel == index)
    m_iCurSel = m_aSelItems.empty() ? -1 : m_aSelItems.front();
  control->Invalidate();
  return true;
}

void CListUI::SelectAllItems() {
  if (!m_bMultiSel)
    return;
  // Disabled rows are refused, and each newly selected row sends its own notification.
  for (int i = 0; i < GetCount(); ++i)
    SelectMultiItem(i);
}

void CListUI::UnSelectAllItems() {
  for (int i : std::vector<int>(m_aSelItems))
    UnSelectItem(i);
  m_iCurSel = -1;
}

void CListUI::SetMultiSelect(bool multi) {
  m_bMultiSel = multi;
  // Leaving multiple selection shrinks it to the current row, without a notification.
  if (!multi && m_aSelItems.size() > 1)
    SelectItem(m_iCurSel, false, false);
}

std::vector<int> CListUI::GetSelectedItems() const { return m_aSelItems; }

void CListUI::EnsureVisible(int index) {
  CControlUI* c = GetItemAt(index);
  if (c)
    m_pList->EnsureVisible(c);
}

void CListUI::Scroll(int dx, int dy) {
  SIZE pos = GetScrollPos();
  SetScrollPos(SIZE{pos.cx + dx, pos.cy + dy});
}

// Scrolling belongs to the body alone, which is why the header stays in place while the rows move.
SIZE CListUI::GetScrollPos() const { return m_pList->GetScrollPos(); }
SIZE CListUI::GetScrollRange() const { return m_pList->GetScrollRange(); }
void CListUI::SetScrollPos(SIZE pos) { m_pList->SetScrollPos(pos); }
void CListUI::LineUp() { m_pList->LineUp(); }
void CListUI::LineDown() { m_pList->LineDown(); }
void CListUI::PageUp() { m_pList->PageUp(); }
void CListUI::PageDown() { m_pList->PageDown(); }
void CListUI::HomeUp() { m_pList->HomeUp(); }
void CListUI::EndDown() { m_pList->EndDown(); }

void CListUI::SetPos(RECT rc, bool bNeedInvalidate) {
  // The layout must come first, because it gives the header items the positions that are read
  // below. A hidden header leaves the columns empty, and label rows then draw their text as a
  // whole.
  CVerticalLayoutUI::SetPos(rc, bNeedInvalidate);
  // Columns follow the header items.
  m_ListInfo.rcColumn.clear();
  if (m_pHeader && m_pHeader->IsVisible()) {
    // Each item is taken, visible or not, so that column n still matches the n-th tab-separated
    // part of a row.
    for (int i = 0; i < m_pHeader->GetCount(); ++i)
      m_ListInfo.rcColumn.push_back(m_pHeader->GetItemAt(i)->GetPos());
  }
}

void CListUI::DoEvent(TEventUI& event) {
  if (event.Type == UIEVENT_KEYDOWN) {
    switch (event.chKey) {
      case VK_UP:
        // With no current row (-1) this gives max(0, -2) = 0, the first row. The focus moves to
        // the row, which hands later keys back to the list.
        SelectItem(std::max(0, m_iCurSel - 1), true);
        return;
      case VK_DOWN:
        // Stops at the last row. In an empty list this gives min(-1, 0) = -1, which just clears
        // the selection.
        SelectItem(std::min(GetCount() - 1, m_iCurSel + 1), true);
        return;
      case VK_HOME:
        SelectItem(0, true);
        return;
      case VK_END:
        SelectItem(GetCount() - 1, true);
        return;
      case VK_PRIOR:
        // Paging scrolls the view and leaves the selection as it is.
        PageUp();
        return;
      case VK_NEXT:
        PageDown();
        return;
    }
  }
  if (event.Type == UIEVENT_SCROLLWHEEL) {
    if (LOWORD(event.wParam) == SB_LINEUP)
      LineUp();
    else
      LineDown();
    return;
  }
  CVerticalLayoutUI::DoEvent(event);
}

// Item attributes go into the shared info that rows read as they paint, so they hold for the whole
// list. Others are passed to the header or the body, and what is unknown or unreadable goes to the
// base class.
bool CListUI::SetAttribute(const base::string16& name, const base::string16& value) {
  DWORD color;
  int n;
  bool b;
  RECT rc;
  if (name == u"header") {
    // Any value other than "hidden" or "false" shows the header.
    m_pHeader->SetVisible(value != u"hidden" && value != u"false");
  } else if (name == u"headerbkimage") {
    m_pHeader->SetBkImage(value);
  } else if (name == u"multiselect" && ParseBool(value, &b)) {
    SetMultiSelect(b);
  } else if (name == u"itemfont" && ParseInt(value, &n)) {
    m_ListInfo.nFont = n;
  } else if (name == u"itemalign") {
    m_ListInfo.uTextStyle &= ~(DT_LEFT | DT_CENTER | DT_RIGHT);
    m_ListInfo.uTextStyle |= value == u"center" ? DT_CENTER : value == u"right" ? DT_RIGHT : DT_LEFT;
  } else if (name == u"itemtextpadding" && ParseRect(value, &rc)) {
    m_ListInfo.rcTextPadding = rc;
  } else if (name == u"itemtextcolor" && ParseColor(value, &color)) {
    m_ListInfo.dwTextColor = color;
  } else if (name == u"itembkcolor" && ParseColor(value, &color)) {
    m_ListInfo.dwBkColor = color;
  } else if (name == u"itemhottextcolor" && ParseColor(value, &color)) {
    m_ListInfo.dwHotTextColor = color;
  } else if (name == u"itemhotbkcolor" && ParseColor(value, &color)) {
    m_ListInfo.dwHotBkColor = color;
  } else if (name == u"itemselectedtextcolor" || name == u"selitemtextcolor") {
    // Two names set the same colour, and a bad value is reported here directly instead of being
    // offered to the base class.
    if (!ParseColor(value, &color))
      return ReportBadAttribute(name, value);
    m_ListInfo.dwSelectedTextColor = color;
  } else if (name == u"selitemhottextcolor" && ParseColor(value, &color)) {
    m_ListInfo.dwSelectedHotTextColor = color;
  } else if (name == u"itemselectedbkcolor" && ParseColor(value, &color)) {
    m_ListInfo.dwSelectedBkColor = color;
  } else if (name == u"itemdisabledtextcolor" && ParseColor(value, &color)) {
    m_ListInfo.dwDisabledTextColor = color;
  } else if (name == u"itemlinecolor" && ParseColor(value, &color)) {
    m_ListInfo.dwLineColor = color;
  } else if (name == u"itemshowhtml" && ParseBool(value, &b)) {
    m_ListInfo.bShowHtml = b;
  } else if (name == u"vscrollbar" && ParseBool(value, &b)) {
    // This and the next two settings go to the body, since the rows are laid out and scrolled
    // there.
    m_pList->EnableScrollBar(b, false);
  } else if (name == u"scrollstep" && ParseInt(value, &n)) {
    m_pList->SetScrollStep(n);
  } else if (name == u"childpadding" && ParseInt(value, &n)) {
    m_pList->SetChildPadding(n);
  } else {
    return CVerticalLayoutUI::SetAttribute(name, value);
  }
  return true;
}

}  // namespace uibase
