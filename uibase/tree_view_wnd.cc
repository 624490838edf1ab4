/*
 * Keeps a tree of linked nodes under a hidden root and shows it as a flat, scrollable list of
 * rows. Inserting, opening and closing items keep the row count of the nodes right, and RowItem
 * and RowOf use those counts to turn a row number into an item and back. DefaultHandling sends
 * window messages to Paint, OnButtonDown, OnKey and SetTopRow. Clicks go through HitTest, which
 * shares RowLayout with painting, so both agree on where the boxes lie. Expand, a new item height
 * and a resize end in SetTopRow, which keeps top_row_ in range.
 */
#include "uibase/tree_view_wnd.h"

#include <algorithm>

#include "uibase/image_list.h"
#include "uibase/render_engine.h"

namespace uibase {

// A node of the tree. The links are plain pointers: all_ owns the items and root_ the hidden root,
// so relinking frees nothing.
struct TreeItem {
  base::string16 text;
  int image = -1;
  int selected_image = -1;
  int state = 0;
  LPARAM data = 0;
  bool expanded = false;
  int depth = 0;
  TreeItem* parent = nullptr;
  TreeItem* first = nullptr;
  TreeItem* last = nullptr;
  TreeItem* next = nullptr;
  TreeItem* prev = nullptr;
  int children = 0;
  // Rows the subtree shows when the item itself shows (itself included).
  int shown = 1;
  // Indexed by the state of the direct children; the entries add up to children.
  int in_state[CTreeViewWnd::kStateCount] = {};
};

namespace {

constexpr int kIndent = 19;
constexpr int kBox = 16;
constexpr DWORD kTextColor = 0xFF1F2329;
constexpr DWORD kCaretColor = 0xFFD6E6FD;
constexpr DWORD kLineColor = 0xFF9AA3AE;

}  // namespace

struct CTreeViewWnd::Layout {
  RECT row;
  RECT button;
  RECT state;
  RECT icon;
  RECT label;
};

CTreeViewWnd::CTreeViewWnd() : root_(std::make_unique<TreeItem>()) {
  // The hidden root has to stay open, or AddShownRows and RowOf would treat the top level as
  // hidden. Its own row counts as 0, so root_->shown is the total row count.
  root_->expanded = true;
  root_->depth = -1;
  root_->shown = 0;
}

CTreeViewWnd::~CTreeViewWnd() = default;

HWND CTreeViewWnd::CreateChild(HWND parent, const RECT& rc, DWORD style) {
  return Create(parent, u"", style | WS_CHILD, 0, rc);
}

// Returns null and changes nothing when after belongs to another parent. The handle stays valid
// until DeleteAllItems or the end of this object.
HTREEITEM CTreeViewWnd::InsertItem(const base::string16& text, int image, int selected_image,
                                   HTREEITEM parent, HTREEITEM after) {
  TreeItem* p = parent ? parent : root_.get();
  if (after && after->parent != p)
    return nullptr;
  all_.push_back(std::make_unique<TreeItem>());
  TreeItem* item = all_.back().get();
  item->text = text;
  item->image = image;
  item->selected_image = selected_image;
  item->parent = p;
  item->depth = p->depth + 1;
  // With siblings A and B and after = A, before is B and prev becomes A. With no after, or after =
  // B, before is null and the item goes behind p->last.
  TreeItem* before = after ? after->next : nullptr;
  item->prev = before ? before->prev : p->last;
  item->next = before;
  (item->prev ? item->prev->next : p->first) = item;
  (before ? before->prev : p->last) = item;
  ++p->children;
  ++p->in_state[0];
  ++count_;
  // A closed parent counts only itself; Expand adds the rows of its children when it opens.
  if (p->expanded)
    AddShownRows(p, 1);
  Redraw();
  return item;
}

void CTreeViewWnd::DeleteAllItems() {
  // Frees the items, so handles still held by callers dangle from here on.
  all_.clear();
  root_ = std::make_unique<TreeItem>();
  root_->expanded = true;
  root_->depth = -1;
  root_->shown = 0;
  caret_ = nullptr;
  top_row_ = 0;
  count_ = 0;
  Redraw();
}

// A node counts the rows of its subtree only while it is open, so the change stops below the first
// closed ancestor. The caller checks that from itself is open.
void CTreeViewWnd::AddShownRows(HTREEITEM from, int delta) {
  for (TreeItem* n = from; n; n = n->parent) {
    n->shown += delta;
    if (!n->parent || !n->parent->expanded)
      break;
  }
}

bool CTreeViewWnd::SetItemText(HTREEITEM item, const base::string16& text) {
  if (!item)
    return false;
  item->text = text;
  Redraw();
  return true;
}

base::string16 CTreeViewWnd::GetItemText(HTREEITEM item) const {
  return item ? item->text : base::string16();
}

bool CTreeViewWnd::SetItemData(HTREEITEM item, LPARAM data) {
  if (!item)
    return false;
  item->data = data;
  return true;
}

LPARAM CTreeViewWnd::GetItemData(HTREEITEM item) const { return item ? item->data : 0; }
int CTreeViewWnd::GetItemImage(HTREEITEM item) const { return item ? item->image : -1; }
int CTreeViewWnd::GetItemState(HTREEITEM item) const { return item ? item->state : -1; }

bool CTreeViewWnd::SetItemState(HTREEITEM item, int state) {
  if (!item || state < 0 || state >= kStateCount)
    return false;
  if (item->state != state) {
    // The counters belong to the parent, which for a top-level item is the hidden root.
    --item->parent->in_state[item->state];
    ++item->parent->in_state[state];
    item->state = state;
    Redraw();
  }
  return true;
}

int CTreeViewWnd::CountChildrenInState(HTREEITEM item, int state) const {
  const TreeItem* p = item ? item : root_.get();
  return state >= 0 && state < kStateCount ? p->in_state[state] : 0;
}

int CTreeViewWnd::GetChildCount(HTREEITEM item) const {
  return (item ? item : root_.get())->children;
}

HTREEITEM CTreeViewWnd::GetRootItem() const { return root_->first; }
HTREEITEM CTreeViewWnd::GetChildItem(HTREEITEM item) const {
  return item ? item->first : root_->first;
}
HTREEITEM CTreeViewWnd::GetNextSiblingItem(HTREEITEM item) const {
  return item ? item->next : nullptr;
}
HTREEITEM CTreeViewWnd::GetPrevSiblingItem(HTREEITEM item) const {
  return item ? item->prev : nullptr;
}
HTREEITEM CTreeViewWnd::GetParentItem(HTREEITEM item) const {
  return item && item->parent != root_.get() ? item->parent : nullptr;
}
int CTreeViewWnd::GetDepth(HTREEITEM item) const { return item ? item->depth : -1; }

// False only for null; an item already in the wanted state gives true. Opening a childless item
// just sets its flag, and children inserted later then show at once.
bool CTreeViewWnd::Expand(HTREEITEM item, bool expand) {
  if (!item || item->expanded == expand)
    return item != nullptr;
  // Each child's count already covers its open subtree, so adding one level is enough. Closing an
  // item with two children, one of them open with three of its own, takes 1 + 4 = 5 rows away and
  // leaves shown at 1.
  int below = 0;
  for (TreeItem* c = item->first; c; c = c->next)
    below += c->shown;
  item->expanded = expand;
  const bool item_shows = !item->parent || item->parent->expanded;
  item->shown += expand ? below : -below;
  // Under a closed parent only the item's own count changes; the ancestors pick it up when that
  // parent opens.
  if (item_shows && item->parent)
    AddShownRows(item->parent, expand ? below : -below);
  // A caret inside a closed branch moves up to the branch.
  if (!expand && caret_) {
    for (TreeItem* a = caret_->parent; a; a = a->parent)
      if (a == item) {
        caret_ = item;
        break;
      }
  }
  // Closing can leave fewer rows than the scroll position needs.
  SetTopRow(top_row_);
  Redraw();
  return true;
}

bool CTreeViewWnd::IsExpanded(HTREEITEM item) const { return item && item->expanded; }

bool CTreeViewWnd::SelectItem(HTREEITEM item) {
  caret_ = item;
  if (item) {
    // Open the branches above and bring the row into sight.
    std::vector<TreeItem*> up;
    for (TreeItem* a = item->parent; a && a != root_.get(); a = a->parent)
      up.push_back(a);
    // RowOf gives -1 under a closed branch, so the branches open before the row is asked for.
    for (auto it = up.rbegin(); it != up.rend(); ++it)
      Expand(*it, true);
    const int row = RowOf(item);
    // Scrolls as little as needed: with top_row_ 0 and 10 visible rows, row 12 scrolls to 12 - 10
    // + 1 = 3 and ends up last in view.
    if (row < top_row_)
      SetTopRow(row);
    else if (row >= top_row_ + VisibleRows())
      SetTopRow(row - VisibleRows() + 1);
  }
  Redraw();
  return true;
}

int CTreeViewWnd::GetTotalRows() const { return root_->shown; }

int CTreeViewWnd::VisibleRows() const {
  RECT rc;
  if (!m_hWnd || !GetClientRect(m_hWnd, &rc))
    return 0;
  return std::max(1, RectHeight(rc) / std::max(1, item_height_));
}

void CTreeViewWnd::SetTopRow(int row) {
  // The last page stays full: 30 rows with 10 visible stop at top row 20, and a tree that fits
  // stays at 0.
  const int max_top = std::max(0, GetTotalRows() - VisibleRows());
  top_row_ = std::clamp(row, 0, max_top);
  Redraw();
}

void CTreeViewWnd::SetItemHeight(int height) {
  // HitTest divides by the height, so it must not drop below 1.
  item_height_ = std::max(1, height);
  SetTopRow(top_row_);
}

HTREEITEM CTreeViewWnd::RowItem(int row) const {
  if (row < 0 || row >= GetTotalRows())
    return nullptr;
  // Skip whole subtrees by their row counts.
  TreeItem* n = root_->first;
  // Say A is open with A1 and A2 inside, and B follows. Row 2 is less than A's count of 3, so it
  // enters A as row 1, passes A1 and lands on A2; row 3 skips A whole and lands on B. A closed
  // item counts 1, so its children are never entered.
  while (n) {
    if (row == 0)
      return n;
    if (row < n->shown) {
      --row;
      n = n->first;
    } else {
      row -= n->shown;
      n = n->next;
    }
  }
  return nullptr;
}

// The inverse of RowItem, or -1 when an ancestor is closed. Null would give 0 like the first row,
// so callers check for it first.
int CTreeViewWnd::RowOf(HTREEITEM item) const {
  // Rows above = rows of the earlier siblings of each ancestor, plus the ancestors.
  int row = 0;
  for (TreeItem* n = item; n && n != root_.get(); n = n->parent) {
    if (n->parent && !n->parent->expanded)
      return -1;
    for (TreeItem* s = n->prev; s; s = s->prev)
      row += s->shown;
    if (n->parent != root_.get())
      ++row;
  }
  return row;
}

// The row is taken as given and may lie outside the client area. At depth 1 the button starts at 2
// + 19 = 21 and the state box at 39; with both pictures the icon starts at 57 and the label at 76.
bool CTreeViewWnd::RowLayout(HTREEITEM item, int row, Layout* out) const {
  RECT client;
  if (!item || !m_hWnd || !GetClientRect(m_hWnd, &client))
    return false;
  const int top = (row - top_row_) * item_height_;
  out->row = RECT{0, top, client.right, top + item_height_};
  const int mid = top + (item_height_ - kBox) / 2;
  int x = 2 + item->depth * kIndent;
  out->button = RECT{x, mid, x + kBox, mid + kBox};
  x += kBox + 2;
  // Without a picture the box keeps zero width, so PtInRect cannot hit it.
  out->state = RECT{x, mid, x, mid + kBox};
  if (state_images_ && item->state > 0) {
    out->state.right = x + kBox;
    x += kBox + 2;
  }
  out->icon = RECT{x, mid, x, mid + kBox};
  if (images_ && item->image >= 0) {
    out->icon.right = x + kBox;
    x += kBox + 3;
  }
  SIZE text = CRenderEngine::GetTextSize(nullptr, item->text, -1, DT_SINGLELINE | DT_NOPREFIX);
  out->label = RECT{x, top, x + text.cx + 6, top + item_height_};
  return true;
}

bool CTreeViewWnd::LayoutOf(HTREEITEM item, Layout* out) const {
  const int row = item ? RowOf(item) : -1;
  return row >= 0 && RowLayout(item, row, out);
}

bool CTreeViewWnd::GetItemRect(HTREEITEM item, RECT* rc) const {
  Layout l;
  return LayoutOf(item, &l) && (*rc = l.row, true);
}

bool CTreeViewWnd::GetStateIconRect(HTREEITEM item, RECT* rc) const {
  Layout l;
  return LayoutOf(item, &l) && (*rc = l.state, true);
}

bool CTreeViewWnd::GetLabelRect(HTREEITEM item, RECT* rc) const {
  Layout l;
  return LayoutOf(item, &l) && (*rc = l.label, true);
}

HTREEITEM CTreeViewWnd::HitTest(POINT pt, UINT* flags) const {
  UINT f = TVHT_NOWHERE;
  HTREEITEM hit = nullptr;
  // A y of -5 would divide to 0 and hit the top row, so negative values become row -1, which
  // RowItem rejects.
  const int row = pt.y >= 0 ? top_row_ + pt.y / item_height_ : -1;
  HTREEITEM item = RowItem(row);
  Layout l;
  if (item && RowLayout(item, row, &l)) {
    hit = item;
    // The button box counts as a button only when the item has children; otherwise it reports the
    // indent.
    if (PtInRect(l.state, pt))
      f = TVHT_ONITEMSTATEICON;
    else if (PtInRect(l.icon, pt))
      f = TVHT_ONITEMICON;
    else if (PtInRect(l.label, pt))
      f = TVHT_ONITEMLABEL;
    else if (item->first && PtInRect(l.button, pt))
      f = TVHT_ONITEMBUTTON;
    else if (pt.x < l.button.left || PtInRect(l.button, pt))
      f = TVHT_ONITEMINDENT;
    else
      f = TVHT_ONITEMRIGHT;
  }
  if (flags)
    *flags = f;
  return hit;
}

void CTreeViewWnd::Redraw() {
  if (m_hWnd)
    InvalidateRect(m_hWnd, nullptr, 0);
}

void CTreeViewWnd::Paint() {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(m_hWnd, &ps);
  if (!hdc)
    return;
  RECT client;
  GetClientRect(m_hWnd, &client);
  CRenderEngine::DrawColor(hdc, client, 0xFFFFFFFF);
  // One more than fits, for the row cut off at the bottom edge.
  const int rows = VisibleRows() + 1;
  TreeItem* item = RowItem(top_row_);
  for (int i = 0; i < rows && item; ++i) {
    const int row = top_row_ + i;
    Layout l;
    RowLayout(item, row, &l);
    if (item == caret_)
      CRenderEngine::DrawColor(hdc, l.label, kCaretColor);
    if (item->first) {
      RECT box{l.button.left + 3, l.button.top + 3, l.button.right - 4, l.button.bottom - 4};
      CRenderEngine::DrawRect(hdc, box, 1, kLineColor);
      const int cy = (box.top + box.bottom) / 2, cx = (box.left + box.right) / 2;
      CRenderEngine::DrawLine(hdc, RECT{box.left + 2, cy, box.right - 2, cy}, 1, kTextColor);
      if (!item->expanded)
        CRenderEngine::DrawLine(hdc, RECT{cx, box.top + 2, cx, box.bottom - 2}, 1, kTextColor);
    }
    if (state_images_ && item->state > 0)
      state_images_->Draw(hdc, item->state, l.state.left, l.state.top);
    if (images_ && item->image >= 0)
      images_->Draw(hdc, item == caret_ ? item->selected_image : item->image, l.icon.left,
                    l.icon.top);
    RECT text = l.label;
    text.left += 3;
    CRenderEngine::DrawText(hdc, nullptr, text, item->text, kTextColor, -1,
                            DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    // Next shown row: first child of an open item, else the next sibling up the tree.
    if (item->expanded && item->first) {
      item = item->first;
    } else {
      // Climbs until an ancestor has a next sibling; reaching the hidden root means the last row
      // is drawn.
      while (item && !item->next)
        item = item->parent == root_.get() ? nullptr : item->parent;
      item = item ? item->next : nullptr;
    }
  }
  const int total = GetTotalRows(), visible = VisibleRows();
  if (total > visible) {
    const int h = RectHeight(client);
    // With height 200, 40 rows and 10 visible, the thumb is 50 high; the largest top row, 30, puts
    // it at 150, flush with the bottom.
    const int thumb = std::max(12, h * visible / total);
    const int y = (h - thumb) * top_row_ / std::max(1, total - visible);
    CRenderEngine::FillRoundRect(hdc, RECT{client.right - 6, y, client.right - 1, y + thumb}, 2,
                                 0xFFC4CAD2);
  }
  EndPaint(m_hWnd, &ps);
}

void CTreeViewWnd::OnButtonDown(POINT pt, bool dbl) {
  SetFocus(m_hWnd);
  UINT flags = 0;
  HTREEITEM item = HitTest(pt, &flags);
  if (!item)
    return;
  // The button toggles on both presses of a double click, a label or icon only on the second. A
  // double click on the state picture selects instead.
  if (flags == TVHT_ONITEMBUTTON || (dbl && (flags & (TVHT_ONITEMLABEL | TVHT_ONITEMICON)))) {
    Expand(item, !item->expanded);
    return;
  }
  if (flags & (TVHT_ONITEMLABEL | TVHT_ONITEMICON | TVHT_ONITEMSTATEICON))
    SelectItem(item);
}

void CTreeViewWnd::OnKey(WPARAM vk) {
  HTREEITEM item = caret_;
  // Without a caret this is -1, so both Up and Down go to the first row.
  const int row = item ? RowOf(item) : -1;
  switch (vk) {
    case VK_UP:
      SelectItem(row > 0 ? RowItem(row - 1) : RowItem(0));
      break;
    case VK_DOWN:
      SelectItem(row + 1 < GetTotalRows() ? RowItem(row + 1) : item);
      break;
    case VK_LEFT:
      if (item && item->expanded && item->first)
        Expand(item, false);
      else if (GetParentItem(item))
        SelectItem(item->parent);
      break;
    case VK_RIGHT:
      if (item && item->first)
        Expand(item, true);
      break;
    case VK_HOME:
      SelectItem(RowItem(0));
      break;
    case VK_END:
      SelectItem(RowItem(GetTotalRows() - 1));
      break;
    default:
      break;
  }
}

LRESULT CTreeViewWnd::HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam) {
  return DefaultHandling(msg, wparam, lparam);
}

LRESULT CTreeViewWnd::DefaultHandling(UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_PAINT:
      Paint();
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      OnButtonDown(POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)}, msg == WM_LBUTTONDBLCLK);
      return 0;
    case WM_MOUSEWHEEL: {
      // The delta sits signed in the high word: 0xFF88 is -120, one notch, and moves the view down
      // 3 rows.
      const int notches = static_cast<int16_t>(HIWORD(wparam)) / WHEEL_DELTA;
      SetTopRow(top_row_ - 3 * notches);
      return 0;
    }
    case WM_KEYDOWN:
      OnKey(wparam);
      return 0;
    case WM_SIZE:
      SetTopRow(top_row_);
      return 0;
    default:
      return CWindowWnd::HandleMessage(msg, wparam, lparam);
  }
}

}  // namespace uibase
