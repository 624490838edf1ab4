#ifndef UIBASE_ROW_LAYOUT_H_
#define UIBASE_ROW_LAYOUT_H_

#include "uibase/vertical_layout.h"

namespace uibase {

// A vertical layout of visible rows that share one fixed height (the first
// row's): the content height, the rows in sight and hit tests come from
// arithmetic, and a layout or scroll places only the rows in sight, so a
// million rows scroll as fast as a hundred. Rows out of sight have an empty
// rectangle.
class CUniformRowLayoutUI : public CVerticalLayoutUI {
 public:
  const char16_t* GetClass() const override;
  void SetPos(RECT rc, bool bNeedInvalidate = true) override;
  bool AddAt(CControlUI* control, int index) override;
  bool RemoveAt(int index, bool doNotDestroy = false) override;
  void RemoveAll() override;
  // Places the rows in sight at the new position; rows out of sight are
  // never visited.
  void SetScrollPos(SIZE pos) override;
  // Scrolls the least needed for the row to be fully in sight.
  void EnsureRowVisible(int index);

 protected:
  void VisibleRange(const RECT& rc, int* first, int* last) const override;
  bool MayHaveFloatChildren() const override { return false; }

 private:
  int RowHeight() const;
  void ForgetPlaced();
  int placedFirst_ = 0;
  int placedLast_ = -1;
};

}  // namespace uibase

#endif  // UIBASE_ROW_LAYOUT_H_
