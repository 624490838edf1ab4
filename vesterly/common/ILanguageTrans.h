#ifndef COMMON_ILANGUAGETRANS_H_
#define COMMON_ILANGUAGETRANS_H_

#include "base/strings/string16.h"

namespace lang {

// What a window offers the language manager: set the text of a named control.
class ILanguageTrans {
 public:
  virtual ~ILanguageTrans() = default;
  virtual void SetControlText(const base::string16& controlName,
                              const base::string16& text) = 0;
};

}  // namespace lang

#endif  // COMMON_ILANGUAGETRANS_H_
