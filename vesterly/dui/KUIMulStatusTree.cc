/*
 * Keeps the check states of a tree consistent and lets callers walk the ticked parts. Ticks arrive
 * by mouse through OnLeftButton, by the space key through ToggleCaret, or from code through
 * SetCheckState, and all three end in SetCheckState, which stores the state and then spreads it
 * down and up. The walk in WalkTicked relies on that result: it enters a node's children only if
 * the node is partly ticked, so ancestors must be settled before FindFirstTicked and
 * FindNextTicked are used.
 */
#include "dui/KUIMulStatusTree.h"

#include <cairo.h>

#include <vector>

#include "platform/graphics/module_bitmap.h"
#include "platform/module_resource.h"
#include "uibase/image_list.h"

using namespace uibase;

KUIMulStatusTree::KUIMulStatusTree() = default;
KUIMulStatusTree::~KUIMulStatusTree() = default;

void KUIMulStatusTree::InitStateImages() {
  stateImages_ = std::make_unique<CImageList>(16, 16);
  if (base::NativeLibrary module = plat::LoadModule(u"Resource.dll")) {
    if (cairo_surface_t* strip = plat::LoadModuleBitmap(module, bitmapName_)) {
      stateImages_->Add(strip, 0xFF00FF);
      cairo_surface_destroy(strip);
    }
    plat::FreeModule(module);
  }
  SetStateImageList(stateImages_.get());
}

HTREEITEM KUIMulStatusTree::InsertItem(const base::string16& text, int image, int selectedImage,
                                       HTREEITEM parent, HTREEITEM insertAfter) {
  HTREEITEM item = CTreeViewWnd::InsertItem(text, image, selectedImage, parent, insertAfter);
  // A new box can change its ancestors: under a ticked parent with two ticked children there are
  // now three boxes and one unticked, so the parent becomes partly ticked.
  if (item && CTreeViewWnd::SetItemState(item, kUnticked)) {
    PropagateToChildren(item, kUnticked);
    PropagateToParents(item, kUnticked);
  }
  return item;
}

HTREEITEM KUIMulStatusTree::InsertCheckItem(const base::string16& text, HTREEITEM parent,
                                            HTREEITEM insertAfter, int state) {
  HTREEITEM item = CTreeViewWnd::InsertItem(text, -1, -1, parent, insertAfter);
  // An item without a box is left out of the boxed count its parent is settled by, so there is
  // nothing to spread.
  if (item && CTreeViewWnd::SetItemState(item, state) && state != kNoBox) {
    PropagateToChildren(item, state);
    PropagateToParents(item, state);
  }
  return item;
}

bool KUIMulStatusTree::GetCheckState(HTREEITEM item, int* state) const {
  // A negative state means failure; the caller's variable is then left unchanged.
  const int s = GetItemState(item);
  if (s < 0)
    return false;
  *state = s;
  return true;
}

bool KUIMulStatusTree::SetCheckState(HTREEITEM item, int state) {
  if (!CTreeViewWnd::SetItemState(item, state))
    return false;
  if (state != kNoBox) {
    PropagateToChildren(item, state);
    PropagateToParents(item, state);
  }
  return true;
}

void KUIMulStatusTree::PropagateToChildren(HTREEITEM item, int state) {
  // Every boxed descendant takes the state; items without a box keep none.
  std::vector<HTREEITEM> pending;
  // An explicit stack replaces recursion, so a deep tree does not use up the call stack.
  for (HTREEITEM c = GetChildItem(item); c; c = GetNextSiblingItem(c))
    pending.push_back(c);
  while (!pending.empty()) {
    HTREEITEM n = pending.back();
    pending.pop_back();
    if (GetItemState(n) != kNoBox)
      CTreeViewWnd::SetItemState(n, state);
    // Children are visited even below an item without a box, since they may have boxes themselves.
    for (HTREEITEM c = GetChildItem(n); c; c = GetNextSiblingItem(c))
      pending.push_back(c);
  }
}

