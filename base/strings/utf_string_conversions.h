#ifndef BASE_STRINGS_UTF_STRING_CONVERSIONS_H_
#define BASE_STRINGS_UTF_STRING_CONVERSIONS_H_

#include <string>
#include <string_view>

#include "base/strings/string16.h"

namespace base {

// Malformed input (bad UTF-8 sequences, lone surrogates) becomes U+FFFD.
string16 UTF8ToUTF16(std::string_view utf8);
std::string UTF16ToUTF8(StringPiece16 utf16);

// Widens each byte as it stands (Latin-1 meaning for bytes of 0x80 and more).
string16 ASCIIToUTF16(std::string_view ascii);
// Keeps the low byte of each unit; meant for text known to be ASCII.
std::string UTF16ToASCII(StringPiece16 utf16);

bool IsStringASCII(std::string_view s);
bool IsStringASCII(StringPiece16 s);

}  // namespace base

#endif  // BASE_STRINGS_UTF_STRING_CONVERSIONS_H_
