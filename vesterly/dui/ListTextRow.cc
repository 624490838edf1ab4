/*
 * Builds one list row from a vector of texts, one label per text, taking the column widths from
 * the list's header as they are at the time of the call.
 */
#include "dui/ListTextRow.h"

#include "uibase/label.h"
#include "uibase/list.h"

namespace ui {

uibase::CListContainerElementUI* MakeTextRow(uibase::CListUI* list,
                                             const std::vector<base::string16>& texts,
                                             int height) {
  auto* row = new uibase::CListContainerElementUI;
  row->SetFixedHeight(height);
  uibase::CListHeaderUI* header = list->GetHeader();
  for (size_t i = 0; i < texts.size(); ++i) {
    auto* label = new uibase::CLabelUI;
    label->SetManager(list->GetManager(), nullptr, false);
    label->SetText(texts[i]);
    label->SetFixedHeight(height);
    label->SetMouseEnabled(false);
    label->SetAttribute(u"endellipsis", u"true");
    label->SetAttribute(u"textpadding", u"8,0,4,0");
    // With three texts, labels 0 and 1 get fixed widths and label 2 none; labels beyond the
    // header's columns also stay without one.
    if (i + 1 < texts.size() && header && static_cast<int>(i) < header->GetCount())
      label->SetFixedWidth(header->GetItemAt(static_cast<int>(i))->GetFixedWidth());
    row->Add(label);
  }
  return row;
}

}  // namespace ui
