#ifndef VESTERLY_DUI_KUIMULSTATUSTREE_H_
#define VESTERLY_DUI_KUIMULSTATUSTREE_H_

#include <memory>

#include "base/strings/string16.h"
#include "uibase/tree_view_wnd.h"

namespace uibase {
class CImageList;
}

using uibase::HTREEITEM;

// Messages the tree sends to its parent window; wParam is a new
// TreeItemNotify that the receiver deletes.
inline constexpr uibase::UINT kTreeItemTickedMessage = uibase::WM_USER + 103;
inline constexpr uibase::UINT kTreeItemClickedMessage = uibase::WM_USER + 104;

struct TreeItemNotify {
  base::string16 treeName;
  HTREEITEM item = nullptr;
  int state = 0;  // the new check state of a tick; 0 for a label click
};

// A tree window with three-state check boxes: 0 no box, 1 not ticked,
// 2 partly ticked, 3 ticked. A tick spreads to the subtree and settles the
// ancestors (ticked when all their boxed children are, not ticked when none
// is, partly ticked otherwise). The parent hears of ticks and label clicks
// made with the mouse.
class KUIMulStatusTree : public uibase::CTreeViewWnd {
 public:
  enum CheckState { kNoBox = 0, kUnticked = 1, kPartly = 2, kTicked = 3 };

  KUIMulStatusTree();
  ~KUIMulStatusTree() override;

  void SetTreeName(const base::string16& name) { treeName_ = name; }
  base::string16 GetTreeName() const { return treeName_; }
  void SetCheckBoxesOn(bool on) { checkBoxesOn_ = on; }
  bool GetCheckBoxesOn() const { return checkBoxesOn_; }

  // A new unticked item; its parents are settled again.
  HTREEITEM InsertItem(const base::string16& text, int image, int selectedImage,
                       HTREEITEM parent, HTREEITEM insertAfter);
  HTREEITEM InsertCheckItem(const base::string16& text, HTREEITEM parent,
                            HTREEITEM insertAfter, int state);
  bool GetCheckState(HTREEITEM item, int* state) const;
  // Sets the state; a non-zero state spreads down and up.
  bool SetCheckState(HTREEITEM item, int state);
  // The topmost ticked nodes, entering only partly ticked ones.
  HTREEITEM FindFirstTicked(HTREEITEM start) const;
  HTREEITEM FindNextTicked(HTREEITEM item) const;
  // Loads the check pictures (nothing shows without the resource module).
  void InitStateImages();

 protected:
  uibase::LRESULT HandleMessage(uibase::UINT msg, uibase::WPARAM wparam,
                                uibase::LPARAM lparam) override;

 private:
  void PropagateToChildren(HTREEITEM item, int state);
  void PropagateToParents(HTREEITEM item, int state);
  HTREEITEM NextAfterSubtree(HTREEITEM item) const;
  HTREEITEM WalkTicked(HTREEITEM item) const;
  bool OnLeftButton(uibase::LPARAM lparam, bool doubleClick);
  void ToggleCaret();
  void Send(uibase::UINT message, HTREEITEM item, int state);

  const char16_t* bitmapName_ = u"IDB_FOLDER_CHECKFLAG_BMP";
  uibase::UINT lastHitFlags_ = 0;
  std::unique_ptr<uibase::CImageList> stateImages_;
  base::string16 treeName_;
  bool checkBoxesOn_ = true;
};

// The result page's tree windows.
template <typename T>
class KUITraversableTreeCtrl : public T {};

#endif  // VESTERLY_DUI_KUIMULSTATUSTREE_H_
