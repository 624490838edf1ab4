#ifndef UIBASE_LIST_H_
#define UIBASE_LIST_H_

#include <vector>

#include "uibase/button.h"
#include "uibase/vertical_layout.h"

namespace uibase {

class CListUI;

// How the rows of a list look (the list's "item..." attributes).
struct TListInfoUI {
  int nFont = -1;
  UINT uTextStyle = DT_VCENTER | DT_SINGLELINE;
  RECT rcTextPadding{4, 0, 4, 0};
  DWORD dwTextColor = 0;
  DWORD dwBkColor = 0;
  DWORD dwHotTextColor = 0;
  DWORD dwHotBkColor = 0xFFEEF3FB;
  DWORD dwSelectedTextColor = 0;
  DWORD dwSelectedBkColor = 0xFFD6E6FD;
  DWORD dwSelectedHotTextColor = 0;
  DWORD dwDisabledTextColor = 0;
  DWORD dwLineColor = 0;
  bool bShowHtml = false;
  bool bMultiExpandable = false;
  std::vector<RECT> rcColumn;
};

// The column captions above a list.
class CListHeaderUI : public CHorizontalLayoutUI {
 public:
  CListHeaderUI();
  const char16_t* GetClass() const override;
  void* GetInterface(const base::string16& name) override;
  SIZE EstimateSize(SIZE available) override;
};

class CListHeaderItemUI : public CButtonUI {
 public:
  CListHeaderItemUI();
  const char16_t* GetClass() const override;
  void* GetInterface(const base::string16& name) override;
  void PaintBorder(HDC hdc) override;
};

// What list rows share: an index, the owning list, selected and hot states.
class CListItemBase {
 public:
  virtual ~CListItemBase() = default;
  int GetIndex() const { return m_iIndex; }
  void SetIndex(int index) { m_iIndex = index; }
  CListUI* GetOwner() const { return m_pOwner; }
  void SetOwner(CListUI* owner) { m_pOwner = owner; }
  bool IsSelected() const { return m_bSelected; }
  bool IsHot() const { return m_bHot; }
  // Selection through the list (it sends "itemselect" when |trigger|).
  virtual bool Select(bool select = true, bool trigger = true);
  virtual bool SelectMulti(bool select = true);
  void SetSelectedState(bool selected) { m_bSelected = selected; }

 protected:
  void HandleRowEvent(CControlUI* self, TEventUI& event);
  int m_iIndex = -1;
  CListUI* m_pOwner = nullptr;
  bool m_bSelected = false;
  bool m_bHot = false;
};

// A row that holds controls, laid out side by side.
class CListContainerElementUI : public CHorizontalLayoutUI, public CListItemBase {
 public:
  const char16_t* GetClass() const override;
  void* GetInterface(const base::string16& name) override;
  UINT GetControlFlags() const override { return UIFLAG_TABSTOP; }
  void DoEvent(TEventUI& event) override;
  void PaintBkColor(HDC hdc) override;
  bool Select(bool select = true, bool trigger = true) override;
  bool SelectMulti(bool select = true) override;
};

// A row of text, split into the header's columns by '\t' ... or one text.
class CListLabelElementUI : public CLabelUI, public CListItemBase {
 public:
  CListLabelElementUI();
  const char16_t* GetClass() const override;
  void* GetInterface(const base::string16& name) override;
  UINT GetControlFlags() const override { return UIFLAG_TABSTOP; }
  void DoEvent(TEventUI& event) override;
  SIZE EstimateSize(SIZE available) override;
  void PaintBkColor(HDC hdc) override;
  void PaintText(HDC hdc) override;
  bool Select(bool select = true, bool trigger = true) override;
  bool SelectMulti(bool select = true) override;
};

// A list: an optional header and a scrolling body of rows. Rows are added
// by the owner (only as many as it wants to show: long lists add pages as
// the user scrolls); layout, painting and hit testing touch only the rows
// in sight. Single or multiple selection; "itemselect" (wParam new index,
// lParam old), "itemclick" and "itemactivate" (double click) notifications.
class CListUI : public CVerticalLayoutUI {
 public:
  CListUI();
  const char16_t* GetClass() const override;
  void* GetInterface(const base::string16& name) override;
  UINT GetControlFlags() const override { return UIFLAG_TABSTOP; }

  CListHeaderUI* GetHeader() const { return m_pHeader; }
  CVerticalLayoutUI* GetList() const { return m_pList; }
  TListInfoUI* GetListInfo() { return &m_ListInfo; }

  // Rows (the body's children).
  CControlUI* GetItemAt(int index) const override;
  int GetItemIndex(CControlUI* control) const override;
  bool SetItemIndex(CControlUI* control, int index) override;
  int GetCount() const override;
  bool Add(CControlUI* control) override;
  bool AddAt(CControlUI* control, int index) override;
  bool Remove(CControlUI* control, bool doNotDestroy = false) override;
  bool RemoveAt(int index, bool doNotDestroy = false) override;
  void RemoveAll() override;

  int GetCurSel() const { return m_iCurSel; }
  bool SelectItem(int index, bool take_focus = false, bool trigger_event = true);
  bool SelectMultiItem(int index, bool take_focus = false);
  bool UnSelectItem(int index, bool others = false);
  void SelectAllItems();
  void UnSelectAllItems();
  bool IsMultiSelect() const { return m_bMultiSel; }
  void SetMultiSelect(bool multi);
  std::vector<int> GetSelectedItems() const;
  int GetSelectCount() const { return static_cast<int>(m_aSelItems.size()); }
  void EnsureVisible(int index);
  void Scroll(int dx, int dy);

  SIZE GetScrollPos() const override;
  SIZE GetScrollRange() const override;
  void SetScrollPos(SIZE pos) override;
  void LineUp() override;
  void LineDown() override;
  void PageUp() override;
  void PageDown() override;
  void HomeUp() override;
  void EndDown() override;

  void SetPos(RECT rc, bool bNeedInvalidate = true) override;
  void DoEvent(TEventUI& event) override;
  bool SetAttribute(const base::string16& name, const base::string16& value) override;

 protected:
  // A list whose rows live in |body| (owned).
  explicit CListUI(CVerticalLayoutUI* body);

 private:
  void Reindex(int from);
  CListHeaderUI* m_pHeader;
  CVerticalLayoutUI* m_pList;
  TListInfoUI m_ListInfo;
  int m_iCurSel = -1;
  std::vector<int> m_aSelItems;
  bool m_bMultiSel = false;
};

}  // namespace uibase

#endif  // UIBASE_LIST_H_
