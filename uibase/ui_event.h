#ifndef UIBASE_UI_EVENT_H_
#define UIBASE_UI_EVENT_H_

#include "base/strings/string16.h"
#include "uibase/win_types.h"

namespace uibase {

class CControlUI;

// Events that the paint manager hands to controls (TEventUI::Type).
enum {
  UIEVENT__FIRST = 1,
  UIEVENT__KEYBEGIN = 2,
  UIEVENT_KEYDOWN = 3,
  UIEVENT_KEYUP = 4,
  UIEVENT_CHAR = 5,
  UIEVENT_SYSKEY = 6,
  UIEVENT__KEYEND = 7,
  UIEVENT__MOUSEBEGIN = 8,
  UIEVENT_MOUSEMOVE = 9,
  UIEVENT_MOUSELEAVE = 10,
  UIEVENT_MOUSEENTER = 11,
  UIEVENT_MOUSEHOVER = 12,
  UIEVENT_BUTTONDOWN = 13,
  UIEVENT_BUTTONUP = 14,
  UIEVENT_RBUTTONDOWN = 15,
  UIEVENT_RBUTTONUP = 16,
  UIEVENT_DBLCLICK = 17,
  UIEVENT_MBUTTONDOWN = 18,
  UIEVENT_MBUTTONUP = 19,
  UIEVENT_CONTEXTMENU = 20,
  UIEVENT_SCROLLWHEEL = 21,
  UIEVENT__MOUSEEND = 22,
  UIEVENT_KILLFOCUS = 23,
  UIEVENT_SETFOCUS = 24,
  UIEVENT_WINDOWSIZE = 25,
  UIEVENT_SETCURSOR = 26,
  UIEVENT_TIMER = 27,
  UIEVENT__LAST = 28,
};

// Low word of a wheel event's wParam.
enum : WPARAM { SB_LINEUP = 0, SB_LINEDOWN = 1 };

// Control flags (CControlUI::GetControlFlags).
enum : UINT {
  UIFLAG_TABSTOP = 0x00000001,
  UIFLAG_SETCURSOR = 0x00000002,
  UIFLAG_WANTRETURN = 0x00000004,
};

// FindControl flags.
enum : UINT {
  UIFIND_ALL = 0x00000000,
  UIFIND_VISIBLE = 0x00000001,
  UIFIND_ENABLED = 0x00000002,
  UIFIND_HITTEST = 0x00000004,
  UIFIND_TOP_FIRST = 0x00000008,
  UIFIND_ME_FIRST = 0x80000000,
};

// Key state bits of an event (TEventUI::wKeyState).
enum : WORD { UIKEY_SHIFT = 0x04, UIKEY_CONTROL = 0x08, UIKEY_LBUTTON = 0x01, UIKEY_RBUTTON = 0x02 };

struct TEventUI {
  int Type = 0;
  CControlUI* pSender = nullptr;
  DWORD dwTimestamp = 0;
  POINT ptMouse;
  char16_t chKey = 0;
  WORD wKeyState = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

// A notification sent to a window ("click", "selectchanged", ...).
struct TNotifyUI {
  base::string16 sType;
  base::string16 sVirtualWnd;
  CControlUI* pSender = nullptr;
  DWORD dwTimestamp = 0;
  POINT ptMouse;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

class INotifyUI {
 public:
  virtual ~INotifyUI() = default;
  virtual void Notify(TNotifyUI& msg) = 0;
};

// Sees every message of its window before the controls do.
class IMessageFilterUI {
 public:
  virtual ~IMessageFilterUI() = default;
  virtual LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) = 0;
};

// Makes the controls of class names the library does not know.
class IDialogBuilderCallback {
 public:
  virtual ~IDialogBuilderCallback() = default;
  virtual CControlUI* CreateControl(const base::string16& pstrClass) = 0;
};

// Gives the text of a control by id (for language switching).
class IQueryControlText {
 public:
  virtual ~IQueryControlText() = default;
  virtual base::string16 QueryControlText(const base::string16& lpstrId,
                                          const base::string16& lpstrType) = 0;
};

}  // namespace uibase

#endif  // UIBASE_UI_EVENT_H_
