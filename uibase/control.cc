/*
 * Implements what controls have in common: geometry, state, events, attributes and painting. Sizes
 * are stored unscaled and come out of the getters in device pixels; a setter that affects looks
 * calls Invalidate, and one that affects placement calls NeedParentUpdate. Events enter through
 * Event, pass the listeners, reach DoEvent and climb to the parent if nothing takes them. Layout
 * text goes through ApplyAttributeList to SetAttribute and on to the setters. DoPaint draws in
 * layers through virtual methods that derived controls replace.
 */
#include "uibase/control.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/logging.h"
#include "base/strings/utf_string_conversions.h"
#include "uibase/container.h"
#include "uibase/paint_manager.h"

namespace uibase {

// Matches exactly, including case, and leaves the output untouched on failure.
bool ParseBool(const base::string16& value, bool* out) {
  if (value == u"true" || value == u"1") {
    *out = true;
    return true;
  }
  if (value == u"false" || value == u"0") {
    *out = false;
    return true;
  }
  return false;
}

// The whole text must be one decimal number, so "12px" and an empty string fail and the output
// keeps its value. Numbers too large for a long are saturated by strtol and then fail the range
// check.
bool ParseInt(const base::string16& value, int* out) {
  std::string s = base::UTF16ToUTF8(value);
  if (s.empty())
    return false;
  char* end = nullptr;
  long v = strtol(s.c_str(), &end, 10);
  if (!end || *end || v < -1000000 || v > 1000000)
    return false;
  *out = static_cast<int>(v);
  return true;
}

CControlUI::CControlUI() = default;

// Derived parts are already destroyed when this runs, so a virtual call made on the pointer from
// ReapObjects would reach CControlUI's version.
CControlUI::~CControlUI() {
  if (m_pManager)
    m_pManager->ReapObjects(this);
}

const char16_t* CControlUI::GetClass() const { return u"ControlUI"; }

// The pointer is untyped, so the caller must cast it to exactly the class it asked for. Derived
// classes test their own names and then fall back to this.
void* CControlUI::GetInterface(const base::string16& name) {
  if (name == u"Control")
    return this;
  return nullptr;
}

// Created on the first write. Getters test m_extra instead of calling this, so that reading a
// rarely used property allocates nothing.
CControlUI::Extra& CControlUI::extra() {
  if (!m_extra)
    m_extra = std::make_unique<Extra>();
  return *m_extra;
}

// Without a manager there is no scale, and values pass through unchanged.
int CControlUI::Scale(int v) const { return m_pManager ? m_pManager->Scale(v) : v; }
RECT CControlUI::Scale(const RECT& r) const { return m_pManager ? m_pManager->Scale(r) : r; }

bool CControlUI::Activate() { return IsVisible() && IsEnabled(); }

// Manager and parent are stored before DoInit so that it can use both. A control without a parent
// gets no DoInit from here.
void CControlUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
  m_pManager = manager;
  m_pParent = parent;
  if (init && parent)
    DoInit();
}

// Asks for a repaint but not for a new layout; equal text costs neither.
void CControlUI::SetText(const base::string16& text) {
  if (m_sText == text)
    return;
  m_sText = text;
  Invalidate();
}

void CControlUI::SetBkColor(DWORD color) {
  m_dwBackColor = color;
  Invalidate();
}

void CControlUI::SetBorderColor(DWORD color) {
  m_dwBorderColor = color;
  Invalidate();
}

void CControlUI::SetFocusBorderColor(DWORD color) {
  extra().focus_border_color = color;
  Invalidate();
}

// A border that was asked for stays at least one pixel wide, even if scaling rounds it down to 0.
int CControlUI::GetBorderSize() const { return m_nBorderSize ? std::max(1, Scale(m_nBorderSize)) : 0; }

