#ifndef UIBASE_CONTROL_H_
#define UIBASE_CONTROL_H_

#include <functional>
#include <memory>
#include <vector>

#include "base/strings/string16.h"
#include "uibase/render_engine.h"
#include "uibase/ui_event.h"
#include "uibase/window_system.h"

namespace uibase {

class CPaintManagerUI;
class CControlUI;

using FINDCONTROLPROC = CControlUI* (*)(CControlUI*, void*);

// The base of every control: a rectangle in its window (device pixels), a
// name, a text, colours, images and the common attributes. Sizes set through
// the setters or attributes are layout units (96 dpi) and scaled by the
// window's DPI when read. A parent owns its children.
class CControlUI {
 public:
  CControlUI();
  virtual ~CControlUI();
  CControlUI(const CControlUI&) = delete;
  CControlUI& operator=(const CControlUI&) = delete;

  virtual base::string16 GetName() const { return m_sName; }
  virtual void SetName(const base::string16& name) { m_sName = name; }
  virtual const char16_t* GetClass() const;
  // The control when it is of the named kind (class name without "UI"), else null.
  virtual void* GetInterface(const base::string16& name);
  virtual UINT GetControlFlags() const { return 0; }

  virtual bool Activate();
  virtual CPaintManagerUI* GetManager() const { return m_pManager; }
  virtual void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true);
  virtual CControlUI* GetParent() const { return m_pParent; }

  // Text.
  virtual base::string16 GetText() const { return m_sText; }
  virtual void SetText(const base::string16& text);

  // Look.
  DWORD GetBkColor() const { return m_dwBackColor; }
  void SetBkColor(DWORD color);
  DWORD GetBorderColor() const { return m_dwBorderColor; }
  void SetBorderColor(DWORD color);
  void SetFocusBorderColor(DWORD color);
  int GetBorderSize() const;
  void SetBorderSize(int size);
  void SetBorderRound(int radius);
  base::string16 GetBkImage() const;
  void SetBkImage(const base::string16& image);
  bool DrawImage(HDC hdc, const base::string16& image);
  // Font id of the paint manager; -1 takes the parent's (then the default).
  int GetFont() const;
  void SetFont(int font);

  // Position (device pixels, window client coordinates).
  virtual const RECT& GetPos() const { return m_rcItem; }
  // A float control placed here keeps that place relative to its parent
  // through later layouts.
  virtual void SetPos(RECT rc, bool bNeedInvalidate = true);
  // Moves the control and its children by an offset (scrolling).
  virtual void Move(SIZE offset, bool bNeedInvalidate = true);
  // Places a control that is out of sight: its rectangle only; its own
  // layout waits until it shows (painting and hit testing do it then).
  void SetPosPending(const RECT& rc) {
    m_rcItem = rc;
    m_bUpdateNeeded = true;
  }
  int GetWidth() const { return RectWidth(m_rcItem); }
  int GetHeight() const { return RectHeight(m_rcItem); }
  int GetX() const { return m_rcItem.left; }
  int GetY() const { return m_rcItem.top; }
  RECT GetPadding() const;
  void SetPadding(RECT rc);
  SIZE GetFixedXY() const;
  void SetFixedXY(SIZE xy);
  int GetFixedWidth() const;
  void SetFixedWidth(int cx);
  int GetFixedHeight() const;
  void SetFixedHeight(int cy);
  int GetMinWidth() const;
  void SetMinWidth(int cx);
  int GetMaxWidth() const;
  void SetMaxWidth(int cx);
  int GetMinHeight() const;
  void SetMinHeight(int cy);
  int GetMaxHeight() const;
  void SetMaxHeight(int cy);
  // The size the control wants inside |available| (0 = stretch).
  virtual SIZE EstimateSize(SIZE available);

  // Tool tip, cursor, tag, user data.
  base::string16 GetToolTip() const;
  void SetToolTip(const base::string16& text);
  UINT_PTR GetTag() const { return m_pTag; }
  void SetTag(UINT_PTR tag) { m_pTag = tag; }
  base::string16 GetUserData() const;
  void SetUserData(const base::string16& text);

