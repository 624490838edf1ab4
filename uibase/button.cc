/*
 * Turns mouse and keyboard input into a "click" notification and picks the button's look from its
 * state. DoEvent keeps hot, pushed and captured bits in m_uButtonState; a release inside the
 * button or an accepted key ends in Activate, which notifies the manager. The paint methods and
 * CurrentTextColor read the same bits and fall back to a plainer look where a colour or image is
 * not set. Disabling the button clears the bits, which also drops a press in progress.
 */
#include "uibase/button.h"

#include "uibase/paint_manager.h"
#include "uibase/render_engine.h"

namespace uibase {

CButtonUI::CButtonUI() { m_uTextStyle = DT_SINGLELINE | DT_VCENTER | DT_CENTER; }

const char16_t* CButtonUI::GetClass() const { return u"ButtonUI"; }
void* CButtonUI::GetInterface(const base::string16& name) {
  if (name == u"Button")
    return this;
  return CLabelUI::GetInterface(name);
}

UINT CButtonUI::GetControlFlags() const {
  UINT flags = 0;
  if (IsKeyboardEnabled())
    flags |= UIFLAG_TABSTOP;
  if (IsEnabled())
    flags |= UIFLAG_SETCURSOR;
  return flags;
}

// The base class decides first whether activation may happen; if it refuses, no notification goes
// out. Without a manager the result is still true.
bool CButtonUI::Activate() {
  if (!CControlUI::Activate())
    return false;
  if (m_pManager)
    m_pManager->SendNotify(this, u"click");
  return true;
}

void CButtonUI::SetEnabled(bool enabled) {
  CControlUI::SetEnabled(enabled);
  // With the captured bit gone, a release that arrives after disabling no longer activates. The
  // hot bit comes back only with the next mouse enter.
  if (!enabled)
    m_uButtonState = 0;
}

void CButtonUI::DoEvent(TEventUI& event) {
  // A button closed to the mouse hands mouse events to its parent, so the parent can react as if
  // the button were not there. Key and focus events lie outside the range and are still handled
  // below.
  if (!IsMouseEnabled() && event.Type > UIEVENT__MOUSEBEGIN && event.Type < UIEVENT__MOUSEEND) {
    if (m_pParent)
      m_pParent->DoEvent(event);
    else
      CLabelUI::DoEvent(event);
    return;
  }
  switch (event.Type) {
    case UIEVENT_SETFOCUS:
    case UIEVENT_KILLFOCUS:
      CLabelUI::DoEvent(event);
      return;
    case UIEVENT_KEYDOWN:
      // Enter presses a push button; an option or tick box turns only by Space.
      if (IsKeyboardEnabled() &&
          (event.chKey == VK_SPACE || (event.chKey == VK_RETURN && !GetInterface(u"Option")))) {
        // The key counts as handled even if Activate returns false; other keys go on to the label.
        Activate();
        return;
      }
      break;
    // A double click stands in for the second press of a quick pair, so it is treated as a press
    // too and two fast clicks notify twice.
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
      if (PtInRect(m_rcItem, event.ptMouse) && IsEnabled()) {
        m_uButtonState |= kPushed | kCaptured;
        Invalidate();
      }
      return;
    case UIEVENT_MOUSEMOVE:
      // Dragging out of a held button lifts it and dragging back presses it again, while the
      // captured bit stays set throughout. A repaint is asked for only when the pushed bit really
      // changed.
      if (m_uButtonState & kCaptured) {
        const uint8_t before = m_uButtonState;
        if (PtInRect(m_rcItem, event.ptMouse))
          m_uButtonState |= kPushed;
        else
          m_uButtonState &= ~kPushed;
        if (before != m_uButtonState)
          Invalidate();
      }
      return;
    case UIEVENT_BUTTONUP:
      if (m_uButtonState & kCaptured) {
        const bool inside = PtInRect(m_rcItem, event.ptMouse);
        // The bits are cleared before Activate, so a click handler finds the button already
        // released.
        m_uButtonState &= ~(kPushed | kCaptured);
        Invalidate();
        if (inside)
          Activate();
      }
      return;
    case UIEVENT_MOUSEENTER:
      if (IsEnabled()) {
        m_uButtonState |= kHot;
        Invalidate();
      }
      return;
    case UIEVENT_MOUSELEAVE:
      // Only the hot bit goes; a press in progress survives the mouse leaving and is settled on
      // release.
      m_uButtonState &= ~kHot;
      Invalidate();
      return;
    case UIEVENT_SETCURSOR:
      SetCursor(IDC_HAND);
      return;
  }
  CLabelUI::DoEvent(event);
}

void CButtonUI::DoPaint(HDC hdc, const RECT& rcPaint) {
  CLabelUI::DoPaint(hdc, rcPaint);
  // The focus mark is drawn over the label, and only when no focused image is set to show the
  // focus instead.
  if (!IsFocused() || !IsEnabled() || !m_sFocusedImage.empty())
    return;
  // The intersection serves only as a test for whether the button needs painting; the mark is
  // drawn from the full item rectangle.
  RECT visible;
  if (!IntersectRect(&visible, rcPaint, m_rcItem))
    return;
  const int inset = Scale(3);
  const RECT mark{m_rcItem.left + inset, m_rcItem.top + inset, m_rcItem.right - inset,
                  m_rcItem.bottom - inset};
  DWORD color = 0xCC1F2329;
  if (m_extra && m_extra->focus_border_color)
    color = m_extra->focus_border_color;
  CRenderEngine::DrawFocusRect(hdc, mark, color);
}

void CButtonUI::SetNormalImage(const base::string16& image) {
  m_sNormalImage = image;
  Invalidate();
}
void CButtonUI::SetHotImage(const base::string16& image) {
  m_sHotImage = image;
  Invalidate();
}
void CButtonUI::SetPushedImage(const base::string16& image) {
  m_sPushedImage = image;
  Invalidate();
}
void CButtonUI::SetFocusedImage(const base::string16& image) {
  m_sFocusedImage = image;
  Invalidate();
}
void CButtonUI::SetDisabledImage(const base::string16& image) {
  m_sDisabledImage = image;
  Invalidate();
}

DWORD CButtonUI::CurrentTextColor() const {
  if (IsEnabled()) {
    // Zero means "not set" for these colours, so the next choice applies: a pushed button with
    // only a hot colour uses the hot one, because the second test accepts either bit.
    if ((m_uButtonState & kPushed) && m_dwPushedTextColor)
      return m_dwPushedTextColor;
    if ((m_uButtonState & (kHot | kPushed)) && m_dwHotTextColor)
      return m_dwHotTextColor;
    if (IsFocused() && m_dwFocusedTextColor)
      return m_dwFocusedTextColor;
  }
  return CLabelUI::CurrentTextColor();
}

void CButtonUI::PaintBkColor(HDC hdc) {
  // Same order as the text colour, but with a disabled colour first and none for focus.
  DWORD color = m_dwBackColor;
  if (!IsEnabled() && m_dwDisabledBkColor)
    color = m_dwDisabledBkColor;
  else if ((m_uButtonState & kPushed) && m_dwPushedBkColor)
    color = m_dwPushedBkColor;
  else if ((m_uButtonState & (kHot | kPushed)) && m_dwHotBkColor)
    color = m_dwHotBkColor;
  CRenderEngine::DrawColor(hdc, m_rcItem, color);
}

void CButtonUI::PaintStatusImage(HDC hdc) {
  const base::string16* image = &m_sNormalImage;
  // A disabled button without its own image keeps the normal one and never reaches the pushed, hot
  // or focused choices.
  if (!IsEnabled()) {
    if (!m_sDisabledImage.empty())
      image = &m_sDisabledImage;
  } else if ((m_uButtonState & kPushed) && !m_sPushedImage.empty()) {
    image = &m_sPushedImage;
  } else if ((m_uButtonState & (kHot | kPushed)) && !m_sHotImage.empty()) {
    image = &m_sHotImage;
  } else if (IsFocused() && !m_sFocusedImage.empty()) {
    image = &m_sFocusedImage;
  }
  if (!image->empty())
    DrawImage(hdc, *image);
  // Drawn last, so it lies on top of whichever state image was chosen.
  if (!m_sForeImage.empty())
    DrawImage(hdc, m_sForeImage);
}

// Parsing is part of the conditions: a colour or flag that does not parse fails its branch and
// ends up in the label's SetAttribute. The "default" and "cancel" branches are empty because
// ParseBool has already stored the value.
bool CButtonUI::SetAttribute(const base::string16& name, const base::string16& value) {
  DWORD color;
  if (name == u"normalimage") {
    SetNormalImage(value);
  } else if (name == u"hotimage") {
    SetHotImage(value);
  } else if (name == u"pushedimage") {
    SetPushedImage(value);
  } else if (name == u"focusedimage") {
    SetFocusedImage(value);
  } else if (name == u"disabledimage") {
    SetDisabledImage(value);
  } else if (name == u"foreimage") {
    m_sForeImage = value;
    Invalidate();
  } else if (name == u"hotbkcolor" && ParseColor(value, &color)) {
    m_dwHotBkColor = color;
  } else if (name == u"pushedbkcolor" && ParseColor(value, &color)) {
    m_dwPushedBkColor = color;
  } else if (name == u"disabledbkcolor" && ParseColor(value, &color)) {
    m_dwDisabledBkColor = color;
  } else if (name == u"hottextcolor" && ParseColor(value, &color)) {
    m_dwHotTextColor = color;
  } else if (name == u"pushedtextcolor" && ParseColor(value, &color)) {
    m_dwPushedTextColor = color;
  } else if (name == u"focusedtextcolor" && ParseColor(value, &color)) {
    m_dwFocusedTextColor = color;
  } else if (name == u"default" && ParseBool(value, &m_bDefault)) {
  } else if (name == u"cancel" && ParseBool(value, &m_bCancel)) {
  } else if (name == u"cursor") {
    // Buttons always show the hand.
    if (value != u"hand" && value != u"arrow")
      return ReportBadAttribute(name, value);
  } else {
    return CLabelUI::SetAttribute(name, value);
  }
  return true;
}

}  // namespace uibase