void CControlUI::SetBorderSize(int size) {
  // Clamping comes before the cast, so large values cannot wrap in the 16-bit field.
  m_nBorderSize = static_cast<int16_t>(std::clamp(size, 0, 100));
  Invalidate();
}

void CControlUI::SetBorderRound(int radius) {
  extra().border_round = radius;
  Invalidate();
}

base::string16 CControlUI::GetBkImage() const { return m_extra ? m_extra->bkimage : base::string16(); }

void CControlUI::SetBkImage(const base::string16& image) {
  if (GetBkImage() == image)
    return;
  extra().bkimage = image;
  Invalidate();
}

bool CControlUI::DrawImage(HDC hdc, const base::string16& image) {
  return CRenderEngine::DrawImageString(hdc, m_pManager, m_rcItem, m_rcItem, image);
}

// The nearest control with a font of 0 or above wins, starting with this one and going up through
// the parents; -1 means "inherit". If none has one, the manager's default is used, or -1 without a
// manager.
int CControlUI::GetFont() const {
  for (const CControlUI* c = this; c; c = c->m_pParent) {
    if (c->m_iFont >= 0)
      return c->m_iFont;
  }
  return m_pManager ? m_pManager->GetDefaultFont() : -1;
}

void CControlUI::SetFont(int font) {
  m_iFont = static_cast<int16_t>(std::clamp(font, -1, 1000));
  Invalidate();
}

// An inverted rectangle becomes an empty one at its left or top edge, so later code can rely on
// sizes not being negative.
void CControlUI::SetPos(RECT rc, bool bNeedInvalidate) {
  if (rc.right < rc.left)
    rc.right = rc.left;
  if (rc.bottom < rc.top)
    rc.bottom = rc.top;
  // A float moved by anything but the layout must record its new place, or the parent's next
  // layout would put it back.
  if (m_bFloat && !m_bPlacedByLayout)
    KeepFloatPlace(rc);
  if (bNeedInvalidate && !(m_rcItem == rc)) {
    // Called before and after the change, so that both the area left behind and the new one are
    // repainted.
    Invalidate();
    m_rcItem = rc;
    Invalidate();
  } else {
    m_rcItem = rc;
  }
  m_bUpdateNeeded = false;
}

void CControlUI::Move(SIZE offset, bool bNeedInvalidate) {
  RECT rc = m_rcItem;
  OffsetRect(&rc, offset.cx, offset.cy);
  // The flag keeps a float's stored place from being rewritten by a mere shift. The former value
  // is restored, not false, so a call made while the flag is already set leaves it set.
  const bool placed = m_bPlacedByLayout;
  m_bPlacedByLayout = true;
  SetPos(rc, bNeedInvalidate);
  m_bPlacedByLayout = placed;
}

// The inverse of CContainerUI::SetFloatPos: pixels become unscaled values relative to the parent's
// client area. At scale 1.5, with the client area starting at 100, a left edge of 130 and a width
// of 90 are stored as 20 and 60. Nothing is stored unless the parent is a container.
void CControlUI::KeepFloatPlace(const RECT& rc) {
  auto* parent = dynamic_cast<CContainerUI*>(m_pParent);
  if (!parent)
    return;
  const RECT client = parent->GetClientPos();
  const double scale = m_pManager ? m_pManager->GetDpiScale() : 1.0;
  auto unscale = [scale](int v) { return static_cast<int>(std::lround(v / scale)); };
  // Zero would mean "fill the parent"; an empty place stays empty.
  m_cXY = SIZE{unscale(rc.left - client.left), unscale(rc.top - client.top)};
  m_cxyFixed = SIZE{std::max(1, unscale(RectWidth(rc))), std::max(1, unscale(RectHeight(rc)))};
}