void KUIMulStatusTree::PropagateToParents(HTREEITEM item, int state) {
  // Each node counts its children per state, so a level is settled without
  // looking at the brothers one by one.
  for (HTREEITEM parent = GetParentItem(item); parent; parent = GetParentItem(parent)) {
    // With five children, one of them without a box, boxed is 4; if three are ticked after a tick,
    // 3 differs from 4 and the parent is partly ticked.
    const int boxed = GetChildCount(parent) - CountChildrenInState(parent, kNoBox);
    if (CountChildrenInState(parent, state) != boxed) {
      // Once one level is mixed, every boxed ancestor above it is partly ticked too, so no further
      // counting is needed.
      for (HTREEITEM a = parent; a; a = GetParentItem(a))
        if (GetItemState(a) != kNoBox)
          CTreeViewWnd::SetItemState(a, kPartly);
      return;
    }
    if (GetItemState(parent) != kNoBox)
      CTreeViewWnd::SetItemState(parent, state);
  }
}

HTREEITEM KUIMulStatusTree::NextAfterSubtree(HTREEITEM item) const {
  // Climbs until a node has a following sibling; null means the item's subtree was the last in the
  // tree.
  for (HTREEITEM n = item; n; n = GetParentItem(n))
    if (HTREEITEM next = GetNextSiblingItem(n))
      return next;
  return nullptr;
}

HTREEITEM KUIMulStatusTree::WalkTicked(HTREEITEM item) const {
  // Take a partly ticked A with children B (ticked) and C (unticked), followed by a ticked D. The
  // first search enters A and returns B; the next one starts at C, skips it and returns D. A
  // ticked node stands for its whole subtree, which is not entered.
  while (item) {
    const int state = GetItemState(item);
    if (state == kPartly && GetChildItem(item))
      item = GetChildItem(item);
    else if (state == kTicked)
      return item;
    else
      item = NextAfterSubtree(item);
  }
  return nullptr;
}

HTREEITEM KUIMulStatusTree::FindFirstTicked(HTREEITEM start) const {
  // The start only sets where the walk begins: it goes on past that item's subtree to the items
  // after it.
  return WalkTicked(start ? start : GetRootItem());
}

HTREEITEM KUIMulStatusTree::FindNextTicked(HTREEITEM item) const {
  return WalkTicked(NextAfterSubtree(item));
}

void KUIMulStatusTree::Send(UINT message, HTREEITEM item, int state) {
  // Looked up before the allocation, because without a receiver nobody would delete the
  // notification.
  HWND parent = GetParent(m_hWnd);
  if (!parent)
    return;
  auto* notify = new TreeItemNotify{treeName_, item, state};
  uibase::SendMessage(parent, message, reinterpret_cast<WPARAM>(notify), 0);
}

// Returns true when the click is used up, which makes HandleMessage skip the default handling; a
// label click is reported but still handled by default.
bool KUIMulStatusTree::OnLeftButton(LPARAM lparam, bool doubleClick) {
  UINT flags = 0;
  HTREEITEM item = HitTest(POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)}, &flags);
  lastHitFlags_ = flags;
  if (item && (flags & TVHT_ONITEMSTATEICON)) {
    if (doubleClick)
      return true;  // swallowed: the first click has ticked already
    int state = 0;
    if (!checkBoxesOn_ || !GetCheckState(item, &state))
      return true;
    // A partly ticked item becomes ticked, as an unticked one does.
    const int newState = state == kTicked ? kUnticked : kTicked;
    SetCheckState(item, newState);
    Send(kTreeItemTickedMessage, item, newState);
    SelectItem(item);
    return true;
  }
  if (item && (flags & TVHT_ONITEMLABEL))
    Send(kTreeItemClickedMessage, item, 0);
  return false;
}

void KUIMulStatusTree::ToggleCaret() {
  HTREEITEM item = GetSelectedItem();
  int state = 0;
  if (!checkBoxesOn_ || !GetCheckState(item, &state) || state == kNoBox)
    return;
  // Nothing is sent here, so the parent window does not learn of a tick made with the keyboard.
  SetCheckState(item, state == kTicked ? kUnticked : kTicked);
}

LRESULT KUIMulStatusTree::HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_CREATE:
      DefaultHandling(msg, wparam, lparam);
      InitStateImages();
      return 0;
    case WM_DESTROY:
      DefaultHandling(msg, wparam, lparam);
      // The tree holds only a plain pointer to the image list, so it is detached before the list
      // is freed.
      SetStateImageList(nullptr);
      stateImages_.reset();
      return 0;
    case WM_KEYDOWN:
      if (wparam == VK_SPACE) {
        ToggleCaret();
        return 1;
      }
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (OnLeftButton(lparam, msg == WM_LBUTTONDBLCLK))
        return 1;
      DefaultHandling(msg, wparam, lparam);
      return 1;
    default:
      break;
  }
  return DefaultHandling(msg, wparam, lparam);
}
