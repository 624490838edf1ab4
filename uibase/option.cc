/*
 * Adds a lasting selected state to a button and keeps the options of a group exclusive. An option
 * registers with its manager under its group name once it has both, and it remembers that manager
 * so that it can leave the right list later. A click passes through Activate to Selected, which
 * first clears the other group members in the window's tree, then notifies and repaints. The paint
 * methods prefer the selected look and fall back to the button's.
 */
#include "uibase/option.h"

#include "uibase/container.h"
#include "uibase/paint_manager.h"

namespace uibase {

namespace {

// Whether |control| lies in the tree of |manager| (a control taken out of
// its container keeps its parent pointer, so each step is checked).
bool InTree(CControlUI* control, CPaintManagerUI* manager) {
  // Climbs from the control to the root and checks at each step that the parent still lists the
  // child. The qualified GetItemIndex call bypasses overrides such as CListUI's, which deals with
  // the rows of the body rather than its direct children.
  CControlUI* root = manager->GetRoot();
  while (control && control != root) {
    CControlUI* parent = control->GetParent();
    auto* box = parent ? static_cast<CContainerUI*>(parent->GetInterface(u"Container")) : nullptr;
    if (!box || box->CContainerUI::GetItemIndex(control) < 0)
      return false;
    control = parent;
  }
  return control && control == root;
}

}  // namespace

COptionUI::~COptionUI() { LeaveGroup(); }

const char16_t* COptionUI::GetClass() const { return u"OptionUI"; }
void* COptionUI::GetInterface(const base::string16& name) {
  if (name == u"Option")
    return this;
  return CButtonUI::GetInterface(name);
}

void COptionUI::SetGroup(const base::string16& group) {
  // Leaving comes first because the removal uses the old group name.
  LeaveGroup();
  m_sGroupName = group;
  JoinGroup();
}

void COptionUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
  // Leaves the old manager before the base class switches to the new one; JoinGroup runs
  // afterwards because it reads m_pManager.
  if (manager != m_pGroupManager)
    LeaveGroup();
  CButtonUI::SetManager(manager, parent, init);
  JoinGroup();
}

void COptionUI::JoinGroup() {
  // The last test prevents a second registration when SetManager is called again with the same
  // manager.
  if (m_sGroupName.empty() || !m_pManager || m_pGroupManager == m_pManager)
    return;
  m_pManager->AddOptionGroup(m_sGroupName, this);
  m_pGroupManager = m_pManager;
}

void COptionUI::LeaveGroup() {
  if (m_pGroupManager)
    m_pGroupManager->RemoveOptionGroup(m_sGroupName, this);
  m_pGroupManager = nullptr;
}

bool COptionUI::Activate() {
  if (!CButtonUI::Activate())  // "click" first
    return false;
  // Clicking a selected option of a group leaves it selected; without a group each click toggles.
  if (!m_sGroupName.empty())
    Selected(true);
  else
    Selected(!m_bSelected);
  return true;
}

void COptionUI::Selected(bool selected, bool trigger_event) {
  // An unchanged state sends no notification.
  if (m_bSelected == selected)
    return;
  m_bSelected = selected;
  if (selected && !m_sGroupName.empty() && m_pManager && m_pManager->GetRoot()) {
    // The other options of the group in this window's tree.
    for (CControlUI* member : m_pManager->GetOptionGroup(m_sGroupName)) {
      auto* other = static_cast<COptionUI*>(member);
      // Clearing a member cannot loop back, since only a selection touches the others. Their
      // "selectchanged" notifications go out before this option's own.
      if (other != this && other->m_pManager == m_pManager && InTree(other, m_pManager))
        other->Selected(false, trigger_event);
    }
  }
  if (trigger_event && m_pManager)
    m_pManager->SendNotify(this, u"selectchanged", selected ? 1 : 0);
  Invalidate();
}

void COptionUI::SetSelectedImage(const base::string16& image) {
  m_sSelectedImage = image;
  Invalidate();
}

void COptionUI::SetSelectedTextColor(DWORD color) {
  m_dwSelectedTextColor = color;
  Invalidate();
}

DWORD COptionUI::CurrentTextColor() const {
  // A color of 0 means none was set, so the button's own color applies.
  if (m_bSelected && m_dwSelectedTextColor && IsEnabled())
    return m_dwSelectedTextColor;
  return CButtonUI::CurrentTextColor();
}

void COptionUI::PaintBkColor(HDC hdc) {
  if (m_bSelected && m_dwSelectedBkColor) {
    CRenderEngine::DrawColor(hdc, m_rcItem, m_dwSelectedBkColor);
    return;
  }
  CButtonUI::PaintBkColor(hdc);
}

void COptionUI::PaintStatusImage(HDC hdc) {
  if (m_bSelected) {
    const base::string16* image = &m_sSelectedImage;
    // A pushed option without a pushed image tries the hot image next, then the plain selected
    // one. If the choice is empty, the button's images are drawn.
    if ((m_uButtonState & kPushed) && !m_sSelectedPushedImage.empty())
      image = &m_sSelectedPushedImage;
    else if ((m_uButtonState & (kHot | kPushed)) && !m_sSelectedHotImage.empty())
      image = &m_sSelectedHotImage;
    if (!image->empty()) {
      DrawImage(hdc, *image);
      if (!m_sForeImage.empty())
        DrawImage(hdc, m_sForeImage);
      return;
    }
  }
  CButtonUI::PaintStatusImage(hdc);
}

bool COptionUI::SetAttribute(const base::string16& name, const base::string16& value) {
  DWORD color;
  bool b;
  if (name == u"group") {
    SetGroup(value);
  } else if (name == u"selected" && ParseBool(value, &b)) {
    // A state from the layout is set without a "selectchanged" notification.
    Selected(b, false);
  } else if (name == u"selectedimage") {
    SetSelectedImage(value);
  } else if (name == u"selectedhotimage") {
    m_sSelectedHotImage = value;
  } else if (name == u"selectedpushedimage") {
    m_sSelectedPushedImage = value;
  } else if (name == u"selectedtextcolor" && ParseColor(value, &color)) {
    SetSelectedTextColor(color);
  } else if (name == u"selectedbkcolor" && ParseColor(value, &color)) {
    m_dwSelectedBkColor = color;
  } else {
    return CButtonUI::SetAttribute(name, value);
  }
  return true;
}

const char16_t* CCheckBoxUI::GetClass() const { return u"CheckBoxUI"; }
void* CCheckBoxUI::GetInterface(const base::string16& name) {
  if (name == u"CheckBox")
    return this;
  return COptionUI::GetInterface(name);
}

}  // namespace uibase
