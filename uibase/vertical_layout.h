#ifndef UIBASE_VERTICAL_LAYOUT_H_
#define UIBASE_VERTICAL_LAYOUT_H_

#include "uibase/container.h"

namespace uibase {

// Children one below the other: fixed heights first, the rest shared by the
// children without one (within their min/max). Only children that show are
// laid out in full, so long lists stay cheap.
class CVerticalLayoutUI : public CContainerUI {
 public:
  const char16_t* GetClass() const override;
  void* GetInterface(const base::string16& name) override;
  void SetPos(RECT rc, bool bNeedInvalidate = true) override;
  SIZE EstimateSize(SIZE available) override;

 protected:
  void VisibleRange(const RECT& rc, int* first, int* last) const override;
  bool m_bOrdered = true;  // children's rects grow downwards (no float child)
};

// The same across: children side by side.
class CHorizontalLayoutUI : public CContainerUI {
 public:
  const char16_t* GetClass() const override;
  void* GetInterface(const base::string16& name) override;
  void SetPos(RECT rc, bool bNeedInvalidate = true) override;
  SIZE EstimateSize(SIZE available) override;
};

}  // namespace uibase

#endif  // UIBASE_VERTICAL_LAYOUT_H_
