#ifndef COMMON_STRING_ENCODING_H_
#define COMMON_STRING_ENCODING_H_

#include <string>
#include <string_view>

#include "base/strings/string16.h"

// UTF-8 <-> UTF-16 through the system's code-page 65001 conversion. The
// input is taken up to its first NUL. Empty for a missing or empty input and
// when the conversion fails. Malformed input becomes U+FFFD (no error).
std::string WideToUtf8(const base::string16& wide);
std::string WideToUtf8(const char16_t* wide);
base::string16 Utf8ToWide(const std::string& utf8);
base::string16 Utf8ToWide(const char* utf8);

// Strict forms: false, and |out| unchanged, for input that is not valid
// UTF-8 or UTF-16 (lone surrogates).
bool Utf8ToWideStrict(std::string_view utf8, base::string16* out);
bool WideToUtf8Strict(base::StringPiece16 wide, std::string* out);

#endif  // COMMON_STRING_ENCODING_H_