// Here and in the size accessors below, setters take unscaled values and getters return scaled
// ones, so feeding a getter's result back into its setter would scale twice.
RECT CControlUI::GetPadding() const { return Scale(m_rcPadding); }
void CControlUI::SetPadding(RECT rc) {
  m_rcPadding = rc;
  NeedParentUpdate();
}
SIZE CControlUI::GetFixedXY() const { return SIZE{Scale(m_cXY.cx), Scale(m_cXY.cy)}; }
void CControlUI::SetFixedXY(SIZE xy) {
  m_cXY = xy;
  NeedParentUpdate();
}
int CControlUI::GetFixedWidth() const { return Scale(m_cxyFixed.cx); }
void CControlUI::SetFixedWidth(int cx) {
  // A negative width is ignored and the old one kept; 0 is valid and means no fixed width.
  if (cx < 0 || m_cxyFixed.cx == cx)
    return;
  m_cxyFixed.cx = cx;
  NeedParentUpdate();
}
int CControlUI::GetFixedHeight() const { return Scale(m_cxyFixed.cy); }
void CControlUI::SetFixedHeight(int cy) {
  if (cy < 0 || m_cxyFixed.cy == cy)
    return;
  m_cxyFixed.cy = cy;
  NeedParentUpdate();
}
int CControlUI::GetMinWidth() const { return Scale(m_cxyMin.cx); }
void CControlUI::SetMinWidth(int cx) {
  if (cx < 0)
    return;
  m_cxyMin.cx = cx;
  NeedParentUpdate();
}
int CControlUI::GetMaxWidth() const { return Scale(m_cxyMax.cx); }
void CControlUI::SetMaxWidth(int cx) {
  if (cx < 0)
    return;
  m_cxyMax.cx = cx;
  NeedParentUpdate();
}
int CControlUI::GetMinHeight() const { return Scale(m_cxyMin.cy); }
void CControlUI::SetMinHeight(int cy) {
  if (cy < 0)
    return;
  m_cxyMin.cy = cy;
  NeedParentUpdate();
}
int CControlUI::GetMaxHeight() const { return Scale(m_cxyMax.cy); }
void CControlUI::SetMaxHeight(int cy) {
  if (cy < 0)
    return;
  m_cxyMax.cy = cy;
  NeedParentUpdate();
}

// The base class ignores the room on offer and reports its fixed size. A 0 here tells the plain
// container to let the control fill that direction.
SIZE CControlUI::EstimateSize(SIZE) { return SIZE{GetFixedWidth(), GetFixedHeight()}; }

base::string16 CControlUI::GetToolTip() const { return m_extra ? m_extra->tooltip : base::string16(); }
void CControlUI::SetToolTip(const base::string16& text) { extra().tooltip = text; }
base::string16 CControlUI::GetUserData() const { return m_extra ? m_extra->userdata : base::string16(); }
void CControlUI::SetUserData(const base::string16& text) { extra().userdata = text; }

void CControlUI::SetVisible(bool visible) {
  if (m_bVisible == visible)
    return;
  // Compares effective visibility, not the flag: under a hidden parent the flag changes, but there
  // is nothing to forget or lay out again.
  const bool was = IsVisible();
  m_bVisible = visible;
  if (m_bFocused && !visible)
    m_bFocused = false;
  if (was != IsVisible()) {
    if (!IsVisible() && m_pManager)
      m_pManager->ForgetControl(this);
    // The parent has to lay out again because the control's room is freed or needed.
    NeedParentUpdate();
  }
}

// Carries the parent's state in its own flag and leaves m_bVisible alone, so a control hidden on
// its own account stays hidden when the parent is shown again.
void CControlUI::SetInternVisible(bool visible) {
  m_bInternVisible = visible;
  // Under a hidden parent, whatever hid the parent has forgotten this control with it.
  if (!visible && m_pManager && (!m_pParent || m_pParent->IsVisible()))
    m_pManager->ForgetControl(this);
}

void CControlUI::SetEnabled(bool enabled) {
  if (m_bEnabled == enabled)
    return;
  m_bEnabled = enabled;
  if (!enabled && m_pManager)
    m_pManager->ForgetControl(this);
  Invalidate();
}

