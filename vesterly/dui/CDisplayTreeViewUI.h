/*
 * Declares a tree built from list rows, in which structure and display are kept apart. The nodes
 * hold the structure, as parent pointers and child vectors, and the view holds the rows and the
 * settings shared by them. A node calls its view to place or remove rows, and the view calls back
 * into the node to unlink it, so the two classes depend on each other's order of steps. A node can
 * be given children before it has a view; their rows are made once the branch is added.
 */
#ifndef VESTERLY_DUI_CDISPLAYTREEVIEWUI_H_
#define VESTERLY_DUI_CDISPLAYTREEVIEWUI_H_

#include <vector>

#include "uibase/list.h"
#include "uibase/option.h"

namespace ui {

class CDisplayTreeViewUI;

// One row of a CDisplayTreeViewUI: indentation, expand button, optional
// check box and icon, and the text; it keeps its own child nodes, whose rows
// follow its own in the view.
class CDisplayTreeNodeUI : public uibase::CListContainerElementUI {
 public:
  CDisplayTreeNodeUI();
  ~CDisplayTreeNodeUI() override;

  const char16_t* GetClass() const override;
  void* GetInterface(const base::string16& name) override;
  void DoEvent(uibase::TEventUI& event) override;
  bool SetAttribute(const base::string16& name, const base::string16& value) override;
  // A node is added as a child node; other controls join the row.
  bool Add(uibase::CControlUI* control) override;
  // Takes tree nodes only. The index counts child nodes, and one out of range appends.
  bool AddAt(uibase::CControlUI* control, int index) override;
  // Removing a node takes its whole subtree and their rows along.
  bool Remove(uibase::CControlUI* control, bool doNotDestroy = false) override;
  bool Select(bool select = true, bool trigger = true) override;
  bool SelectMulti(bool select = true) override;

  bool AppendChild(CDisplayTreeNodeUI* child);
  bool InsertChild(CDisplayTreeNodeUI* child, int index);
  // Returns false when child is not a direct child of this node.
  bool DetachChild(CDisplayTreeNodeUI* child);
  // Gives -1 while the node has no view.
  int RowIndex() const;
  int IndexInParent() const;
  CDisplayTreeNodeUI* LastDescendant();

  base::string16 GetItemText() const;
  void SetItemText(const base::string16& text);
  bool IsChecked() const;
  void SetChecked(bool checked);
  int GetChildCount() const { return static_cast<int>(children_.size()); }
  CDisplayTreeNodeUI* GetChildAt(int index) const;
  // Returns a copy, so a caller can detach children while looping over it.
  std::vector<CDisplayTreeNodeUI*> GetChildren() const { return children_; }
  CDisplayTreeNodeUI* GetParentNode() const { return parent_; }
  CDisplayTreeViewUI* GetTreeView() const { return treeView_; }
  // Stores the pointer only; handlers and rows come from the view's AddNode or InsertNodeAt.
  void SetTreeView(CDisplayTreeViewUI* view) { treeView_ = view; }
  // Leaves the parent's child vector alone. AppendChild, InsertChild and DetachChild are the calls
  // that change both sides.
  void SetParentNode(CDisplayTreeNodeUI* parent) { parent_ = parent; }
  bool IsExpanded() const { return expanded_; }
  // Records the state without showing or hiding rows, which is the work of ExpandSubtree.
  void SetExpanded(bool expanded) { expanded_ = expanded; }

  void SetFolderButtonVisible(bool visible);
  bool IsFolderButtonVisible() const;
  void SetCheckBoxVisible(bool visible);
  bool IsCheckBoxVisible() const;
  void SetIconLabelVisible(bool visible);
  bool IsIconLabelVisible() const;

  void SetItemTextColor(uibase::DWORD color);
  void SetItemHotTextColor(uibase::DWORD color);
  void SetSelItemTextColor(uibase::DWORD color);
  void SetSelItemHotTextColor(uibase::DWORD color);

  uibase::CLabelUI* GetDottedLine() const { return dottedLine_; }
  uibase::CCheckBoxUI* GetFolderButton() const { return folderButton_; }
  uibase::CCheckBoxUI* GetCheckBox() const { return checkBox_; }
  uibase::COptionUI* GetItemButton() const { return itemButton_; }
  // Whether the view has subscribed to this node's notifications.
  bool subscribed = false;

 private:
  void Adopt(CDisplayTreeNodeUI* child);
  uibase::DWORD DisabledColor() const;

