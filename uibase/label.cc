/*
 * Draws a text inside a control's rectangle, with a colour, font, style and padding that come from
 * setters or from skin attributes. Painting goes through PaintText, which shrinks the rectangle by
 * the scaled padding and picks the plain or the markup renderer. Setters that change only the look
 * ask for a repaint, while a change that can alter an automatically computed width also asks the
 * parent for a new layout.
 */
#include "uibase/label.h"

#include "uibase/paint_manager.h"

namespace uibase {

const char16_t* CLabelUI::GetClass() const { return u"LabelUI"; }
void* CLabelUI::GetInterface(const base::string16& name) {
  if (name == u"Label")
    return this;
  return CControlUI::GetInterface(name);
}

void CLabelUI::SetTextColor(DWORD color) {
  m_dwTextColor = color;
  Invalidate();
}
void CLabelUI::SetDisabledTextColor(DWORD color) {
  m_dwDisabledTextColor = color;
  Invalidate();
}
void CLabelUI::SetTextStyle(UINT style) {
  m_uTextStyle = style;
  Invalidate();
}
// Padding is stored as given and scaled on each read. Passing this result back to SetTextPadding
// would scale it twice.
RECT CLabelUI::GetTextPadding() const { return Scale(m_rcTextPadding); }
void CLabelUI::SetTextPadding(RECT rc) {
  m_rcTextPadding = rc;
  Invalidate();
}
void CLabelUI::SetShowHtml(bool show) {
  m_bShowHtml = show;
  Invalidate();
}

void CLabelUI::SetText(const base::string16& text) {
  // Setting the same text again costs no repaint and no layout.
  if (text == m_sText)
    return;
  CControlUI::SetText(text);
  // The width follows the text only in this mode; otherwise the layout can stay as it is.
  if (m_bAutoCalcWidth)
    NeedParentUpdate();
}

SIZE CLabelUI::EstimateSize(SIZE available) {
  SIZE fixed = CControlUI::EstimateSize(available);
  // Only the width is replaced, and the height stays what the base class estimated. The text is
  // measured as one line: 80 wide with paddings of 6 and 4 gives 90. Without a manager the base
  // estimate is returned.
  if (m_bAutoCalcWidth && m_pManager) {
    RECT pad = GetTextPadding();
    SIZE text = CRenderEngine::GetTextSize(m_pManager, m_sText, GetFont(), DT_SINGLELINE);
    fixed.cx = text.cx + pad.left + pad.right;
  }
  return fixed;
}

// A colour of 0 means not set and falls back to the manager's default, or to a fixed grey or black
// while the control has no manager. Opaque black must therefore be given as 0xFF000000.
DWORD CLabelUI::CurrentTextColor() const {
  if (!IsEnabled())
    return m_dwDisabledTextColor ? m_dwDisabledTextColor
                                 : (m_pManager ? m_pManager->GetDefaultDisabledColor() : 0xFF999999);
  return m_dwTextColor ? m_dwTextColor : (m_pManager ? m_pManager->GetDefaultFontColor() : 0xFF000000);
}

void CLabelUI::PaintText(HDC hdc) {
  if (m_sText.empty())
    return;
  RECT pad = GetTextPadding();
  RECT rc{m_rcItem.left + pad.left, m_rcItem.top + pad.top, m_rcItem.right - pad.right,
          m_rcItem.bottom - pad.bottom};
  if (m_bShowHtml)
    CRenderEngine::DrawHtmlText(hdc, m_pManager, rc, m_sText, CurrentTextColor(), GetFont(),
                                m_uTextStyle);
  else
    CRenderEngine::DrawText(hdc, m_pManager, rc, m_sText, CurrentTextColor(), GetFont(),
                            m_uTextStyle);
}

bool CLabelUI::SetAttribute(const base::string16& name, const base::string16& value) {
  DWORD color;
  RECT rc;
  bool b;
  if (name == u"align") {
    // The old alignment bits go first, since center and right would otherwise both stay set. Left
    // has no bit of its own (DT_LEFT is 0), so clearing is all it needs.
    m_uTextStyle &= ~(DT_LEFT | DT_CENTER | DT_RIGHT);
    if (value == u"center")
      m_uTextStyle |= DT_CENTER;
    else if (value == u"right")
      m_uTextStyle |= DT_RIGHT;
    else if (value != u"left")
      return ReportBadAttribute(name, value);
  } else if (name == u"valign") {
    m_uTextStyle &= ~(DT_VCENTER | DT_BOTTOM);
    if (value == u"vcenter" || value == u"center")
      m_uTextStyle |= DT_VCENTER;
    else if (value == u"bottom")
      m_uTextStyle |= DT_BOTTOM;
    else if (value != u"top")
      return ReportBadAttribute(name, value);
  } else if (name == u"endellipsis" && ParseBool(value, &b)) {
    m_uTextStyle = b ? (m_uTextStyle | DT_END_ELLIPSIS) : (m_uTextStyle & ~DT_END_ELLIPSIS);
  } else if ((name == u"multiline" || name == u"wordbreak") && ParseBool(value, &b)) {
    // Single line and word break exclude each other, so each value sets one flag and clears the
    // other.
    if (b)
      m_uTextStyle = (m_uTextStyle & ~DT_SINGLELINE) | DT_WORDBREAK;
    else
      m_uTextStyle = (m_uTextStyle | DT_SINGLELINE) & ~DT_WORDBREAK;
  } else if (name == u"textcolor" && ParseColor(value, &color)) {
    SetTextColor(color);
  } else if (name == u"disabledtextcolor" && ParseColor(value, &color)) {
    SetDisabledTextColor(color);
  } else if (name == u"textpadding" && ParseRect(value, &rc)) {
    SetTextPadding(rc);
  } else if (name == u"showhtml" && ParseBool(value, &b)) {
    SetShowHtml(b);
  } else if (name == u"autocalcwidth" && ParseBool(value, &b)) {
    m_bAutoCalcWidth = b;
    NeedParentUpdate();
  } else {
    // Parsing is part of the conditions above, so a known name with an unreadable value also ends
    // up here.
    return CControlUI::SetAttribute(name, value);
  }
  return true;
}

// Replaces the label's default style completely: without DT_SINGLELINE and DT_VCENTER the text
// wraps and starts at the top.
CTextUI::CTextUI() { m_uTextStyle = DT_WORDBREAK; }
const char16_t* CTextUI::GetClass() const { return u"TextUI"; }
void* CTextUI::GetInterface(const base::string16& name) {
  if (name == u"Text")
    return this;
  return CLabelUI::GetInterface(name);
}

}  // namespace uibase
