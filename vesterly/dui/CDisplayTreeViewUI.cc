/*
 * Shows a tree as a flat list: a node is a list row that also keeps a vector of its child nodes,
 * and the view lays out a subtree's rows depth first behind its top node. Nested nodes are added
 * through their parent, which updates its vector and has the view insert the rows; top-level nodes
 * go to the view directly. Before a row goes in, the view attaches handlers and display settings.
 * Clicks return through those handlers and walk down the child vectors to tick, show or hide rows.
 * Vectors and row order must stay in step, because insert positions are computed from both.
 */
#include "dui/CDisplayTreeViewUI.h"

#include <algorithm>

#include "base/strings/string_util.h"
#include "uibase/paint_manager.h"
#include "uibase/render_engine.h"

using namespace uibase;

namespace ui {

namespace {

// Added to the dotted line's width for each level: from the base width of 2, a child gets 18 and a
// grandchild 34.
constexpr int kIndentStep = 16;

// Serves as the type test for nodes and lets null through. GetInterface hands back a void pointer
// made from a CDisplayTreeNodeUI pointer, so the cast must name exactly that type.
CDisplayTreeNodeUI* AsNode(CControlUI* c) {
  return c ? static_cast<CDisplayTreeNodeUI*>(c->GetInterface(u"TreeNode")) : nullptr;
}

// Takes one to eight hex digits after an optional '#', shifting in four bits per digit: "#1F"
// gives 1, then 1 * 16 + 15 = 31. Empty, longer or non-hex text returns false and leaves *color
// untouched.
bool ParseHexColor(const base::string16& value, DWORD* color) {
  base::string16 text = value;
  if (!text.empty() && text[0] == u'#')
    text.erase(0, 1);
  if (text.empty() || text.size() > 8)
    return false;
  DWORD v = 0;
  for (char16_t c : text) {
    int d = c >= u'0' && c <= u'9' ? c - u'0'
            : c >= u'a' && c <= u'f' ? c - u'a' + 10
            : c >= u'A' && c <= u'F' ? c - u'A' + 10
                                     : -1;
    if (d < 0)
      return false;
    v = v << 4 | static_cast<DWORD>(d);
  }
  *color = v;
  return true;
}

// Text other than "true", in whatever letter case, counts as false.
bool IsTrue(const base::string16& value) { return base::LowerCaseEqualsASCII(value, "true"); }

}  // namespace

// --- Node -----------------------------------------------------------------

CDisplayTreeNodeUI::CDisplayTreeNodeUI()
    : row_(new CHorizontalLayoutUI),
      dottedLine_(new CLabelUI),
      folderButton_(new CCheckBoxUI),
      checkBox_(new CCheckBoxUI),
      iconLabel_(new CLabelUI),
      itemButton_(new COptionUI) {
  SetFixedWidth(250);
  SetFixedHeight(18);
  dottedLine_->SetFixedWidth(2);
  dottedLine_->SetVisible(false);
  folderButton_->SetFixedWidth(18);
  checkBox_->SetFixedWidth(18);
  checkBox_->SetVisible(false);
  iconLabel_->SetFixedWidth(16);
  itemButton_->SetAttribute(u"align", u"left");
  itemButton_->SetAttribute(u"textpadding", u"4,0,0,0");
  // With its own mouse handling off, the text button leaves clicks and hovering to the row, whose
  // DoEvent recolours it.
  itemButton_->SetMouseEnabled(false);
  for (CControlUI* c : {static_cast<CControlUI*>(dottedLine_), static_cast<CControlUI*>(folderButton_),
                        static_cast<CControlUI*>(checkBox_), static_cast<CControlUI*>(iconLabel_),
                        static_cast<CControlUI*>(itemButton_)}) {
    c->SetPadding(RECT{0, 0, 0, 0});
    row_->Add(c);
  }
  // The base version is named because this class's AddAt takes only tree nodes and would refuse
  // row_.
  CListContainerElementUI::AddAt(row_, 0);
}

CDisplayTreeNodeUI::~CDisplayTreeNodeUI() = default;

const char16_t* CDisplayTreeNodeUI::GetClass() const { return u"DisplayTreeNodeUI"; }

void* CDisplayTreeNodeUI::GetInterface(const base::string16& name) {
  if (base::LowerCaseEqualsASCII(name, "treenode"))
    return this;
  return CListContainerElementUI::GetInterface(name);
}

void CDisplayTreeNodeUI::DoEvent(TEventUI& event) {
  // A row with the mouse switched off passes mouse events to its owner, or treats them as a plain
  // container would when it has none. Other events continue below.
  if (!IsMouseEnabled() && event.Type > UIEVENT__MOUSEBEGIN && event.Type < UIEVENT__MOUSEEND) {
    if (GetOwner())
      GetOwner()->DoEvent(event);
    else
      CContainerUI::DoEvent(event);
    return;
  }
  CListContainerElementUI::DoEvent(event);
  switch (event.Type) {
    case UIEVENT_DBLCLICK:
      if (IsEnabled() && m_pManager) {
        // This reaches OnNodeDoubleClick through the handler that Prepare attached to the node.
        m_pManager->SendNotify(this, u"treeitemdbclick");
        Invalidate();
      }
      break;
    // A selected row without a hot colour of its own, marked by zero, falls back to the ordinary
    // hot colour.
    case UIEVENT_MOUSEENTER:
      if (!IsEnabled())
        itemButton_->SetTextColor(DisabledColor());
      else if (IsSelected())
        itemButton_->SetTextColor(selItemHotTextColor_ ? selItemHotTextColor_ : itemHotTextColor_);
      else
        itemButton_->SetTextColor(itemHotTextColor_);
      break;
    case UIEVENT_MOUSELEAVE:
      if (!IsEnabled())
        itemButton_->SetTextColor(DisabledColor());
      else if (!IsSelected())
        itemButton_->SetTextColor(itemTextColor_);
      else if (selItemTextColor_)
        itemButton_->SetTextColor(selItemTextColor_);
      break;
    default:
      break;
  }
}

DWORD CDisplayTreeNodeUI::DisabledColor() const {
  return m_pManager ? m_pManager->GetDefaultDisabledColor() : 0;
}

// Names match in any letter case. A colour that does not parse falls to the last branch, so the
// base class is offered the name and value as they were written.
bool CDisplayTreeNodeUI::SetAttribute(const base::string16& name, const base::string16& value) {
  const base::string16 key = base::ToLowerASCII(name);
  DWORD color = 0;
  if (key == u"text")
    itemButton_->SetText(value);
  else if (key == u"horizattr")
    row_->ApplyAttributeList(value);
  else if (key == u"dotlineattr")
    dottedLine_->ApplyAttributeList(value);
  else if (key == u"folderattr")
    folderButton_->ApplyAttributeList(value);
  else if (key == u"checkboxattr")
    checkBox_->ApplyAttributeList(value);
  else if (key == u"icolabelimage")
    iconLabel_->SetBkImage(value);
  else if (key == u"itemattr")
    itemButton_->ApplyAttributeList(value);
  else if (key == u"itemtextcolor" && ParseHexColor(value, &color))
    SetItemTextColor(color);
  else if (key == u"itemhottextcolor" && ParseHexColor(value, &color))
    SetItemHotTextColor(color);
  else if (key == u"selitemtextcolor" && ParseHexColor(value, &color))
    SetSelItemTextColor(color);
  else if (key == u"selitemhottextcolor" && ParseHexColor(value, &color))
    SetSelItemHotTextColor(color);
  else
    return CListContainerElementUI::SetAttribute(name, value);
  return true;
}

bool CDisplayTreeNodeUI::Add(CControlUI* control) {
  if (CDisplayTreeNodeUI* node = AsNode(control))
    return AppendChild(node);
  // Other controls go behind those already in the container, row_ being the first. The base AddAt
  // is called directly, as the override below takes nodes only.
  return CListContainerElementUI::AddAt(control, CListContainerElementUI::GetCount());
}

// Unlike Add, this refuses a control that is not a node, since the index counts child nodes and
// not the controls of the row.
bool CDisplayTreeNodeUI::AddAt(CControlUI* control, int index) {
  CDisplayTreeNodeUI* node = AsNode(control);
  return node && InsertChild(node, index);
}

bool CDisplayTreeNodeUI::Remove(CControlUI* control, bool doNotDestroy) {
  // Only a direct child can be removed this way; for a deeper descendant DetachChild returns
  // false.
  if (CDisplayTreeNodeUI* node = AsNode(control))
    return DetachChild(node);
  return CListContainerElementUI::Remove(control, doNotDestroy);
}

bool CDisplayTreeNodeUI::Select(bool select, bool trigger) {
  // The base call comes first, because the colour must follow the state that IsSelected reports
  // afterwards, which need not be the one requested.
  const bool done = CListContainerElementUI::Select(select, trigger);
  itemButton_->SetTextColor(IsSelected() ? selItemTextColor_ : itemTextColor_);
  return done;
}

bool CDisplayTreeNodeUI::SelectMulti(bool select) {
  const bool done = CListContainerElementUI::SelectMulti(select);
  itemButton_->SetTextColor(IsSelected() ? selItemTextColor_ : itemTextColor_);
  return done;
}

// Hands down what a child takes from its parent: indentation, option group and view. The view may
// still be null here; Prepare sets it when the branch enters a list.
void CDisplayTreeNodeUI::Adopt(CDisplayTreeNodeUI* child) {
  child->dottedLine_->SetVisible(true);
  child->dottedLine_->SetFixedWidth(dottedLine_->GetFixedWidth() + kIndentStep);
  child->parent_ = this;
  child->itemButton_->SetGroup(itemButton_->GetGroup());
  child->treeView_ = treeView_;
}

// Without a view only the nodes are linked, and the rows are made later, when AddNode or
// InsertNodeAt walks the children.
bool CDisplayTreeNodeUI::AppendChild(CDisplayTreeNodeUI* child) {
  if (!child)
    return false;
  Adopt(child);
  // The position is computed before child joins children_, or LastDescendant would end up in the
  // new branch. With this node at row 3 and two leaves at rows 4 and 5, the child goes in at row
  // 6.
  if (treeView_ && treeView_->InsertNodeAt(child, LastDescendant()->RowIndex() + 1) < 0)
    return false;
  children_.push_back(child);
  return true;
}

// A negative index, or one past the last child, appends. Otherwise the new child takes the place
// of the sibling there: with leaves at rows 4 and 5, index 1 inserts at row 5 and the old leaf
// moves to row 6.
bool CDisplayTreeNodeUI::InsertChild(CDisplayTreeNodeUI* child, int index) {
  if (!child)
    return false;
  CDisplayTreeNodeUI* reference = nullptr;
  if (index < 0 || index >= GetChildCount()) {
    // Appended: its rows go after this node's whole subtree.
    if (treeView_)
      reference = AsNode(treeView_->GetItemAt(LastDescendant()->RowIndex() + 1));
    children_.push_back(child);
  } else {
    // Read before the insert, which shifts this sibling to index + 1.
    reference = children_[index];
    children_.insert(children_.begin() + index, child);
  }
  Adopt(child);
  if (!treeView_)
    return true;
  // Without a reference no node row follows this subtree, so the child can go to the end of the
  // list.
  return reference ? treeView_->InsertNodeBefore(child, reference) : treeView_->AddNode(child);
}

// Takes out child and its whole subtree, deepest nodes first. The nested nodes are unlinked from
// one another as well, so the branch does not stay together for later use.
bool CDisplayTreeNodeUI::DetachChild(CDisplayTreeNodeUI* child) {
  auto it = std::find(children_.begin(), children_.end(), child);
  if (it == children_.end())
    return false;
  // The recursive call erases the front entry, which is what ends the loop.
  while (!child->children_.empty())
    child->DetachChild(child->children_.front());
  children_.erase(std::find(children_.begin(), children_.end(), child));
  // Must come before RemoveNode: while parent_ is set, RemoveNode calls DetachChild instead of
  // removing the row, and the child is no longer in children_ to be found.
  child->parent_ = nullptr;
  if (treeView_)
    treeView_->RemoveNode(child);
  return true;
}

// Looked up in the view on each call, because row numbers shift as nodes come and go.
int CDisplayTreeNodeUI::RowIndex() const {
  if (!treeView_)
    return -1;
  return treeView_->GetItemIndex(const_cast<CDisplayTreeNodeUI*>(this));
}

// A top-level node has no parent vector to search, so its row index is returned; that number also
// counts the nested rows above it.
int CDisplayTreeNodeUI::IndexInParent() const {
  if (parent_) {
    auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
    return it == parent_->children_.end() ? -1 : static_cast<int>(it - parent_->children_.begin());
  }
  return RowIndex();
}

// Follows the last child at each level and returns the node itself for a leaf. In depth-first
// order this is the subtree's final row, which AppendChild and InsertChild use to find the place
// behind it.
CDisplayTreeNodeUI* CDisplayTreeNodeUI::LastDescendant() {
  CDisplayTreeNodeUI* n = this;
  while (!n->children_.empty())
    n = n->children_.back();
  return n;
}

base::string16 CDisplayTreeNodeUI::GetItemText() const { return itemButton_->GetText(); }
void CDisplayTreeNodeUI::SetItemText(const base::string16& text) { itemButton_->SetText(text); }
bool CDisplayTreeNodeUI::IsChecked() const { return checkBox_->GetCheck(); }
void CDisplayTreeNodeUI::SetChecked(bool checked) { checkBox_->SetCheck(checked, true); }

// An index out of range gives null.
CDisplayTreeNodeUI* CDisplayTreeNodeUI::GetChildAt(int index) const {
  return index >= 0 && index < GetChildCount() ? children_[index] : nullptr;
}

void CDisplayTreeNodeUI::SetFolderButtonVisible(bool visible) { folderButton_->SetVisible(visible); }
bool CDisplayTreeNodeUI::IsFolderButtonVisible() const { return folderButton_->IsVisible(); }
void CDisplayTreeNodeUI::SetCheckBoxVisible(bool visible) { checkBox_->SetVisible(visible); }
bool CDisplayTreeNodeUI::IsCheckBoxVisible() const { return checkBox_->IsVisible(); }
void CDisplayTreeNodeUI::SetIconLabelVisible(bool visible) { iconLabel_->SetVisible(visible); }
bool CDisplayTreeNodeUI::IsIconLabelVisible() const { return iconLabel_->IsVisible(); }

// The only colour setter that recolours the text at once; the other three store a value that
// DoEvent, Select or SelectMulti applies later.
void CDisplayTreeNodeUI::SetItemTextColor(DWORD color) {
  itemTextColor_ = color;
  itemButton_->SetTextColor(color);
}
void CDisplayTreeNodeUI::SetItemHotTextColor(DWORD color) {
  itemHotTextColor_ = color;
  Invalidate();
}
void CDisplayTreeNodeUI::SetSelItemTextColor(DWORD color) {
  selItemTextColor_ = color;
  Invalidate();
}
void CDisplayTreeNodeUI::SetSelItemHotTextColor(DWORD color) {
  selItemHotTextColor_ = color;
  Invalidate();
}

// --- View -----------------------------------------------------------------

CDisplayTreeViewUI::CDisplayTreeViewUI() { GetHeader()->SetVisible(false); }
CDisplayTreeViewUI::~CDisplayTreeViewUI() = default;

const char16_t* CDisplayTreeViewUI::GetClass() const { return u"DisplayTreeViewUI"; }

// With two base classes the address matters: the void pointer is made from a CDisplayTreeViewUI
// pointer and must be cast back to that type, not to a base.
void* CDisplayTreeViewUI::GetInterface(const base::string16& name) {
  if (base::LowerCaseEqualsASCII(name, "treeview"))
    return this;
  return CListUI::GetInterface(name);
}

// Visibility and minimum width are remembered for rows added later, while colours go to the
// present rows. A number or colour that does not parse is passed on to the list.
bool CDisplayTreeViewUI::SetAttribute(const base::string16& name, const base::string16& value) {
  const base::string16 key = base::ToLowerASCII(name);
  DWORD color = 0;
  int width = 0;
  if (key == u"visiblefolderbtn")
    SetFolderButtonsVisible(IsTrue(value));
  else if (key == u"visiblecheckbtn")
    SetCheckBoxesVisible(IsTrue(value));
  else if (key == u"visibleiconlabel")
    SetIconLabelsVisible(IsTrue(value));
  else if (key == u"itemminwidth" && ParseInt(value, &width))
    SetNodeMinWidth(width);
  else if (key == u"itemtextcolor" && ParseHexColor(value, &color))
    SetNodeTextColor(color);
  else if (key == u"itemhottextcolor" && ParseHexColor(value, &color))
    SetNodeHotTextColor(color);
  else if (key == u"selitemtextcolor" && ParseHexColor(value, &color))
    SetNodeSelectedTextColor(color);
  else if (key == u"selitemhottextcolor" && ParseHexColor(value, &color))
    SetNodeSelectedHotTextColor(color);
  else
    return CListUI::SetAttribute(name, value);
  return true;
}

void CDisplayTreeViewUI::Prepare(CDisplayTreeNodeUI* node) {
  // A node may come through here more than once. The flag keeps the handlers from being attached
  // again, which would make one click run them twice.
  if (!node->subscribed) {
    node->subscribed = true;
    // The lambdas hold a pointer to this view, so it must outlive the node's notifications. They
    // return true whatever the handler returned.
    node->OnNotify.push_back([this](TNotifyUI* m) { OnNodeDoubleClick(m); return true; });
    node->GetFolderButton()->OnNotify.push_back(
        [this](TNotifyUI* m) { OnNodeFolderChanged(m); return true; });
    node->GetCheckBox()->OnNotify.push_back(
        [this](TNotifyUI* m) { OnNodeCheckChanged(m); return true; });
  }
  node->SetFolderButtonVisible(showFolderButtons_);
  node->SetCheckBoxVisible(showCheckBoxes_);
  node->SetIconLabelVisible(showIconLabels_);
  // Zero stands for no minimum set, and the node then keeps its own.
  if (nodeMinWidth_ > 0)
    node->SetMinWidth(nodeMinWidth_);
  // From here on the node's AppendChild, InsertChild and DetachChild change rows of this view too.
  node->SetTreeView(this);
}

// Appends the node and then its children recursively, so a parent's row comes before those of its
// branch. The child vectors are only read, so the branch must be linked beforehand.
bool CDisplayTreeViewUI::AddNode(CDisplayTreeNodeUI* node) {
  if (!node)
    return false;
  Prepare(node);
  Add(node);
  for (CDisplayTreeNodeUI* child : node->GetChildren())
    AddNode(child);
  return true;
}

// The returned index lets each sibling land behind the subtree of the one before. A node with two
// leaves inserted at index 4 takes row 4, the leaves take 5 and 6, and the result is 7.
int CDisplayTreeViewUI::InsertNodeAt(CDisplayTreeNodeUI* node, int index) {
  if (!node)
    return -1;
  Prepare(node);
  if (!AddAt(node, index))
    return -1;
  int next = index + 1;
  for (CDisplayTreeNodeUI* child : node->GetChildren()) {
    next = InsertNodeAt(child, next);
    if (next < 0)
      return -1;
  }
  return next;
}

// A reference that is not in the list gives a negative index, and nothing is inserted.
bool CDisplayTreeViewUI::InsertNodeBefore(CDisplayTreeNodeUI* node, CDisplayTreeNodeUI* reference) {
  const int index = GetItemIndex(reference);
  return index >= 0 && InsertNodeAt(node, index) >= 0;
}

// Empties the subtree first, then removes the node itself. With a parent this takes two passes:
// DetachChild clears the parent link and calls back here, where the second pass finds neither
// children nor parent and removes the row.
bool CDisplayTreeViewUI::RemoveNode(CDisplayTreeNodeUI* node) {
  if (!node)
    return false;
  // GetChildren returns a copy, so detaching the children does not disturb this loop.
  std::vector<CDisplayTreeNodeUI*> children = node->GetChildren();
  for (auto it = children.rbegin(); it != children.rend(); ++it)
    node->Remove(*it);
  if (CDisplayTreeNodeUI* parent = node->GetParentNode()) {
    // Detaching from the parent removes the row again through here.
    return parent->DetachChild(node);
  }
  const int index = GetItemIndex(node);
  // The base version is named because this class's RemoveAt would lead straight back into
  // RemoveNode.
  return index >= 0 && CListUI::RemoveAt(index);
}

// Goes through RemoveNode so that the parent's child vector is updated and the rows of the subtree
// disappear as well.
bool CDisplayTreeViewUI::RemoveAt(int index, bool) {
  CDisplayTreeNodeUI* node = AsNode(GetItemAt(index));
  return node && RemoveNode(node);
}

bool CDisplayTreeViewUI::OnNodeCheckChanged(TNotifyUI* msg) {
  if (msg->sType != u"selectchanged" || !msg->pSender)
    return false;
  // The check box sits in row_, and row_ sits in the node, so the node is two parents up.
  CControlUI* row = msg->pSender->GetParent();
  CDisplayTreeNodeUI* node = AsNode(row ? row->GetParent() : nullptr);
  auto* box = static_cast<CCheckBoxUI*>(msg->pSender->GetInterface(u"CheckBox"));
  // The clicked box already has its new state; only the descendants are made to follow it.
  return node && box && CheckSubtree(box->GetCheck(), node);
}

bool CDisplayTreeViewUI::OnNodeFolderChanged(TNotifyUI* msg) {
  if (msg->sType != u"selectchanged" || !msg->pSender)
    return false;
  CControlUI* row = msg->pSender->GetParent();
  CDisplayTreeNodeUI* node = AsNode(row ? row->GetParent() : nullptr);
  if (!node)
    return false;
  // A checked folder button means a closed branch, hence the negation here and in
  // OnNodeDoubleClick.
  node->SetExpanded(!node->GetFolderButton()->GetCheck());
  return ExpandSubtree(node->IsExpanded(), node);
}

bool CDisplayTreeViewUI::OnNodeDoubleClick(TNotifyUI* msg) {
  if (!base::LowerCaseEqualsASCII(msg->sType, "treeitemdbclick"))
    return false;
  CDisplayTreeNodeUI* node = AsNode(msg->pSender);
  if (!node)
    return false;
  CCheckBoxUI* folder = node->GetFolderButton();
  // Without a window the button sends nothing: open or close here.
  folder->Selected(!folder->GetCheck(), true);
  // The check is read again after the toggle. If the button did notify, OnNodeFolderChanged has
  // already stored the same state, and repeating the work gives the same result.
  node->SetExpanded(!folder->GetCheck());
  ExpandSubtree(node->IsExpanded(), node);
  return true;
}

// Changes the descendants of node but not node itself; a null node stands for all rows in the
// list.
bool CDisplayTreeViewUI::CheckSubtree(bool ticked, CDisplayTreeNodeUI* node) {
  auto apply = [&](CDisplayTreeNodeUI* n) {
    n->GetCheckBox()->Selected(ticked, true);
    // The recursion below reaches deeper levels without depending on this box's notification
    // arriving at OnNodeCheckChanged.
    if (n->GetChildCount() > 0)
      CheckSubtree(ticked, n);
  };
  if (node) {
    for (CDisplayTreeNodeUI* child : node->GetChildren())
      apply(child);
  } else {
    ForEachRow(apply);
  }
  return true;
}

bool CDisplayTreeViewUI::ExpandSubtree(bool expanded, CDisplayTreeNodeUI* node) {
  auto apply = [&](CDisplayTreeNodeUI* n) {
    n->SetVisible(expanded);
    // A closed child changes its own visibility, but its branch is skipped because those rows are
    // hidden already. If A holds a closed B and B holds C, opening A shows B and leaves C hidden.
    if (n->GetChildCount() > 0 && !n->GetFolderButton()->GetCheck())
      ExpandSubtree(expanded, n);
  };
  if (node) {
    for (CDisplayTreeNodeUI* child : node->GetChildren())
      apply(child);
  } else {
    ForEachRow(apply);
  }
  return true;
}

// The stored value is what Prepare gives to rows added later; the loop brings the present rows
// into line. The next two setters work the same way.
void CDisplayTreeViewUI::SetFolderButtonsVisible(bool visible) {
  showFolderButtons_ = visible;
  ForEachRow([&](CDisplayTreeNodeUI* n) { n->SetFolderButtonVisible(visible); });
}

void CDisplayTreeViewUI::SetCheckBoxesVisible(bool visible) {
  showCheckBoxes_ = visible;
  ForEachRow([&](CDisplayTreeNodeUI* n) { n->SetCheckBoxVisible(visible); });
}

void CDisplayTreeViewUI::SetIconLabelsVisible(bool visible) {
  showIconLabels_ = visible;
  ForEachRow([&](CDisplayTreeNodeUI* n) { n->SetIconLabelVisible(visible); });
}

// Present rows take the width as given, even zero, whereas Prepare hands on only a positive one.
void CDisplayTreeViewUI::SetNodeMinWidth(int width) {
  nodeMinWidth_ = width;
  ForEachRow([&](CDisplayTreeNodeUI* n) { n->SetMinWidth(width); });
}

// The view keeps no copy of the four colours, so these setters reach the rows present at the time
// of the call.
void CDisplayTreeViewUI::SetNodeTextColor(DWORD color) {
  ForEachRow([&](CDisplayTreeNodeUI* n) { n->SetItemTextColor(color); });
}
void CDisplayTreeViewUI::SetNodeHotTextColor(DWORD color) {
  ForEachRow([&](CDisplayTreeNodeUI* n) { n->SetItemHotTextColor(color); });
}
void CDisplayTreeViewUI::SetNodeSelectedTextColor(DWORD color) {
  ForEachRow([&](CDisplayTreeNodeUI* n) { n->SetSelItemTextColor(color); });
}
void CDisplayTreeViewUI::SetNodeSelectedHotTextColor(DWORD color) {
  ForEachRow([&](CDisplayTreeNodeUI* n) { n->SetSelItemHotTextColor(color); });
}

}  // namespace ui
