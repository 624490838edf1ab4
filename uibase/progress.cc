/*
 * Draws a label with a bar filled in proportion to a value within a range. The number setters
 * store what they get and ask for a repaint; PaintStatusImage turns the numbers into a filled
 * rectangle. SetAttribute feeds the same setters from layout text.
 */
#include "uibase/progress.h"

#include <cairo.h>

#include <algorithm>

namespace uibase {

CProgressUI::CProgressUI() { m_uTextStyle = DT_SINGLELINE | DT_VCENTER | DT_CENTER; }

const char16_t* CProgressUI::GetClass() const { return u"ProgressUI"; }
void* CProgressUI::GetInterface(const base::string16& name) {
  if (name == u"Progress")
    return this;
  return CLabelUI::GetInterface(name);
}

void CProgressUI::SetMinValue(int min) {
  m_nMin = min;
  Invalidate();
}
void CProgressUI::SetMaxValue(int max) {
  m_nMax = max;
  Invalidate();
}
void CProgressUI::SetValue(int value) {
  if (value == m_nValue)
    return;
  m_nValue = value;
  Invalidate();
}

void CProgressUI::PaintStatusImage(HDC hdc) {
  // An empty or reversed range draws no bar, which also keeps the divisions below from dividing by
  // zero.
  if (m_nMax <= m_nMin)
    return;
  // 64-bit arithmetic keeps the difference and the product below from overflowing int. The value
  // is clamped here, not in SetValue. With a range of 50 to 150, a value of 75 and a width of 200,
  // done is 25 of 100 and the bar is 50 pixels wide.
  const int64_t span = static_cast<int64_t>(m_nMax) - m_nMin;
  const int64_t done = std::clamp<int64_t>(static_cast<int64_t>(m_nValue) - m_nMin, 0, span);
  RECT rc = m_rcItem;
  if (m_bHorizontal)
    rc.right = rc.left + static_cast<int>(RectWidth(m_rcItem) * done / span);
  else
    rc.top = rc.bottom - static_cast<int>(RectHeight(m_rcItem) * done / span);
  if (IsRectEmpty(rc))
    return;
  // DrawImage is given no rectangle, so the clip is what limits the picture to the filled part.
  if (!m_sForeImage.empty()) {
    cairo_save(hdc);
    cairo_rectangle(hdc, rc.left, rc.top, RectWidth(rc), RectHeight(rc));
    cairo_clip(hdc);
    DrawImage(hdc, m_sForeImage);
    cairo_restore(hdc);
  } else {
    const int round = m_extra ? Scale(m_extra->border_round) : 0;
    if (round > 0)
      CRenderEngine::FillRoundRect(hdc, rc, round, m_dwForeColor);
    else
      CRenderEngine::DrawColor(hdc, rc, m_dwForeColor);
  }
}

// A known name whose value does not parse falls through to CLabelUI, like an unknown name.
bool CProgressUI::SetAttribute(const base::string16& name, const base::string16& value) {
  int n;
  bool b;
  DWORD color;
  if (name == u"min" && ParseInt(value, &n)) {
    SetMinValue(n);
  } else if (name == u"max" && ParseInt(value, &n)) {
    SetMaxValue(n);
  } else if (name == u"value" && ParseInt(value, &n)) {
    SetValue(n);
  } else if (name == u"hor" && ParseBool(value, &b)) {
    m_bHorizontal = b;
  } else if (name == u"foreimage") {
    m_sForeImage = value;
  } else if (name == u"forecolor" && ParseColor(value, &color)) {
    m_dwForeColor = color;
  } else {
    return CLabelUI::SetAttribute(name, value);
  }
  return true;
}

}  // namespace uibase
