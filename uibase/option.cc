#include "uibase/option.h"

#include "uibase/paint_manager.h"

namespace uibase {

namespace {

struct GroupSearch {
  base::string16 group;
  COptionUI* except;
  std::vector<COptionUI*> found;
};

CControlUI* CollectGroup(CControlUI* c, void* data) {
  auto* search = static_cast<GroupSearch*>(data);
  if (auto* option = static_cast<COptionUI*>(c->GetInterface(u"Option"))) {
    if (option != search->except && option->GetGroup() == search->group)
      search->found.push_back(option);
  }
  return nullptr;
}

}  // namespace

COptionUI::~COptionUI() = default;

const char16_t* COptionUI::GetClass() const { return u"OptionUI"; }
void* COptionUI::GetInterface(const base::string16& name) {
  if (name == u"Option")
    return this;
  return CButtonUI::GetInterface(name);
}

void COptionUI::SetGroup(const base::string16& group) { m_sGroupName = group; }

bool COptionUI::Activate() {
  if (!CButtonUI::Activate())  // "click" first
    return false;
  if (!m_sGroupName.empty())
    Selected(true);
  else
    Selected(!m_bSelected);
  return true;
}

void COptionUI::Selected(bool selected, bool trigger_event) {
  if (m_bSelected == selected)
    return;
  m_bSelected = selected;
  if (selected && !m_sGroupName.empty() && m_pManager && m_pManager->GetRoot()) {
    GroupSearch search{m_sGroupName, this, {}};
    m_pManager->GetRoot()->FindControl(CollectGroup, &search, UIFIND_ALL);
    for (COptionUI* other : search.found)
      other->Selected(false, trigger_event);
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
