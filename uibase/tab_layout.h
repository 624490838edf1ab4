#ifndef UIBASE_TAB_LAYOUT_H_
#define UIBASE_TAB_LAYOUT_H_

#include "uibase/container.h"

namespace uibase {

// Shows one child at a time over its whole client area.
class CTabLayoutUI : public CContainerUI {
 public:
  const char16_t* GetClass() const override;
  void* GetInterface(const base::string16& name) override;
  bool Add(CControlUI* control) override;
  bool AddAt(CControlUI* control, int index) override;
  bool Remove(CControlUI* control, bool doNotDestroy = false) override;
  void RemoveAll() override;
  int GetCurSel() const { return m_iCurSel; }
  // Shows child |index|; sends "tabselect" (wParam new, lParam old).
  virtual bool SelectItem(int index, bool trigger_event = true);
  bool SelectItem(CControlUI* control);
  void SetPos(RECT rc, bool bNeedInvalidate = true) override;
  bool SetAttribute(const base::string16& name, const base::string16& value) override;

 protected:
  int m_iCurSel = -1;
  int m_iPendingSel = -1;  // "selectedid" of a child not added yet
};

// A grid of cells of one size ("itemsize") or a number of columns.
class CTileLayoutUI : public CContainerUI {
 public:
  const char16_t* GetClass() const override;
  void* GetInterface(const base::string16& name) override;
  void SetPos(RECT rc, bool bNeedInvalidate = true) override;
  bool SetAttribute(const base::string16& name, const base::string16& value) override;
  SIZE GetItemSize() const;
  void SetItemSize(SIZE size);
  int GetColumns() const { return m_nColumns; }
  void SetColumns(int columns);

 protected:
  void VisibleRange(const RECT& rc, int* first, int* last) const override;
  SIZE m_szItem;
  int m_nColumns = 0;
  int m_nColumnsUsed = 1;
  int m_nRowHeight = 0;
  int m_nTop = 0;
  bool m_bUniform = true;
};

}  // namespace uibase

#endif  // UIBASE_TAB_LAYOUT_H_
