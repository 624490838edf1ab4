/*
 * Shows a popup menu and reports the clicked item to the main window. CMenuWnd::Init stores the
 * request, creates the window and takes the mouse capture; InitWindow finds the menu root in the
 * layout, applies the ticks, measures the items and places the window. A click goes from
 * CMenuElementUI::DoEvent through a map shared by all menus, keyed by root control, to
 * CMenuWnd::OnItemClick, which closes the menu and then sends WM_MENUCLICK. The closing flag turns
 * a second click or close into a no-op.
 */
#include "uibase/menu.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>

#include "base/logging.h"
#include "base/strings/utf_string_conversions.h"

namespace uibase {

namespace {

// Lets the menu's items find their window: the root answers "MenuWndOwner".
class MenuRootHook {
 public:
  static void Attach(CControlUI* root, CMenuWnd* wnd) { hooks()[root] = wnd; }
  static void Detach(CControlUI* root) { hooks().erase(root); }
  // Gives null when no menu is attached to the root; the item's click is then dropped.
  static CMenuWnd* Find(CControlUI* root) {
    auto it = hooks().find(root);
    return it == hooks().end() ? nullptr : it->second;
  }

 private:
  static std::map<CControlUI*, CMenuWnd*>& hooks() {
    static std::map<CControlUI*, CMenuWnd*> h;
    return h;
  }
};

}  // namespace

CMenuUI::CMenuUI() {
  // The header that CListUI brings is hidden, as a menu has no columns to caption.
  GetHeader()->SetVisible(false);
  m_dwBackColor = 0xFFFFFFFF;
  m_dwBorderColor = 0xFFD5D9DF;
  m_nBorderSize = 1;
  m_rcInset = RECT{1, 4, 1, 4};
}
const char16_t* CMenuUI::GetClass() const { return u"MenuUI"; }
void* CMenuUI::GetInterface(const base::string16& name) {
  if (name == u"Menu")
    return this;
  return CListUI::GetInterface(name);
}

// Adds up the visible items, the insets and both borders: rows totalling 90 with insets of 4 and a
// border of 1 give 90 + 8 + 2 = 100. A nonzero fixed width wins over the widest item.
SIZE CMenuUI::EstimateSize(SIZE available) {
  SIZE sz{GetFixedWidth(), 0};
  RECT inset = GetInset();
  const int border = 2 * GetBorderSize();
  int width = 0;
  for (int i = 0; i < GetCount(); ++i) {
    CControlUI* c = GetItemAt(i);
    if (!c->IsVisible())
      continue;
    SIZE item = c->EstimateSize(available);
    width = std::max(width, item.cx);
    sz.cy += item.cy;
  }
  if (sz.cx == 0)
    sz.cx = width + inset.left + inset.right + border;
  sz.cy += inset.top + inset.bottom + border;
  return sz;
}

CMenuElementUI::CMenuElementUI() { m_cxyFixed.cy = 30; }
const char16_t* CMenuElementUI::GetClass() const { return u"MenuElementUI"; }
// The result is a void pointer to the CMenuElementUI itself, so callers must cast it to exactly
// that type: the row has two base classes, whose addresses can differ.
void* CMenuElementUI::GetInterface(const base::string16& name) {
  if (name == u"MenuElement")
    return this;
  return CListContainerElementUI::GetInterface(name);
}

void CMenuElementUI::SetChecked(bool checked) {
  m_bChecked = checked;
  Invalidate();
}

// A separator reports no width, so it never widens the menu.
SIZE CMenuElementUI::EstimateSize(SIZE available) {
  if (m_bLine)
    return SIZE{0, Scale(9)};
  SIZE sz = CListContainerElementUI::EstimateSize(available);
  // With no width from the base, the text decides. The extra 32 is the icon column and the 24
  // covers the 12 that DoPaint keeps free at the right, with 12 to spare.
  if (sz.cx == 0 && m_pManager) {
    SIZE text = CRenderEngine::GetTextSize(m_pManager, m_sText, GetFont(), DT_SINGLELINE);
    sz.cx = text.cx + Scale(32 + 24);
  }
  return sz;
}

void CMenuElementUI::DoEvent(TEventUI& event) {
  if (m_bLine)
    return;
  // The click counts on release, and only inside an enabled item.
  if (event.Type == UIEVENT_BUTTONUP && IsEnabled() && PtInRect(m_rcItem, event.ptMouse)) {
    if (CMenuWnd* menu = m_pManager ? MenuRootHook::Find(m_pManager->GetRoot()) : nullptr)
      menu->OnItemClick(this);
    return;
  }
  // Presses stop here and do not reach the list row's own handling.
  if (event.Type == UIEVENT_BUTTONDOWN)
    return;
  CListContainerElementUI::DoEvent(event);
}

// A value that ParseBool rejects fails the whole condition, so the attribute goes on to the base
// class.
bool CMenuElementUI::SetAttribute(const base::string16& name, const base::string16& value) {
  bool b;
  if (name == u"ischeck" && ParseBool(value, &b)) {
    SetChecked(b);
  } else if (name == u"line" && ParseBool(value, &b)) {
    m_bLine = b;
    // A separator has another height than a normal item, so the parent has to lay out again.
    NeedParentUpdate();
  } else if (name == u"icon") {
    m_sIcon = value;
  } else {
    return CListContainerElementUI::SetAttribute(name, value);
  }
  return true;
}

void CMenuElementUI::DoPaint(HDC hdc, const RECT& rcPaint) {
  RECT tmp;
  if (!IntersectRect(&tmp, rcPaint, m_rcItem))
    return;
  if (m_bLine) {
    const int y = (m_rcItem.top + m_rcItem.bottom) / 2;
    CRenderEngine::DrawColor(hdc, RECT{m_rcItem.left + Scale(8), y, m_rcItem.right - Scale(8), y + 1},
                             0xFFE3E6EA);
    return;
  }
  if (m_bHot && IsEnabled())
    CRenderEngine::DrawColor(hdc, m_rcItem, 0xFFEAF2FE);
  const int icon_box = Scale(32);
  // Icon and tick share one column and the icon wins: a checked item with an icon shows no tick. A
  // 16 wide icon in the 32 wide column starts 8 from the left.
  if (!m_sIcon.empty()) {
    const int s = Scale(16);
    RECT icon{m_rcItem.left + (icon_box - s) / 2, (m_rcItem.top + m_rcItem.bottom - s) / 2, 0, 0};
    icon.right = icon.left + s;
    icon.bottom = icon.top + s;
    CRenderEngine::DrawImageString(hdc, m_pManager, icon, rcPaint, m_sIcon);
  } else if (m_bChecked) {
    const double cx = m_rcItem.left + icon_box / 2.0, cy = (m_rcItem.top + m_rcItem.bottom) / 2.0;
    const double u = Scale(4);
    cairo_save(hdc);
    cairo_set_source_rgba(hdc, 0x2D / 255.0, 0x7F / 255.0, 0xF9 / 255.0, 1);
    // The stroke grows with the scale but stays at least 1.5 wide; a unit of 4 gives 2.
    cairo_set_line_width(hdc, std::max(1.5, u / 2));
    cairo_move_to(hdc, cx - u, cy);
    cairo_line_to(hdc, cx - u / 4, cy + u * 0.8);
    cairo_line_to(hdc, cx + u * 1.2, cy - u);
    cairo_stroke(hdc);
    cairo_restore(hdc);
  }
  RECT text{m_rcItem.left + icon_box, m_rcItem.top, m_rcItem.right - Scale(12), m_rcItem.bottom};
  const DWORD color = IsEnabled() ? (m_pManager ? m_pManager->GetDefaultFontColor() : 0xFF1F2329)
                                  : (m_pManager ? m_pManager->GetDefaultDisabledColor() : 0xFF999999);
  CRenderEngine::DrawText(hdc, m_pManager, text, m_sText, color, GetFont(),
                          DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
  // Controls the layout put into the item.
  for (int i = 0; i < GetCount(); ++i) {
    CControlUI* c = GetItemAt(i);
    if (c->IsVisible())
      c->DoPaint(hdc, rcPaint);
  }
}


CMenuWnd::CMenuWnd() = default;

CMenuWnd::~CMenuWnd() {
  // The map holds plain pointers, so the entry must go before the root does.
  if (m_pMenu)
    MenuRootHook::Detach(m_pMenu);
  if (IsWindow(m_hWnd)) {
    HWND hwnd = m_hWnd;
    // Set before the window is destroyed, so that losing the capture does not make HandleMessage
    // take it again.
    m_bClosing = true;
    DestroyWindow(hwnd);
  }
}

void CMenuWnd::Init(CMenuElementUI*, const base::string16& xml, POINT point,
                    CPaintManagerUI* main_manager, std::map<base::string16, bool>* check_info,
                    DWORD alignment) {
  // Stored before Create so that GetSkinFile and InitWindow find them set. The two pointers are
  // borrowed, not owned.
  m_sXml = xml;
  m_ptBase = point;
  m_pMainManager = main_manager;
  m_pCheckInfo = check_info;
  m_dwAlignment = alignment;
  HWND owner = main_manager ? main_manager->GetPaintWindow() : nullptr;
  // The 10 by 10 size is provisional; InitWindow sets the real one.
  Create(owner, u"MenuWnd", WS_POPUP, WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, point.x, point.y, 10, 10);
  if (!IsWindow(m_hWnd))
    return;
  ShowWindow(true, false);
  // With the capture, presses outside the menu also arrive here, which is how HandleMessage can
  // close on them.
  SetCapture(m_hWnd);
}

void CMenuWnd::InitWindow() {
  CControlUI* root = m_PaintManager.GetRoot();
  m_pMenu = root ? static_cast<CMenuUI*>(root->GetInterface(u"Menu")) : nullptr;
  if (!m_pMenu) {
    LOG(ERROR) << "Menu layout " << base::UTF16ToUTF8(m_sXml) << " has no Menu root";
    return;
  }
  MenuRootHook::Attach(m_pMenu, this);
  if (m_pCheckInfo) {
    for (int i = 0; i < m_pMenu->GetCount(); ++i) {
      auto* item = static_cast<CMenuElementUI*>(m_pMenu->GetItemAt(i)->GetInterface(u"MenuElement"));
      if (!item)
        continue;
      // Uses find so that the caller's map gains no entries; an item it does not name keeps the
      // tick from its layout.
      auto it = m_pCheckInfo->find(item->GetName());
      if (it != m_pCheckInfo->end())
        item->SetChecked(it->second);
    }
  }
  SIZE sz = m_pMenu->EstimateSize(SIZE{2000, 2000});
  RECT area = GetWorkArea();
  // The point is the top left corner unless the alignment says right or bottom. For example, a 200
  // wide menu at x 1900 would end at 2100; with a work area ending at 1920 it flips to 1700.
  int x = m_ptBase.x, y = m_ptBase.y;
  if (m_dwAlignment & eMenuAlignment_Right)
    x -= sz.cx;
  if (m_dwAlignment & eMenuAlignment_Bottom)
    y -= sz.cy;
  // Keep it on the screen: flip to the other side of the point when needed.
  if (x + sz.cx > area.right)
    x = std::max<int>(area.left, m_ptBase.x - sz.cx);
  if (y + sz.cy > area.bottom)
    y = std::max<int>(area.top, m_ptBase.y - sz.cy);
  // Applied last, so a menu larger than the work area keeps its left and top edges in view.
  x = std::max<int>(x, area.left);
  y = std::max<int>(y, area.top);
  MoveWindow(m_hWnd, x, y, sz.cx, sz.cy, 1);
}

void CMenuWnd::OnItemClick(CMenuElementUI* item) {
  if (m_bClosing || !item)
    return;
  // The target window and the name are read before the menu closes, and the message goes out after
  // it, so the receiver runs with the menu already hidden.
  HWND target = m_pMainManager ? m_pMainManager->GetPaintWindow() : nullptr;
  const base::string16 name = item->GetName();
  CloseMenu();
  if (IsWindow(target)) {
    // The size includes the terminating zero: a name of 4 characters takes 5 units. The receiver
    // owns this copy.
    auto* copy = new char16_t[name.size() + 1];
    std::memcpy(copy, name.c_str(), (name.size() + 1) * sizeof(char16_t));
    // The item stays alive with this object, so the receiver may use it.
    uibase::SendMessage(target, WM_MENUCLICK, reinterpret_cast<WPARAM>(copy),
                        reinterpret_cast<LPARAM>(item));
  }
}

void CMenuWnd::CloseMenu() {
  if (m_bClosing || !IsWindow(m_hWnd))
    return;
  // Must come before ReleaseCapture: the WM_CAPTURECHANGED it causes would otherwise find the
  // window still visible and capture the mouse again.
  m_bClosing = true;
  if (GetCapture() == m_hWnd)
    ReleaseCapture();
  uibase::ShowWindow(m_hWnd, SW_HIDE);
  Close(IDCANCEL);
}

LRESULT CMenuWnd::ResponseDefaultKeyEvent(WPARAM wParam) {
  if (wParam == VK_ESCAPE) {
    CloseMenu();
    return 1;
  }
  return 0;
}

LRESULT CMenuWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
      RECT client;
      GetClientRect(m_hWnd, &client);
      // Captured coordinates are relative to the client area and can be negative to the left of or
      // above it, hence the signed macros.
      POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      if (!PtInRect(client, pt)) {
        CloseMenu();
        return 0;
      }
      break;
    }
    case WM_CAPTURECHANGED:
      // The press of an item ended: keep watching clicks outside.
      if (!m_bClosing && IsWindow(m_hWnd) && IsWindowVisible(m_hWnd) && !GetCapture())
        SetCapture(m_hWnd);
      break;
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE) {
        CloseMenu();
        return 0;
      }
      break;
  }
  return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
}

}  // namespace uibase
