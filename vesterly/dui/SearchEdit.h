#ifndef VESTERLY_DUI_SEARCHEDIT_H_
#define VESTERLY_DUI_SEARCHEDIT_H_

#include "uibase/edit.h"

namespace ui {

class SearchEditNotify;

// The name search of the result page: whenever its text changes (typed,
// pasted, set or cleared) it rebuilds the store's search results from every
// found file whose name contains the text (case-sensitive) and tells its
// sink. Its layout puts the buttons "edit_search_btn" and "edit_close_btn"
// beside it in one parent; the close button empties the box.
class SearchEdit : public uibase::CRichEditUI {
 public:
  SearchEdit();
  ~SearchEdit() override;

  const char16_t* GetClass() const override;
  void* GetInterface(const base::string16& name) override;
  void DoInit() override;
  void SetText(const base::string16& text) override;

  void SetSearchNotify(SearchEditNotify* sink) { sink_ = sink; }
  void Search();
  // Empties the box without a search: for a page that resets its results.
  void Clear() { CRichEditUI::SetText(base::string16()); }

  // The search box of a layout built from "SearchEdit.xml", or null.
  static SearchEdit* FromLayout(uibase::CControlUI* root);

 protected:
  bool IsMultiLine() const override { return false; }

 private:
  bool OnButtonNotify(uibase::TNotifyUI* msg);
  bool OnOwnNotify(uibase::TNotifyUI* msg);

  uibase::CControlUI* searchButton_ = nullptr;
  uibase::CControlUI* closeButton_ = nullptr;
  SearchEditNotify* sink_ = nullptr;
};

}  // namespace ui

#endif  // VESTERLY_DUI_SEARCHEDIT_H_