void CControlUI::SetMouseEnabled(bool enabled) { m_bMouseEnabled = enabled; }
void CControlUI::SetKeyboardEnabled(bool enabled) { m_bKeyboardEnabled = enabled; }

// Only passes the request to the manager. m_bFocused is set when UIEVENT_SETFOCUS arrives in
// DoEvent.
void CControlUI::SetFocus() {
  if (m_pManager)
    m_pManager->SetFocus(this);
}

void CControlUI::SetFloat(bool isFloat) {
  if (m_bFloat == isFloat)
    return;
  m_bFloat = isFloat;
  NeedParentUpdate();
}

// Each flag rules the control out before proc sees it, and proc makes the final choice by
// returning a control or null. With UIFIND_HITTEST, data must point to a POINT in the same
// coordinates as m_rcItem.
CControlUI* CControlUI::FindControl(FINDCONTROLPROC proc, void* data, UINT flags) {
  if ((flags & UIFIND_VISIBLE) && !IsVisible())
    return nullptr;
  if ((flags & UIFIND_ENABLED) && !IsEnabled())
    return nullptr;
  if ((flags & UIFIND_HITTEST) &&
      (!m_bMouseEnabled || !PtInRect(m_rcItem, *static_cast<POINT*>(data))))
    return nullptr;
  return proc(this, data);
}

void CControlUI::Invalidate() {
  if (!IsVisible() || !m_pManager)
    return;
  RECT rc = m_rcItem;
  // Only the part inside every ancestor shows.
  for (CControlUI* p = m_pParent; p; p = p->GetParent()) {
    if (!IntersectRect(&rc, rc, p->GetPos()))
      return;
  }
  m_pManager->Invalidate(rc);
}

void CControlUI::NeedUpdate() {
  // A hidden control is not marked; SetVisible asks for a layout through the parent when it is
  // shown.
  if (!IsVisible())
    return;
  m_bUpdateNeeded = true;
  Invalidate();
  if (m_pManager)
    m_pManager->NeedUpdate();
}

// A change in a child's size or place can shift its siblings, so the parent is laid out again; a
// control without a parent updates itself.
void CControlUI::NeedParentUpdate() {
  if (m_pParent) {
    m_pParent->NeedUpdate();
    m_pParent->Invalidate();
  } else {
    NeedUpdate();
  }
  if (m_pManager)
    m_pManager->NeedUpdate();
}

// Listeners run in order before the control's own handling. One that returns false ends the event,
// so neither later listeners nor DoEvent see it.
void CControlUI::Event(TEventUI& event) {
  for (auto& listener : OnEvent) {
    if (!listener(&event))
      return;
  }
  DoEvent(event);
}

// Cursor and focus events end here. Passing on calls the parent's DoEvent, not Event, so the
// parent's listeners do not see events that climb up from a child.
void CControlUI::DoEvent(TEventUI& event) {
  if (event.Type == UIEVENT_SETCURSOR) {
    SetCursor(IDC_ARROW);
    return;
  }
  if (event.Type == UIEVENT_SETFOCUS) {
    m_bFocused = true;
    Invalidate();
    return;
  }
  if (event.Type == UIEVENT_KILLFOCUS) {
    m_bFocused = false;
    Invalidate();
    return;
  }
  // A control without its own menu lets the event climb, so the nearest ancestor with m_bMenuUsed
  // answers and is named in the notification.
  if (event.Type == UIEVENT_CONTEXTMENU && m_bMenuUsed && m_pManager) {
    m_pManager->SendNotify(this, u"menu", event.wParam, event.lParam);
    return;
  }
  // Everything else goes to the parent (wheel scrolling, clicks on plain controls).
  if (m_pParent)
    m_pParent->DoEvent(event);
}

