/*
 * Works out row positions by multiplying the row index by a stride, the row height plus the child
 * padding. SetPos places the rows in sight and records their range in placedFirst_ and
 * placedLast_; the next SetPos blanks the rows of that range that left the view, and VisibleRange
 * is bounded by it. Inserting or removing at or before placedLast_ drops the range first, while
 * its indices still name the same rows. Without a positive row height, layout, scrolling and range
 * queries go to CVerticalLayoutUI.
 */
#include "uibase/row_layout.h"

#include <algorithm>

namespace uibase {

const char16_t* CUniformRowLayoutUI::GetClass() const { return u"UniformRowLayoutUI"; }

int CUniformRowLayoutUI::RowHeight() const {
  return m_items.empty() ? 0 : m_items.front()->GetFixedHeight();
}

void CUniformRowLayoutUI::SetPos(RECT rc, bool bNeedInvalidate) {
  const int height = RowHeight();
  if (height <= 0) {
    CVerticalLayoutUI::SetPos(rc, bNeedInvalidate);
    return;
  }
  CControlUI::SetPos(rc, bNeedInvalidate);
  const int n = static_cast<int>(m_items.size());
  const int stride = height + GetChildPadding();
  // No padding follows the last row: 3 rows of 20 with padding 2 need 3 * 22 - 2 = 64.
  ProcessScrollBar(rc, 0, n * stride - GetChildPadding());
  const RECT client = GetClientPos();
  // With stride 22, scroll 50 and a view 100 high, first is 50 / 22 = 2 and last is 150 / 22 = 6;
  // row 2 starts 6 pixels above the client top.
  const int first = std::clamp(m_szScrollPos.cy / stride, 0, n - 1);
  const int last = std::clamp((m_szScrollPos.cy + RectHeight(client)) / stride, 0, n - 1);
  // Rows that left the view must not answer for points any more.
  for (int i = placedFirst_; i <= std::min(placedLast_, n - 1); ++i) {
    if (i < first || i > last)
      m_items[i]->CControlUI::SetPos(RECT{}, false);
  }
  for (int i = first; i <= last; ++i) {
    const int top = client.top + i * stride - m_szScrollPos.cy;
    m_items[i]->SetPos(RECT{client.left, top, client.right, top + height}, false);
  }
  placedFirst_ = first;
  placedLast_ = last;
}

void CUniformRowLayoutUI::SetScrollPos(SIZE pos) {
  if (RowHeight() <= 0) {
    CVerticalLayoutUI::SetScrollPos(pos);
    return;
  }
  pos.cy = std::clamp(pos.cy, 0, m_szScrollRange.cy);
  pos.cx = std::clamp(pos.cx, 0, m_szScrollRange.cx);
  if (pos.cy == m_szScrollPos.cy && pos.cx == m_szScrollPos.cx)
    return;
  // Stored before SetPos, which reads it to choose and place the rows.
  m_szScrollPos = pos;
  SetPos(GetPos(), false);
  Invalidate();
}

// After ForgetPlaced, last comes out as -1 and first as at least 0, which is an empty range.
void CUniformRowLayoutUI::VisibleRange(const RECT& rc, int* first, int* last) const {
  const int height = RowHeight();
  if (height <= 0) {
    CVerticalLayoutUI::VisibleRange(rc, first, last);
    return;
  }
  const int stride = height + GetChildPadding();
  const RECT client = GetClientPos();
  *first = std::max(placedFirst_, (rc.top - client.top + m_szScrollPos.cy) / stride);
  *last = std::min(placedLast_, (rc.bottom - client.top + m_szScrollPos.cy) / stride);
  *last = std::min(*last, static_cast<int>(m_items.size()) - 1);
}

void CUniformRowLayoutUI::ForgetPlaced() {
  for (int i = placedFirst_; i <= std::min(placedLast_, static_cast<int>(m_items.size()) - 1); ++i)
    m_items[i]->CControlUI::SetPos(RECT{}, false);
  placedFirst_ = 0;
  placedLast_ = -1;
}

bool CUniformRowLayoutUI::AddAt(CControlUI* control, int index) {
  // Rows after it move down: they are placed again at the next layout.
  if (index <= placedLast_)
    ForgetPlaced();
  return CVerticalLayoutUI::AddAt(control, index);
}

bool CUniformRowLayoutUI::RemoveAt(int index, bool doNotDestroy) {
  if (index <= placedLast_)
    ForgetPlaced();
  return CVerticalLayoutUI::RemoveAt(index, doNotDestroy);
}

void CUniformRowLayoutUI::RemoveAll() {
  placedFirst_ = 0;
  placedLast_ = -1;
  CVerticalLayoutUI::RemoveAll();
}

void CUniformRowLayoutUI::EnsureRowVisible(int index) {
  const int height = RowHeight();
  if (height <= 0 || index < 0 || index >= static_cast<int>(m_items.size()))
    return;
  const int stride = height + GetChildPadding();
  // With height 20, stride 22, view 100 and scroll 0, row 6 spans 132 to 152, so the scroll
  // becomes 52.
  const int top = index * stride, view = RectHeight(GetClientPos());
  if (top < m_szScrollPos.cy)
    SetScrollPos(SIZE{m_szScrollPos.cx, top});
  else if (top + height > m_szScrollPos.cy + view)
    SetScrollPos(SIZE{m_szScrollPos.cx, top + height - view});
}

}  // namespace uibase