  // State.
  virtual bool IsVisible() const { return m_bVisible && m_bInternVisible; }
  virtual void SetVisible(bool visible = true);
  virtual void SetInternVisible(bool visible = true);
  virtual bool IsEnabled() const { return m_bEnabled; }
  virtual void SetEnabled(bool enabled = true);
  virtual bool IsMouseEnabled() const { return m_bMouseEnabled; }
  virtual void SetMouseEnabled(bool enabled = true);
  virtual bool IsKeyboardEnabled() const { return m_bKeyboardEnabled; }
  virtual void SetKeyboardEnabled(bool enabled = true);
  virtual bool IsFocused() const { return m_bFocused; }
  virtual void SetFocus();
  virtual bool IsFloat() const { return m_bFloat; }
  virtual void SetFloat(bool isFloat = true);
  bool IsContextMenuUsed() const { return m_bMenuUsed; }
  void SetContextMenuUsed(bool used) { m_bMenuUsed = used; }

  virtual CControlUI* FindControl(FINDCONTROLPROC proc, void* data, UINT flags);

  void Invalidate();
  bool IsUpdateNeeded() const { return m_bUpdateNeeded; }
  void NeedUpdate();
  void NeedParentUpdate();

  // Events from the paint manager: listeners of OnEvent first, then DoEvent.
  void Event(TEventUI& event);
  virtual void DoEvent(TEventUI& event);
  // Listeners of the control's notifications (they run before the window's).
  std::vector<std::function<bool(TNotifyUI*)>> OnNotify;
  std::vector<std::function<bool(TEventUI*)>> OnEvent;

  // Attributes from layouts: false (and logged) for an unknown name or bad value.
  virtual bool SetAttribute(const base::string16& name, const base::string16& value);
  // "name=\"value\" name2=\"value2\"" lists.
  bool ApplyAttributeList(const base::string16& list);

  // Painting in window client coordinates.
  virtual void DoPaint(HDC hdc, const RECT& rcPaint);
  virtual void PaintBkColor(HDC hdc);
  virtual void PaintBkImage(HDC hdc);
  virtual void PaintStatusImage(HDC hdc);
  virtual void PaintText(HDC hdc);
  virtual void PaintBorder(HDC hdc);

  virtual void DoInit() {}

  // Scales a layout length by the window's DPI.
  int Scale(int v) const;
  RECT Scale(const RECT& r) const;

 protected:
  friend class CContainerUI;
  void KeepFloatPlace(const RECT& rc);
  struct Extra {
    base::string16 tooltip;
    base::string16 userdata;
    base::string16 bkimage;
    DWORD focus_border_color = 0;
    int border_round = 0;
  };
  Extra& extra();
  const Extra* extra_if() const { return m_extra.get(); }
  bool ReportBadAttribute(const base::string16& name, const base::string16& value);

  CPaintManagerUI* m_pManager = nullptr;
  CControlUI* m_pParent = nullptr;
  base::string16 m_sName;
  base::string16 m_sText;
  RECT m_rcItem;
  RECT m_rcPadding;
  SIZE m_cXY;
  SIZE m_cxyFixed;
  SIZE m_cxyMin;
  SIZE m_cxyMax{9999, 9999};
  UINT_PTR m_pTag = 0;
  DWORD m_dwBackColor = 0;
  DWORD m_dwBorderColor = 0;
  int16_t m_nBorderSize = 0;
  int16_t m_iFont = -1;
  bool m_bVisible = true;
  bool m_bInternVisible = true;
  bool m_bEnabled = true;
  bool m_bMouseEnabled = true;
  bool m_bKeyboardEnabled = true;
  bool m_bFocused = false;
  bool m_bFloat = false;
  // Set while a layout or a scroll places the control: only a place given by
  // the program itself becomes a float control's new offset and size.
  bool m_bPlacedByLayout = false;
  bool m_bUpdateNeeded = true;
  bool m_bMenuUsed = false;
  std::unique_ptr<Extra> m_extra;
};

// Parses "true"/"false".
bool ParseBool(const base::string16& value, bool* out);
// Parses a decimal integer (whole text); false when malformed.
bool ParseInt(const base::string16& value, int* out);

}  // namespace uibase

#endif  // UIBASE_CONTROL_H_