// Returns false in every case, so that SetAttribute can return the result directly.
bool CControlUI::ReportBadAttribute(const base::string16& name, const base::string16& value) {
  LOG(ERROR) << "Layout: " << base::UTF16ToUTF8(GetClass()) << " \"" << base::UTF16ToUTF8(m_sName)
             << "\": bad or unknown attribute " << base::UTF16ToUTF8(name) << "=\""
             << base::UTF16ToUTF8(value) << "\"";
  return false;
}

// Conditions both match the name and parse the value, so a known name with a bad value ends in the
// last branch and is reported like an unknown one.
bool CControlUI::SetAttribute(const base::string16& name, const base::string16& value) {
  RECT rc;
  SIZE sz;
  DWORD color;
  bool b;
  int n;
  if (name == u"name") {
    SetName(value);
  } else if (name == u"text") {
    SetText(value);
  } else if (name == u"tooltip") {
    SetToolTip(value);
  } else if (name == u"userdata") {
    SetUserData(value);
  } else if (name == u"pos" && ParseRect(value, &rc)) {
    // Float position: left/top and size relative to the parent.
    m_cXY = SIZE{rc.left, rc.top};
    // The rectangle gives corners, the fields hold a size: left 10 and right 110 are stored as x
    // 10 and width 100. "width", "height" and "size" write the same field, so whichever is applied
    // last wins. Floating itself is switched on by "float".
    m_cxyFixed = SIZE{rc.right - rc.left, rc.bottom - rc.top};
    NeedParentUpdate();
  } else if (name == u"padding" && ParseRect(value, &rc)) {
    SetPadding(rc);
  } else if (name == u"width" && ParseInt(value, &n)) {
    SetFixedWidth(n);
  } else if (name == u"height" && ParseInt(value, &n)) {
    SetFixedHeight(n);
  } else if (name == u"minwidth" && ParseInt(value, &n)) {
    SetMinWidth(n);
  } else if (name == u"maxwidth" && ParseInt(value, &n)) {
    SetMaxWidth(n);
  } else if (name == u"minheight" && ParseInt(value, &n)) {
    SetMinHeight(n);
  } else if (name == u"maxheight" && ParseInt(value, &n)) {
    SetMaxHeight(n);
  } else if (name == u"size" && ParseSize(value, &sz)) {
    SetFixedWidth(sz.cx);
    SetFixedHeight(sz.cy);
  } else if (name == u"bkcolor" && ParseColor(value, &color)) {
    SetBkColor(color);
  } else if (name == u"bordercolor" && ParseColor(value, &color)) {
    SetBorderColor(color);
  } else if (name == u"focusbordercolor" && ParseColor(value, &color)) {
    SetFocusBorderColor(color);
  } else if (name == u"bordersize" && ParseInt(value, &n)) {
    SetBorderSize(n);
  } else if (name == u"borderround" && ParseInt(value, &n)) {
    SetBorderRound(n);
  } else if (name == u"borderround" && ParseSize(value, &sz)) {
    // The two-number form has no separate vertical radius here; its first number serves for both
    // directions.
    SetBorderRound(sz.cx);
  } else if (name == u"bkimage") {
    SetBkImage(value);
  } else if (name == u"font" && ParseInt(value, &n)) {
    SetFont(n);
  } else if (name == u"visible" && ParseBool(value, &b)) {
    SetVisible(b);
  } else if (name == u"enabled" && ParseBool(value, &b)) {
    SetEnabled(b);
  } else if (name == u"mouse" && ParseBool(value, &b)) {
    SetMouseEnabled(b);
  } else if (name == u"keyboard" && ParseBool(value, &b)) {
    SetKeyboardEnabled(b);
  } else if (name == u"float" && ParseBool(value, &b)) {
    SetFloat(b);
  } else if (name == u"menu" && ParseBool(value, &b)) {
    SetContextMenuUsed(b);
  } else if (name == u"tag" && ParseInt(value, &n)) {
    SetTag(static_cast<UINT_PTR>(n));
  } else {
    return ReportBadAttribute(name, value);
  }
  return true;
}