  // The view's handlers set this to the opposite of the folder button's check.
  bool expanded_ = true;
  uibase::DWORD itemTextColor_ = 0;
  uibase::DWORD itemHotTextColor_ = 0;
  uibase::DWORD selItemTextColor_ = 0;
  // Zero means not set, and itemHotTextColor_ is used in its place.
  uibase::DWORD selItemHotTextColor_ = 0;
  // Null until the node, or the parent it is added to, belongs to a view.
  CDisplayTreeViewUI* treeView_ = nullptr;
  // Holds the five controls below. The view's handlers climb from a button through this layout to
  // the node, so putting another layer in between would break them.
  uibase::CHorizontalLayoutUI* row_;
  uibase::CLabelUI* dottedLine_;
  uibase::CCheckBoxUI* folderButton_;
  uibase::CCheckBoxUI* checkBox_;
  uibase::CLabelUI* iconLabel_;
  uibase::COptionUI* itemButton_;
  CDisplayTreeNodeUI* parent_ = nullptr;
  // Kept in display order. These are plain pointers, and the defaulted destructor deletes none of
  // them.
  std::vector<CDisplayTreeNodeUI*> children_;
};

// A tree drawn by the library: every node is a list row, in depth-first
// order; rows of closed branches are hidden. Ticking a node ticks its
// subtree.
class CDisplayTreeViewUI : public uibase::CListUI, public uibase::INotifyUI {
 public:
  CDisplayTreeViewUI();
  ~CDisplayTreeViewUI() override;

  const char16_t* GetClass() const override;
  void* GetInterface(const base::string16& name) override;
  bool SetAttribute(const base::string16& name, const base::string16& value) override;
  // Removes the node's subtree together with its row.
  bool RemoveAt(int index, bool doNotDestroy = false) override;
  // Left empty because the view listens through the handlers it adds to each node's OnNotify.
  void Notify(uibase::TNotifyUI&) override {}

  virtual bool AddNode(CDisplayTreeNodeUI* node);
  virtual bool InsertNodeBefore(CDisplayTreeNodeUI* node, CDisplayTreeNodeUI* reference);
  // The row index after the rows inserted, or -1.
  virtual int InsertNodeAt(CDisplayTreeNodeUI* node, int index);
  virtual bool RemoveNode(CDisplayTreeNodeUI* node);
  virtual bool OnNodeCheckChanged(uibase::TNotifyUI* msg);
  virtual bool OnNodeFolderChanged(uibase::TNotifyUI* msg);
  virtual bool OnNodeDoubleClick(uibase::TNotifyUI* msg);
  // A null node means all rows; otherwise only the descendants of node change. ExpandSubtree reads
  // its argument the same way.
  virtual bool CheckSubtree(bool ticked, CDisplayTreeNodeUI* node);
  virtual bool ExpandSubtree(bool expanded, CDisplayTreeNodeUI* node);
  virtual void SetFolderButtonsVisible(bool visible);
  virtual bool GetFolderButtonsVisible() const { return showFolderButtons_; }
  virtual void SetCheckBoxesVisible(bool visible);
  virtual bool GetCheckBoxesVisible() const { return showCheckBoxes_; }
  virtual void SetIconLabelsVisible(bool visible);
  virtual bool GetIconLabelsVisible() const { return showIconLabels_; }
  virtual void SetNodeMinWidth(int width);
  virtual int GetNodeMinWidth() const { return nodeMinWidth_; }
  virtual void SetNodeTextColor(uibase::DWORD color);
  virtual void SetNodeHotTextColor(uibase::DWORD color);
  virtual void SetNodeSelectedTextColor(uibase::DWORD color);
  virtual void SetNodeSelectedHotTextColor(uibase::DWORD color);

 private:
  void Prepare(CDisplayTreeNodeUI* node);
  // Calls f for the list items that are tree nodes and skips others. As the loop goes by index, f
  // must not add or remove rows.
  template <typename F>
  void ForEachRow(F f) {
    for (int i = 0; i < GetCount(); ++i)
      if (auto* n = static_cast<CDisplayTreeNodeUI*>(GetItemAt(i)->GetInterface(u"TreeNode")))
        f(n);
  }

  // Zero means that rows added later get no minimum width from the view.
  int nodeMinWidth_ = 0;
  // Prepare copies these three flags to each node it takes in, and their setters update the rows
  // already there.
  bool showFolderButtons_ = true;
  bool showCheckBoxes_ = false;
  bool showIconLabels_ = false;
};

}  // namespace ui

#endif  // VESTERLY_DUI_CDISPLAYTREEVIEWUI_H_
