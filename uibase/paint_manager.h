#ifndef UIBASE_PAINT_MANAGER_H_
#define UIBASE_PAINT_MANAGER_H_

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/strings/string16.h"
#include "uibase/render_engine.h"
#include "uibase/ui_event.h"
#include "uibase/window_system.h"

namespace uibase {

class CControlUI;
class ToolTipWindow;

// Where layouts and pictures are read from (SetResourceType).
enum { UILIB_FILE = 1, UILIB_ZIP = 2, UILIB_RESOURCE = 3, UILIB_ZIPRESOURCE = 4 };

// The control tree of one window: layout, painting, input routing to
// controls, focus, per-control timers, notifications, fonts, default
// attributes and the window's own attributes (size, caption, ...).
class CPaintManagerUI {
 public:
  CPaintManagerUI();
  ~CPaintManagerUI();
  CPaintManagerUI(const CPaintManagerUI&) = delete;
  CPaintManagerUI& operator=(const CPaintManagerUI&) = delete;

  // Skin resources, process-wide.
  static void SetInstance(void* instance);
  static void* GetInstance();
  static void SetResourceType(int type);
  static int GetResourceType();
  // The program's folder, ending with '/'.
  static std::string GetInstancePath();
  static void SetInstancePath(const std::string& path);
  static void SetResourcePath(const std::string& path);
  static std::string GetResourcePath();
  // The skin archive held in memory (not copied; it must stay valid).
  static bool SetResourceZip(const void* data, unsigned size, const char* password = nullptr);
  // Offers a message of the loop to the paint manager of its window (and
  // its message filters); true when consumed.
  static bool TranslateMessage(const MSG* msg);
  // Releases what the library allocated for a message (a menu item's name).
  static void FreeMemory(WPARAM wparam);
  static void FreeMemory(void* memory);

  // The paint manager of a window, or null.
  static CPaintManagerUI* FromWindow(HWND hwnd);

  void Init(HWND hwnd, const base::string16& name = base::string16());
  HWND GetPaintWindow() const { return m_hWndPaint; }
  base::string16 GetName() const { return m_sName; }

  // DPI.
  double GetDpiScale() const { return m_scale; }
  void SetDpiScale(double scale);
  int Scale(int v) const;
  RECT Scale(const RECT& r) const;
  SIZE Scale(const SIZE& s) const;

  // Window attributes (layout units).
  SIZE GetInitSize() const { return Scale(m_szInitWindowSize); }
  void SetInitSize(int cx, int cy);
  RECT GetCaptionRect() const { return Scale(m_rcCaption); }
  void SetCaptionRect(const RECT& rc) { m_rcCaption = rc; }
  RECT GetSizeBox() const { return Scale(m_rcSizeBox); }
  void SetSizeBox(const RECT& rc) { m_rcSizeBox = rc; }
  SIZE GetMinInfo() const { return Scale(m_szMinWindow); }
  void SetMinInfo(int cx, int cy) { m_szMinWindow = SIZE{cx, cy}; }
  SIZE GetMaxInfo() const { return Scale(m_szMaxWindow); }
  void SetMaxInfo(int cx, int cy) { m_szMaxWindow = SIZE{cx, cy}; }
  SIZE GetRoundCorner() const { return Scale(m_szRoundCorner); }
  void SetRoundCorner(int cx, int cy) { m_szRoundCorner = SIZE{cx, cy}; }
  void SetWindowAttribute(const base::string16& name, const base::string16& value);

  // Fonts: ids from layouts; sizes in layout units.
  void AddFont(int id, const base::string16& name, int size, bool bold, bool underline,
               bool italic, bool is_default = false);
  TFontInfo GetFontInfo(int id) const;
  int GetDefaultFont() const { return m_defaultFont; }
  DWORD GetDefaultFontColor() const { return m_dwDefaultFontColor; }
  void SetDefaultFontColor(DWORD c) { m_dwDefaultFontColor = c; }
  DWORD GetDefaultDisabledColor() const { return m_dwDefaultDisabledColor; }
  void SetDefaultDisabledColor(DWORD c) { m_dwDefaultDisabledColor = c; }

  // Default attribute lists by class name ("Button" or "ButtonUI").
  void AddDefaultAttributeList(const base::string16& control, const base::string16& list);
  base::string16 GetDefaultAttributeList(const base::string16& control) const;

  // The tree.
  bool AttachDialog(CControlUI* root);
  CControlUI* GetRoot() const { return m_pRoot; }
  bool InitControls(CControlUI* control, CControlUI* parent = nullptr);
  void ReapObjects(CControlUI* control);
  CControlUI* FindControl(POINT pt) const;
  CControlUI* FindControl(const base::string16& name) const;
  CControlUI* FindSubControlByPoint(CControlUI* parent, POINT pt) const;
  CControlUI* FindSubControlByName(CControlUI* parent, const base::string16& name) const;
  CControlUI* FindSubControlByClass(CControlUI* parent, const base::string16& cls, int index = 0);
  std::vector<CControlUI*> FindSubControlsByClass(CControlUI* parent, const base::string16& cls);