// Reads name="value" pairs in either kind of quote, so text='say "hi"' keeps its inner quotes;
// there is no escape character. Broken syntax stops at once and returns false, with the attributes
// before it already applied. An empty or blank list succeeds.
bool CControlUI::ApplyAttributeList(const base::string16& list) {
  bool ok = true;
  size_t i = 0;
  while (i < list.size()) {
    while (i < list.size() && (list[i] == ' ' || list[i] == '\t' || list[i] == '\n'))
      ++i;
    if (i >= list.size())
      break;
    size_t eq = list.find(u'=', i);
    if (eq == base::string16::npos)
      return false;
    base::string16 name = list.substr(i, eq - i);
    while (!name.empty() && name.back() == ' ')
      name.pop_back();
    size_t q = eq + 1;
    while (q < list.size() && list[q] == ' ')
      ++q;
    if (q >= list.size() || (list[q] != '"' && list[q] != '\''))
      return false;
    const char16_t quote = list[q];
    size_t end = list.find(quote, q + 1);
    if (end == base::string16::npos)
      return false;
    // An attribute that is refused does not stop the rest: &= still calls SetAttribute each time
    // and just remembers the failure.
    ok &= SetAttribute(name, list.substr(q + 1, end - q - 1));
    i = end + 1;
  }
  return ok;
}

// Later layers cover earlier ones: colour, image, status image, text, then border. CContainerUI
// calls this before it paints its children, which therefore lie on top.
void CControlUI::DoPaint(HDC hdc, const RECT& rcPaint) {
  RECT visible;
  if (!IntersectRect(&visible, rcPaint, m_rcItem))
    return;
  const int round = m_extra ? Scale(m_extra->border_round) : 0;
  if (round > 0) {
    // Everything inside the rounded outline, then the outline.
    cairo_save(hdc);
    CRenderEngine::ClipRoundRect(hdc, m_rcItem, round);
    PaintBkColor(hdc);
    PaintBkImage(hdc);
    PaintStatusImage(hdc);
    PaintText(hdc);
    cairo_restore(hdc);
    // A focus border colour of 0 counts as unset and falls back to the normal one. The outline
    // comes after cairo_restore, so the rounded clip does not cut into it.
    const DWORD bc = m_bFocused && m_extra && m_extra->focus_border_color ? m_extra->focus_border_color
                                                                          : m_dwBorderColor;
    if (GetBorderSize() > 0)
      CRenderEngine::DrawRoundRect(hdc, m_rcItem, GetBorderSize(), round, bc);
    return;
  }
  PaintBkColor(hdc);
  PaintBkImage(hdc);
  PaintStatusImage(hdc);
  PaintText(hdc);
  PaintBorder(hdc);
}

void CControlUI::PaintBkColor(HDC hdc) { CRenderEngine::DrawColor(hdc, m_rcItem, m_dwBackColor); }

// Reads m_extra directly, so painting a control without such an image neither allocates nor copies
// a string.
void CControlUI::PaintBkImage(HDC hdc) {
  if (m_extra && !m_extra->bkimage.empty())
    DrawImage(hdc, m_extra->bkimage);
}

// Empty hooks that keep their place in the painting order; CButtonUI overrides PaintStatusImage.
void CControlUI::PaintStatusImage(HDC) {}
void CControlUI::PaintText(HDC) {}

// Used for square corners only; DoPaint draws the rounded outline itself with the same choice of
// colour.
void CControlUI::PaintBorder(HDC hdc) {
  const int size = GetBorderSize();
  if (size <= 0)
    return;
  DWORD color = m_dwBorderColor;
  if (m_bFocused && m_extra && m_extra->focus_border_color)
    color = m_extra->focus_border_color;
  CRenderEngine::DrawRect(hdc, m_rcItem, size, color);
}

}  // namespace uibase
