#ifndef VESTERLY_DUI_LISTTEXTROW_H_
#define VESTERLY_DUI_LISTTEXTROW_H_

#include <vector>

#include "base/strings/string16.h"

namespace uibase {
class CListContainerElementUI;
class CListUI;
}  // namespace uibase

namespace ui {

// A row of labels for |list|, |height| high; each label as wide as the
// list's header column of its position (the last one takes the rest).
uibase::CListContainerElementUI* MakeTextRow(uibase::CListUI* list,
                                             const std::vector<base::string16>& texts,
                                             int height);

}  // namespace ui

#endif  // VESTERLY_DUI_LISTTEXTROW_H_
