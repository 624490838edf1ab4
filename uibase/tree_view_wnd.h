#ifndef UIBASE_TREE_VIEW_WND_H_
#define UIBASE_TREE_VIEW_WND_H_

#include <memory>
#include <vector>

#include "base/strings/string16.h"
#include "uibase/window_wnd.h"

namespace uibase {

class CImageList;

struct TreeItem;
using HTREEITEM = TreeItem*;

// Where a point lies on a row (CTreeViewWnd::HitTest).
enum : UINT {
  TVHT_NOWHERE = 0x0001,
  TVHT_ONITEMICON = 0x0002,
  TVHT_ONITEMLABEL = 0x0004,
  TVHT_ONITEMINDENT = 0x0008,
  TVHT_ONITEMBUTTON = 0x0010,
  TVHT_ONITEMRIGHT = 0x0020,
  TVHT_ONITEMSTATEICON = 0x0040,
};

// A tree of text items in a child window of its own, drawn by the library:
// expand buttons, an optional state picture (0 = none) and picture per item,
// a caret item, wheel and key scrolling. Every node keeps how many of its
// children are in each state and how many rows its subtree shows, so state
// and row questions never walk a subtree. Items are only read and changed
// on the UI thread.
class CTreeViewWnd : public CWindowWnd {
 public:
  static constexpr int kStateCount = 16;

  CTreeViewWnd();
  ~CTreeViewWnd() override;

  // A visible child window of |parent| at |rc| (parent client pixels).
  HWND CreateChild(HWND parent, const RECT& rc, DWORD style);

  // Appends under |parent| (null: top level) after |after| (null: last).
  // New items are collapsed, in state 0, without data.
  HTREEITEM InsertItem(const base::string16& text, int image, int selected_image,
                       HTREEITEM parent, HTREEITEM after = nullptr);
  void DeleteAllItems();
  int GetCount() const { return count_; }

  bool SetItemText(HTREEITEM item, const base::string16& text);
  base::string16 GetItemText(HTREEITEM item) const;
  bool SetItemData(HTREEITEM item, LPARAM data);
  LPARAM GetItemData(HTREEITEM item) const;
  int GetItemImage(HTREEITEM item) const;
  // The state picture index (0 .. kStateCount-1); -1 for a null item.
  int GetItemState(HTREEITEM item) const;
  bool SetItemState(HTREEITEM item, int state);
  // How many children of |item| (null: the top level) are in |state|.
  int CountChildrenInState(HTREEITEM item, int state) const;
  int GetChildCount(HTREEITEM item) const;

  HTREEITEM GetRootItem() const;
  HTREEITEM GetChildItem(HTREEITEM item) const;
  HTREEITEM GetNextSiblingItem(HTREEITEM item) const;
  HTREEITEM GetPrevSiblingItem(HTREEITEM item) const;
  HTREEITEM GetParentItem(HTREEITEM item) const;
  int GetDepth(HTREEITEM item) const;

  bool Expand(HTREEITEM item, bool expand);
  bool IsExpanded(HTREEITEM item) const;
  bool SelectItem(HTREEITEM item);
  HTREEITEM GetSelectedItem() const { return caret_; }

  // The item at a client point and where on it the point lies.
  HTREEITEM HitTest(POINT pt, UINT* flags) const;
  // The row rectangle (client pixels) of a shown item; false when hidden.
  bool GetItemRect(HTREEITEM item, RECT* row) const;
  // Parts of a shown row: state picture, picture and label boxes.
  bool GetStateIconRect(HTREEITEM item, RECT* rc) const;
  bool GetLabelRect(HTREEITEM item, RECT* rc) const;

  // Pictures are not owned.
  void SetImageList(const CImageList* images) { images_ = images; }
  void SetStateImageList(const CImageList* images) { state_images_ = images; }
  const CImageList* GetStateImageList() const { return state_images_; }
  void SetItemHeight(int height);
  int GetItemHeight() const { return item_height_; }
  int GetTotalRows() const;
  int GetTopRow() const { return top_row_; }
  void SetTopRow(int row);

 protected:
  const char16_t* GetWindowClassName() const override { return u"SysTreeView32"; }
  LRESULT HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam) override;
  // The tree's own handling of a message (what a subclass falls back to).
  LRESULT DefaultHandling(UINT msg, WPARAM wparam, LPARAM lparam);

 private:
  struct Layout;
  HTREEITEM RowItem(int row) const;
  int RowOf(HTREEITEM item) const;
  bool RowLayout(HTREEITEM item, int row, Layout* out) const;
  bool LayoutOf(HTREEITEM item, Layout* out) const;
  void AddShownRows(HTREEITEM from, int delta);
  void Paint();
  void OnButtonDown(POINT pt, bool dbl);
  void OnKey(WPARAM vk);
  void Redraw();
  int VisibleRows() const;

  std::unique_ptr<TreeItem> root_;
  std::vector<std::unique_ptr<TreeItem>> all_;
  HTREEITEM caret_ = nullptr;
  const CImageList* images_ = nullptr;
  const CImageList* state_images_ = nullptr;
  int item_height_ = 20;
  int top_row_ = 0;
  int count_ = 0;
};

}  // namespace uibase

#endif  // UIBASE_TREE_VIEW_WND_H_
