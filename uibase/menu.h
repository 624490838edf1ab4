#ifndef UIBASE_MENU_H_
#define UIBASE_MENU_H_

#include <map>

#include "uibase/list.h"
#include "uibase/window_impl_base.h"

namespace uibase {

// The message a menu item's click sends to the paint manager's window:
// wParam = the item's name (a copy; the receiver releases it with
// CPaintManagerUI::FreeMemory), lParam = the CMenuElementUI.
constexpr UINT WM_MENUCLICK = WM_USER + 121;

// Where the menu lies from its point.
enum : DWORD {
  eMenuAlignment_Left = 1 << 1,    // left edge at the point (opens to the right)
  eMenuAlignment_Top = 1 << 2,     // top edge at the point (opens downwards)
  eMenuAlignment_Right = 1 << 3,   // right edge at the point
  eMenuAlignment_Bottom = 1 << 4,  // bottom edge at the point
};

// The root of a menu layout: items one below the other.
class CMenuUI : public CListUI {
 public:
  CMenuUI();
  const char16_t* GetClass() const override;
  void* GetInterface(const base::string16& name) override;
  SIZE EstimateSize(SIZE available) override;
};

// One item: text, an optional icon ("icon"), a tick ("ischeck"), or a
// separator ("line").
class CMenuElementUI : public CListContainerElementUI {
 public:
  CMenuElementUI();
  const char16_t* GetClass() const override;
  void* GetInterface(const base::string16& name) override;
  bool GetChecked() const { return m_bChecked; }
  void SetChecked(bool checked);
  bool IsLine() const { return m_bLine; }
  SIZE EstimateSize(SIZE available) override;
  void DoEvent(TEventUI& event) override;
  bool SetAttribute(const base::string16& name, const base::string16& value) override;
  void DoPaint(HDC hdc, const RECT& rcPaint) override;

 private:
  bool m_bChecked = false;
  bool m_bLine = false;
  base::string16 m_sIcon;
};

// A popup menu built from a menu layout of the skin. It closes on a click
// outside it, on Escape, and after an item's click has been sent.
class CMenuWnd : public WindowImplBase {
 public:
  CMenuWnd();
  ~CMenuWnd() override;
  // |point| in screen pixels; |check_info| (optional) gives ticks by item name.
  void Init(CMenuElementUI* owner, const base::string16& xml, POINT point,
            CPaintManagerUI* main_manager, std::map<base::string16, bool>* check_info = nullptr,
            DWORD alignment = eMenuAlignment_Left | eMenuAlignment_Top);
  CMenuUI* GetMenuUI() const { return m_pMenu; }
  // Sends the item's click to the main window and closes the menu.
  void OnItemClick(CMenuElementUI* item);
  void CloseMenu();

 protected:
  const char16_t* GetWindowClassName() const override { return u"MenuWnd"; }
  base::string16 GetSkinFile() override { return m_sXml; }
  void InitWindow() override;
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  LRESULT ResponseDefaultKeyEvent(WPARAM wParam) override;

 private:
  base::string16 m_sXml;
  POINT m_ptBase;
  DWORD m_dwAlignment = 0;
  CPaintManagerUI* m_pMainManager = nullptr;
  std::map<base::string16, bool>* m_pCheckInfo = nullptr;
  CMenuUI* m_pMenu = nullptr;
  bool m_bClosing = false;
};

}  // namespace uibase

#endif  // UIBASE_MENU_H_
