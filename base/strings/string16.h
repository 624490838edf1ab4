#ifndef BASE_STRINGS_STRING16_H_
#define BASE_STRINGS_STRING16_H_

#include <string>
#include <string_view>

namespace base {

// Wide text of the program: UTF-16 code units.
using char16 = char16_t;
using string16 = std::u16string;
using StringPiece16 = std::u16string_view;

}  // namespace base

#endif  // BASE_STRINGS_STRING16_H_