  // Layout and painting.
  void NeedUpdate() { m_bUpdateNeeded = true; }
  void Invalidate(const RECT& rc);
  void Invalidate();
  bool IsUpdateNeeded() const { return m_bUpdateNeeded; }
  void UpdateLayout();
  void Paint(HDC hdc, const RECT& rcPaint);

  // Focus.
  CControlUI* GetFocus() const { return m_pFocus; }
  void SetFocus(CControlUI* control);
  bool SetNextTabControl(bool forward = true);
  CControlUI* GetHover() const { return m_pEventHover; }
  // A control that goes (or hides) loses focus, hover and capture here.
  void ForgetControl(CControlUI* control);

  // Timers per control.
  bool SetTimer(CControlUI* control, UINT id, UINT elapse_ms);
  bool KillTimer(CControlUI* control, UINT id);
  void KillTimer(CControlUI* control);
  void RemoveAllTimers();
  bool HasTimer(CControlUI* control, UINT id) const;

  // Notifications.
  void SendNotify(CControlUI* control, const base::string16& type, WPARAM wParam = 0,
                  LPARAM lParam = 0, bool async = false);
  void SendNotify(TNotifyUI& msg, bool async = false);
  bool AddNotifier(INotifyUI* notifier);
  bool RemoveNotifier(INotifyUI* notifier);
  bool AddMessageFilter(IMessageFilterUI* filter);
  bool RemoveMessageFilter(IMessageFilterUI* filter);
  // Options of a group register here (COptionUI), so that selecting one
  // need not search the tree for the others. The list may hold options that
  // are not (or no longer) in the tree.
  void AddOptionGroup(const base::string16& group, CControlUI* option);
  void RemoveOptionGroup(const base::string16& group, CControlUI* option);
  std::vector<CControlUI*> GetOptionGroup(const base::string16& group) const;

  // Deletes |control| once the current event has been handled.
  void AddDelayedCleanup(CControlUI* control);
  bool IsDispatching() const { return m_nDispatchDepth > 0; }

  // Message handling: PreMessageHandler runs the filters (and is what
  // TranslateMessage calls); MessageHandler routes input to controls.
  bool PreMessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);
  bool MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);

  POINT GetMousePos() const { return m_ptLastMousePos; }
  bool IsCaptured() const { return m_pEventClick != nullptr; }

 private:
  struct TimerInfo {
    CControlUI* control;
    UINT local_id;
    UINT_PTR win_id;
  };
  void DispatchEvent(CControlUI* control, TEventUI& event);
  void FlushDelayedCleanup();
  void UpdateHover(POINT pt, DWORD time);
  void ClearHover(DWORD time);
  void ShowToolTip();
  void HideToolTip();

  HWND m_hWndPaint = nullptr;
  base::string16 m_sName;
  double m_scale = 1.0;
  CControlUI* m_pRoot = nullptr;
  CControlUI* m_pFocus = nullptr;
  CControlUI* m_pEventHover = nullptr;
  CControlUI* m_pEventClick = nullptr;
  CControlUI* m_pEventKey = nullptr;
  POINT m_ptLastMousePos{-1, -1};
  bool m_bPointerInside = false;
  bool m_bUpdateNeeded = true;
  bool m_bFirstLayout = true;
  int m_nDispatchDepth = 0;
  SIZE m_szInitWindowSize{400, 300};
  RECT m_rcCaption;
  RECT m_rcSizeBox;
  SIZE m_szMinWindow;
  SIZE m_szMaxWindow;
  SIZE m_szRoundCorner;
  std::map<int, TFontInfo> m_fonts;
  int m_defaultFont = -1;
  DWORD m_dwDefaultFontColor = 0xFF1F2329;
  DWORD m_dwDefaultDisabledColor = 0xFFA0A4AA;
  std::map<base::string16, base::string16> m_defaultAttrs;
  std::vector<TimerInfo> m_timers;
  UINT_PTR m_nextTimerId = 0x1000;
  std::vector<INotifyUI*> m_notifiers;
  std::vector<IMessageFilterUI*> m_filters;
  std::vector<CControlUI*> m_delayedCleanup;
  std::map<base::string16, std::vector<CControlUI*>> m_optionGroups;
  std::unique_ptr<ToolTipWindow> m_toolTip;
  CControlUI* m_pToolTipControl = nullptr;
  std::shared_ptr<bool> m_alive;
};

}  // namespace uibase

#endif  // UIBASE_PAINT_MANAGER_H_
