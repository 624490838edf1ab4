#ifndef UIBASE_CONTAINER_H_
#define UIBASE_CONTAINER_H_

#include <vector>

#include "uibase/control.h"

namespace uibase {

// A control holding others: the plain container places every child over its
// whole client area (or at its float position); the layouts derive from it.
// Scrolls its content when scroll bars are enabled ("vscrollbar",
// "hscrollbar"); the wheel and a dragged thumb move it.
class CContainerUI : public CControlUI {
 public:
  CContainerUI();
  ~CContainerUI() override;

  const char16_t* GetClass() const override;
  void* GetInterface(const base::string16& name) override;

  virtual CControlUI* GetItemAt(int index) const;
  virtual int GetItemIndex(CControlUI* control) const;
  virtual bool SetItemIndex(CControlUI* control, int index);
  virtual int GetCount() const { return static_cast<int>(m_items.size()); }
  virtual bool Add(CControlUI* control);
  virtual bool AddAt(CControlUI* control, int index);
  virtual bool Remove(CControlUI* control, bool doNotDestroy = false);
  virtual bool RemoveAt(int index, bool doNotDestroy = false);
  virtual void RemoveAll();
  void SetAutoDestroy(bool auto_destroy) { m_bAutoDestroy = auto_destroy; }

  RECT GetInset() const;
  void SetInset(RECT rc);
  int GetChildPadding() const;
  void SetChildPadding(int padding);
  // Client area: the rectangle less inset, border and visible scroll bars.
  RECT GetClientPos() const;

  void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true) override;
  void SetVisible(bool visible = true) override;
  void SetInternVisible(bool visible = true) override;
  void SetEnabled(bool enabled = true) override;
  void SetPos(RECT rc, bool bNeedInvalidate = true) override;
  void Move(SIZE offset, bool bNeedInvalidate = true) override;
  void DoEvent(TEventUI& event) override;
  void DoPaint(HDC hdc, const RECT& rcPaint) override;
  bool SetAttribute(const base::string16& name, const base::string16& value) override;
  CControlUI* FindControl(FINDCONTROLPROC proc, void* data, UINT flags) override;

  // Scrolling (device pixels).
  void EnableScrollBar(bool vertical = true, bool horizontal = false);
  bool IsVScrollEnabled() const { return m_bVScrollEnabled; }
  virtual SIZE GetScrollPos() const { return m_szScrollPos; }
  virtual SIZE GetScrollRange() const { return m_szScrollRange; }
  virtual void SetScrollPos(SIZE pos);
  virtual void LineUp();
  virtual void LineDown();
  virtual void PageUp();
  virtual void PageDown();
  virtual void HomeUp();
  virtual void EndDown();
  void SetScrollStep(int step) { m_nScrollStep = step; }
  bool IsVScrollVisible() const { return m_szScrollRange.cy > 0; }
  // Scrolls so that the child is fully inside the client area.
  void EnsureVisible(CControlUI* control);

 protected:
  // Lays out float children (their "pos" relative to the client area).
  void SetFloatPos(CControlUI* child, const RECT& client);
  // Sets the scroll ranges from the content size (client size excluded).
  void ProcessScrollBar(RECT rc, int cxRequired, int cyRequired);
  // The range of children that can meet |rc| (all of them unless the
  // layout keeps its children ordered along an axis).
  virtual void VisibleRange(const RECT& rc, int* first, int* last) const;
  // False for layouts whose children never float (painting skips the search).
  virtual bool MayHaveFloatChildren() const { return true; }
  RECT VScrollBarRect() const;
  RECT VScrollThumbRect() const;
  void PaintScrollBar(HDC hdc);

  std::vector<CControlUI*> m_items;
  RECT m_rcInset;
  int m_iChildPadding = 0;
  bool m_bAutoDestroy = true;
  bool m_bAnyFloat = true;  // a float child was seen by the last layout pass

  bool m_bVScrollEnabled = false;
  bool m_bHScrollEnabled = false;
  bool m_bScrollDrag = false;
  int m_nScrollDragOffset = 0;
  int m_nScrollStep = 0;
  SIZE m_szScrollPos;
  SIZE m_szScrollRange;
};

}  // namespace uibase

#endif  // UIBASE_CONTAINER_H_
