#ifndef UIBASE_WINDOW_IMPL_BASE_H_
#define UIBASE_WINDOW_IMPL_BASE_H_

#include <map>
#include <string>

#include "uibase/control.h"
#include "uibase/paint_manager.h"
#include "uibase/ui_event.h"
#include "uibase/window_wnd.h"

namespace uibase {

// Routes notifications: to a registered page ("virtual window") when the
// notification names one, else to LoopDispatch.
class CNotifyPump {
 public:
  virtual ~CNotifyPump() = default;
  bool AddVirtualWnd(const base::string16& name, CNotifyPump* pump);
  bool RemoveVirtualWnd(const base::string16& name);
  void NotifyPump(TNotifyUI& msg);

 protected:
  virtual bool LoopDispatch(TNotifyUI&) { return false; }

 private:
  std::map<base::string16, CNotifyPump*> m_virtualWnds;
};

// Skin type of a window (where its layout comes from).
enum UILIB_RESOURCETYPE { UILIB_RES_FILE = 1, UILIB_RES_ZIP = 2, UILIB_RES_RESOURCE = 3,
                          UILIB_RES_ZIPRESOURCE = 4 };

// A window built from a layout of the skin: on creation it builds
// GetSkinFile() (asking CreateControl for classes the library does not
// know), sizes itself to the layout's "size", calls InitWindow, and from then
// on hands controls' notifications to Notify (whose default sends "click" to
// OnClick), Enter and Escape to ResponseDefaultKeyEvent, and messages it does
// not handle to HandleCustomMessage. The layout's caption area drags the
// window, its size box resizes it, and a double click on the caption
// maximises or restores (when the style has WS_MAXIMIZEBOX).
class WindowImplBase : public CWindowWnd,
                       public CNotifyPump,
                       public INotifyUI,
                       public IMessageFilterUI,
                       public IDialogBuilderCallback,
                       public IQueryControlText {
 public:
  WindowImplBase();
  ~WindowImplBase() override;

  virtual void InitWindow() {}
  void OnFinalMessage(HWND hwnd) override;
  void Notify(TNotifyUI& msg) override;
  CPaintManagerUI* GetPaintManager() { return &m_PaintManager; }

 protected:
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  virtual void InitResource() {}
  virtual void OnClick(TNotifyUI& msg);
  // True when a press on |control| inside the caption drags the window.
  virtual bool IsInStaticControl(CControlUI* control);
  virtual UILIB_RESOURCETYPE GetSkinType() { return UILIB_RES_ZIPRESOURCE; }
  virtual base::string16 GetSkinFile() = 0;
  // A layout written in code, built in place of GetSkinFile() when not
  // empty: for windows that must open without the skin.
  virtual std::string GetLayoutText() { return std::string(); }
  virtual const char16_t* GetManagerName() { return nullptr; }
  // Enter (VK_RETURN) and Escape (VK_ESCAPE); non-zero consumes the key. The
  // default: Enter presses the layout's button marked default="true" unless
  // the focus is on a push button (which takes it itself); Escape presses the
  // one marked cancel="true", and is consumed either way.
  virtual LRESULT ResponseDefaultKeyEvent(WPARAM wParam);
  // Presses the shown, enabled button marked cancel="true" (|cancel|) or
  // default="true"; false when there is none.
  bool PressKeyButton(bool cancel);
  virtual LRESULT OnClose(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
  virtual LRESULT OnDestroy(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
  virtual LRESULT OnNcActivate(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
  virtual LRESULT OnNcCalcSize(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
  virtual LRESULT OnNcPaint(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
  virtual LRESULT OnNcHitTest(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
  virtual LRESULT OnGetMinMaxInfo(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
  virtual LRESULT OnMouseWheel(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
  virtual LRESULT OnMouseHover(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
  virtual LRESULT OnSize(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
  virtual LRESULT OnChar(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
  virtual LRESULT OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
  virtual LRESULT OnCreate(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
  virtual LRESULT OnKeyDown(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
  virtual LRESULT OnKillFocus(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
  virtual LRESULT OnSetFocus(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
  virtual LRESULT OnLButtonDown(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
  virtual LRESULT OnLButtonUp(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
  virtual LRESULT OnMouseMove(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
  virtual LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
  virtual LONG GetStyle();

  // IMessageFilterUI: Enter and Escape.
  LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
  // IDialogBuilderCallback: classes of the window's own (none by default).
  CControlUI* CreateControl(const base::string16& pstrClass) override;
  base::string16 QueryControlText(const base::string16& lpstrId,
                                  const base::string16& lpstrType) override;
  bool LoopDispatch(TNotifyUI& msg) override;

  CPaintManagerUI m_PaintManager;
};

}  // namespace uibase

#endif  // UIBASE_WINDOW_IMPL_BASE_H_
