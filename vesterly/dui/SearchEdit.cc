/*
 * Keeps the store's search results in step with the text of the box. Typed changes arrive through
 * the control's own notification, changes from code through SetText and a click on the close
 * button through its handler, and these paths end in Search. Search rescans the full file list
 * each time and tells the sink before and after.
 */
#include "dui/SearchEdit.h"

#include "base/strings/string_util.h"
#include "dui/SearchEditNotify.h"
#include "model/RecoverFileInfo.h"
#include "model/ScanResultStore.h"
#include "uibase/container.h"

using namespace uibase;

namespace ui {

SearchEdit::SearchEdit() {
  OnNotify.push_back([this](TNotifyUI* msg) { return OnOwnNotify(msg); });
}

SearchEdit::~SearchEdit() = default;

const char16_t* SearchEdit::GetClass() const { return u"SearchEditUI"; }

void* SearchEdit::GetInterface(const base::string16& name) {
  // The literal has to stay in lower case, because only the requested name is lowered before
  // comparing.
  if (base::LowerCaseEqualsASCII(name, "searchedit"))
    return this;
  return CRichEditUI::GetInterface(name);
}

// Searches depth first and returns the first match, testing a control before its children. Null
// roots and null children simply give null.
SearchEdit* SearchEdit::FromLayout(CControlUI* root) {
  if (!root)
    return nullptr;
  if (auto* self = static_cast<SearchEdit*>(root->GetInterface(u"SearchEdit")))
    return self;
  auto* box = static_cast<CContainerUI*>(root->GetInterface(u"Container"));
  for (int i = 0; box && i < box->GetCount(); ++i)
    if (SearchEdit* found = FromLayout(box->GetItemAt(i)))
      return found;
  return nullptr;
}

void SearchEdit::DoInit() {
  CRichEditUI::DoInit();
  auto* box = m_pParent ? static_cast<CContainerUI*>(m_pParent->GetInterface(u"Container"))
                        : nullptr;
  for (int i = 0; box && i < box->GetCount(); ++i) {
    CControlUI* c = box->GetItemAt(i);
    // The first child with each name wins. A second one of the same name falls through to the
    // continue and gets no handler. The handlers capture this box, so it has to live as long as
    // the buttons can be clicked.
    if (c->GetName() == u"edit_search_btn" && !searchButton_)
      searchButton_ = c;
    else if (c->GetName() == u"edit_close_btn" && !closeButton_)
      closeButton_ = c;
    else
      continue;
    c->OnNotify.push_back([this](TNotifyUI* msg) { return OnButtonNotify(msg); });
  }
}

void SearchEdit::SetText(const base::string16& text) {
  // Compared before the base call, since afterwards GetText would already give the new text.
  const bool changed = text != GetText();
  CRichEditUI::SetText(text);
  if (changed)
    Search();
}

bool SearchEdit::OnOwnNotify(TNotifyUI* msg) {
  if (msg->sType == u"textchanged")
    Search();
  return true;
}

bool SearchEdit::OnButtonNotify(TNotifyUI* msg) {
  if (msg->sType != u"click" || !msg->pSender)
    return true;
  if (msg->pSender->GetName() == u"edit_close_btn") {
    // Uses the base setter and then searches explicitly. The override would skip the search if the
    // box were already empty, and the sink would not be told.
    CRichEditUI::SetText(base::string16());
    Search();
  }
  return true;
}

void SearchEdit::Search() {
  ScanResultStore* store = ScanResultStore::GetInstance();
  const base::string16 text = GetText();
  // Needs its own branch because an empty string is found in every name, which would make every
  // file a result.
  if (text.empty()) {
    store->ClearSearchResults();
    if (sink_)
      sink_->OnSearchCleared();
    return;
  }
  // Told before the store is cleared, so the views can let go of the old results first.
  if (sink_)
    sink_->OnSearchStarting();
  store->ClearSearchResults();
  // Files are added to the list of all files on this thread only.
  for (RecoverFileInfo* file : store->GetAllFiles())
    if (file->fileName.find(text) != base::string16::npos)
      store->AddSearchResult(file);
  if (sink_)
    sink_->OnSearchResultsReady();
}

}  // namespace ui
