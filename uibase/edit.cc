/*
 * Implements the text input controls: editing, selection, caret and painting over the text held by
 * the label base class. m_nSelStart is the fixed end of the selection and m_nCaret the moving one;
 * they may stand in either order, and equal values mean that nothing is selected. Both are indices
 * in UTF-16 units and must stay within 0 and the text length, since ReplaceSel uses them
 * unchecked. Typing and deleting in DoEvent go through ReplaceSel, which ends in Changed and its
 * textchanged notification. CRichEditUI reuses all this with other defaults.
 */
#include "uibase/edit.h"

#include <cairo.h>

#include <algorithm>

#include "uibase/paint_manager.h"

namespace uibase {

namespace {
constexpr UINT kCaretTimer = 0x7E01;
}

CEditUI::CEditUI() {
  m_uTextStyle = DT_SINGLELINE | DT_VCENTER | DT_LEFT;
  m_rcTextPadding = RECT{4, 0, 4, 0};
  m_dwBackColor = 0xFFFFFFFF;
  m_dwBorderColor = 0xFFC9CDD4;
  m_nBorderSize = 1;
}

CEditUI::~CEditUI() = default;

const char16_t* CEditUI::GetClass() const { return u"EditUI"; }
// Each class answers to its own name and passes others to its base, so a CRichEditUI is also found
// as Edit. The result is a void pointer and must be cast to the class that was asked for.
void* CEditUI::GetInterface(const base::string16& name) {
  if (name == u"Edit")
    return this;
  return CLabelUI::GetInterface(name);
}

UINT CEditUI::GetControlFlags() const {
  return IsEnabled() ? (UIFLAG_TABSTOP | UIFLAG_SETCURSOR) : 0;
}

void CEditUI::SetText(const base::string16& text) {
  CLabelUI::SetText(text);
  // Indices from the old text could lie beyond the end of the new one, so both are reset.
  m_nCaret = m_nSelStart = static_cast<int>(m_sText.size());
}

// A negative end means the end of the text, and both values are clamped: in a text of 5 units, (2,
// 99) selects from 2 to 5. A start beyond the end is kept and puts the caret on the left side of
// the selection.
void CEditUI::SetSel(int start, int end) {
  const int n = static_cast<int>(m_sText.size());
  if (end < 0)
    end = n;
  m_nSelStart = std::clamp(start, 0, n);
  m_nCaret = std::clamp(end, 0, n);
  Invalidate();
}

// Replaces the selection, or inserts at the caret when there is none. Read-only and number-only
// modes are checked by the event handlers and not here, so the program itself can still change
// such a text.
void CEditUI::ReplaceSel(const base::string16& text) {
  int a = std::min(m_nSelStart, m_nCaret), b = std::max(m_nSelStart, m_nCaret);
  base::string16 insert = text;
  // Room counts the selected text as already gone: with a limit of 10, 8 units present and 3 of
  // them selected, 10 - (8 - 3) leaves 5. A limit of 0 or less means practically none.
  const int room = m_nMaxChar > 0 ? m_nMaxChar - (static_cast<int>(m_sText.size()) - (b - a)) : 1 << 30;
  if (static_cast<int>(insert.size()) > room)
    insert.resize(std::max(0, room));
  // Never cut a surrogate pair.
  if (!insert.empty() && insert.back() >= 0xD800 && insert.back() <= 0xDBFF)
    insert.pop_back();
  m_sText.replace(a, b - a, insert);
  // The indices are set before Changed, so that a textchanged listener finds them matching the new
  // text.
  m_nCaret = m_nSelStart = a + static_cast<int>(insert.size());
  Changed();
}

void CEditUI::Changed() {
  Invalidate();
  if (m_pManager)
    m_pManager->SendNotify(this, u"textchanged");
}

// A password shows one star per UTF-16 unit, so an index into m_sText is also valid in the
// displayed text. CaretX and the painting rely on that.
base::string16 CEditUI::DisplayText() const {
  if (m_bPassword)
    return base::string16(m_sText.size(), u'*');
  return m_sText;
}

RECT CEditUI::TextRect() const {
  RECT pad = GetTextPadding();
  return RECT{m_rcItem.left + pad.left, m_rcItem.top + pad.top, m_rcItem.right - pad.right,
              m_rcItem.bottom - pad.bottom};
}

int CEditUI::CaretX(int index) const {
  base::string16 prefix = DisplayText().substr(0, index);
  return CRenderEngine::GetTextSize(m_pManager, prefix, GetFont(), DT_SINGLELINE).cx;
}

// Picks the gap between characters nearest to the point by comparing with the middle of each one.
// With prefix widths 10, 20 and 30, x = 14 lies right of 5 but left of 15 and gives index 1; x =
// 16 gives 2. Beyond the last middle the result is the text length.
int CEditUI::IndexFromPoint(POINT pt) const {
  RECT rc = TextRect();
  const int x = pt.x - rc.left;
  const int n = static_cast<int>(m_sText.size());
  int best = n;
  int prev = 0;
  for (int i = 1; i <= n; ++i) {
    int w = CaretX(i);
    if (x < (prev + w) / 2) {
      best = i - 1;
      break;
    }
    prev = w;
  }
  return best;
}

void CEditUI::DoEvent(TEventUI& event) {
  if (!IsMouseEnabled() && event.Type > UIEVENT__MOUSEBEGIN && event.Type < UIEVENT__MOUSEEND) {
    CLabelUI::DoEvent(event);
    return;
  }
  switch (event.Type) {
    case UIEVENT_SETCURSOR:
      SetCursor(IDC_IBEAM);
      return;
    case UIEVENT_SETFOCUS:
      m_bFocused = true;
      m_bCaretOn = true;
      if (m_pManager) {
        m_pManager->SetTimer(this, kCaretTimer, 500);
        RECT rc = TextRect();
        int x = rc.left + CaretX(m_nCaret);
        WindowSystem::Get()->host()->SetTextCursor(m_pManager->GetPaintWindow(),
                                                   RECT{x, rc.top, x + 1, rc.bottom});
      }
      Invalidate();
      return;
    case UIEVENT_KILLFOCUS:
      m_bFocused = false;
      m_bCaretOn = false;
      if (m_pManager)
        m_pManager->KillTimer(this, kCaretTimer);
      Invalidate();
      return;
    case UIEVENT_TIMER:
      if (event.wParam == kCaretTimer) {
        m_bCaretOn = !m_bCaretOn;
        Invalidate();
      }
      return;
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
      if (IsEnabled()) {
        SetFocus();
        m_nCaret = m_nSelStart = IndexFromPoint(event.ptMouse);
        // A double click selects the whole text, replacing the position just found.
        if (event.Type == UIEVENT_DBLCLICK) {
          m_nSelStart = 0;
          m_nCaret = static_cast<int>(m_sText.size());
        }
        m_bCaretOn = true;
        Invalidate();
      }
      return;
    case UIEVENT_MOUSEMOVE:
      // While the button is held only the caret follows the mouse; m_nSelStart stays where the
      // press put it, so the selection grows between the two.
      if (m_pManager && m_pManager->IsCaptured() && IsFocused()) {
        int i = IndexFromPoint(event.ptMouse);
        if (i != m_nCaret) {
          m_nCaret = i;
          Invalidate();
        }
      }
      return;
    case UIEVENT_BUTTONUP:
      return;
    case UIEVENT_KEYDOWN: {
      const int n = static_cast<int>(m_sText.size());
      const bool shift = (event.wKeyState & UIKEY_SHIFT) != 0;
      // Without Shift the fixed end follows the caret and the selection collapses. With Shift it
      // stays: from 3, Shift and Left give a selection from 2 to 3. Turning the caret on keeps it
      // visible between blinks while keys are pressed.
      auto move = [&](int to) {
        m_nCaret = std::clamp(to, 0, n);
        if (!shift)
          m_nSelStart = m_nCaret;
        m_bCaretOn = true;
        Invalidate();
      };
      switch (event.chKey) {
        case VK_LEFT:
          move(m_nCaret - 1);
          return;
        case VK_RIGHT:
          move(m_nCaret + 1);
          return;
        case VK_HOME:
          move(0);
          return;
        case VK_END:
          move(n);
          return;
        case VK_DELETE:
          if (m_bReadOnly)
            return;
          // With nothing selected, the unit after the caret is selected first, so that ReplaceSel
          // has something to remove: in "abc" with the caret at 1, the range 1 to 2 drops the b.
          // Backspace does the same to the left.
          if (m_nSelStart == m_nCaret && m_nCaret < n)
            m_nCaret = m_nCaret + 1;
          ReplaceSel(base::string16());
          return;
        case VK_BACK:
          if (m_bReadOnly)
            return;
          if (m_nSelStart == m_nCaret && m_nCaret > 0)
            m_nSelStart = m_nCaret - 1;
          ReplaceSel(base::string16());
          return;
        case VK_RETURN:
          // A read-only edit sends the return notification even when it is multi-line.
          if (IsMultiLine() && !m_bReadOnly) {
            ReplaceSel(u"\n");
          } else if (m_pManager) {
            m_pManager->SendNotify(this, u"return");
          }
          return;
        case 'A':
          if (event.wKeyState & UIKEY_CONTROL) {
            SetSel(0, -1);
            return;
          }
          break;
      }
      break;
    }
    case UIEVENT_CHAR:
      // Control characters are dropped because Backspace, Delete and Return are already handled as
      // key presses; a line break would otherwise be inserted twice.
      if (m_bReadOnly || event.chKey < 0x20 || event.chKey == 0x7F)
        return;
      if (m_bNumberOnly && (event.chKey < '0' || event.chKey > '9'))
        return;
      ReplaceSel(base::string16(1, event.chKey));
      return;
  }
  CLabelUI::DoEvent(event);
}

void CEditUI::PaintText(HDC hdc) {
  RECT rc = TextRect();
  const base::string16 text = DisplayText();
  if (text.empty() && !m_sTip.empty() && !IsFocused()) {
    CRenderEngine::DrawText(hdc, m_pManager, rc, m_sTip, m_dwTipColor, GetFont(), m_uTextStyle);
    return;
  }
  cairo_save(hdc);
  cairo_rectangle(hdc, rc.left, rc.top, RectWidth(rc), RectHeight(rc));
  cairo_clip(hdc);
  if (!IsMultiLine()) {
    // Keep the caret in sight: shift long text left.
    int caret = CaretX(m_nCaret);
    // Example: with the caret at 250 and a width of 200 the shift is 52, which puts the caret at
    // 198, two pixels inside the right edge.
    int shift = std::max(0, caret - RectWidth(rc) + 2);
    RECT text_rc = rc;
    text_rc.left -= shift;
    // The rectangle is made wider than the view so that it does not limit the shifted text; the
    // clip set above bounds what shows.
    text_rc.right = std::max(text_rc.right, text_rc.left + caret + 4000);
    if (m_nSelStart != m_nCaret && IsFocused()) {
      int a = CaretX(std::min(m_nSelStart, m_nCaret)), b = CaretX(std::max(m_nSelStart, m_nCaret));
      CRenderEngine::DrawColor(hdc,
                               RECT{text_rc.left + a, rc.top + 3, text_rc.left + b, rc.bottom - 3},
                               0xFFBFD9FF);
    }
    // Centred, right-aligned or shortened text would not match the caret and selection positions,
    // which are measured from the left edge.
    CRenderEngine::DrawText(hdc, m_pManager, text_rc, text, CurrentTextColor(), GetFont(),
                            (m_uTextStyle | DT_SINGLELINE) & ~(DT_CENTER | DT_RIGHT | DT_END_ELLIPSIS));
    if (IsFocused() && m_bCaretOn) {
      // Measuring a fixed sample gives the caret its height even when the text is empty.
      SIZE line = CRenderEngine::GetTextSize(m_pManager, u"Ag", GetFont(), DT_SINGLELINE);
      int top = rc.top + (RectHeight(rc) - line.cy) / 2;
      CRenderEngine::DrawColor(hdc, RECT{text_rc.left + caret, top, text_rc.left + caret + 1, top + line.cy},
                               CurrentTextColor());
    }
  } else {
    CRenderEngine::DrawText(hdc, m_pManager, rc, text, CurrentTextColor(), GetFont(),
                            DT_WORDBREAK);
  }
  cairo_restore(hdc);
}

void CEditUI::PaintBorder(HDC hdc) {
  if (IsFocused() && !m_bReadOnly) {
    // The focus frame is at least one pixel wide, even for an edit without a border. A focus
    // colour of 0 counts as not set.
    CRenderEngine::DrawRect(hdc, m_rcItem, std::max(1, GetBorderSize()),
                            m_extra && m_extra->focus_border_color ? m_extra->focus_border_color
                                                                   : 0xFF2D7FF9);
    return;
  }
  CLabelUI::PaintBorder(hdc);
}

bool CEditUI::SetAttribute(const base::string16& name, const base::string16& value) {
  int n;
  bool b;
  DWORD color;
  // Parsing is part of each condition, so a known name with a bad value falls through to the base
  // class, whose answer is returned.
  if (name == u"maxchar" && ParseInt(value, &n)) {
    SetMaxChar(n);
  } else if (name == u"readonly" && ParseBool(value, &b)) {
    SetReadOnly(b);
  } else if (name == u"password" && ParseBool(value, &b)) {
    SetPasswordMode(b);
  } else if (name == u"numberonly" && ParseBool(value, &b)) {
    SetNumberOnly(b);
  } else if (name == u"tipvalue") {
    SetTipValue(value);
  } else if (name == u"tipvaluecolor" && ParseColor(value, &color)) {
    m_dwTipColor = color;
  } else {
    return CLabelUI::SetAttribute(name, value);
  }
  return true;
}

CRichEditUI::CRichEditUI() {
  m_uTextStyle = DT_WORDBREAK;
  m_rcTextPadding = RECT{4, 4, 4, 4};
  m_nMaxChar = 1 << 20;
}

const char16_t* CRichEditUI::GetClass() const { return u"RichEditUI"; }
void* CRichEditUI::GetInterface(const base::string16& name) {
  if (name == u"RichEdit")
    return this;
  return CEditUI::GetInterface(name);
}

void CRichEditUI::AppendText(const base::string16& text) {
  // Moving both ends to the end of the text drops any selection, which ReplaceSel would otherwise
  // overwrite. The length limit still applies to the appended text.
  m_nCaret = m_nSelStart = static_cast<int>(m_sText.size());
  ReplaceSel(text);
}

bool CRichEditUI::SetAttribute(const base::string16& name, const base::string16& value) {
  bool b;
  // These names are accepted with a valid true or false, but the value is not stored; a bad value
  // goes on to CEditUI.
  if ((name == u"multiline" || name == u"wordwrap" || name == u"vscrollbar" ||
       name == u"autovscroll" || name == u"rich") &&
      ParseBool(value, &b)) {
    return true;
  }
  return CEditUI::SetAttribute(name, value);
}

}  // namespace uibase
