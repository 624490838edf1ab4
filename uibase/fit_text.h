#ifndef UIBASE_FIT_TEXT_H_
#define UIBASE_FIT_TEXT_H_

#include "uibase/label.h"

namespace uibase {

// Wrapped text whose height follows its content at the width it is given,
// for long texts inside a scrolling layout.
class CFitTextUI : public CTextUI {
 public:
  const char16_t* GetClass() const override;
  void* GetInterface(const base::string16& name) override;
  void SetText(const base::string16& text) override;
  SIZE EstimateSize(SIZE available) override;

 private:
  int cached_width_ = -1;
  int cached_height_ = 0;
};

}  // namespace uibase

#endif  // UIBASE_FIT_TEXT_H_
